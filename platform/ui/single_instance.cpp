#include "platform/ui/single_instance.h"

#include "platform/ui/application.h"
#include "platform/ui/foreign_window.h"
#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// How programs find each other. Each single-instance program listens on a
// local socket named after the program and on one named after its main
// window's caption, per user (and desktop session). A request is one line
// ("PING", "CAPTION", "ACTIVATE" or "MESSAGE " and a text), the answer one
// line ("?" for a request the program does not take). A socket left behind
// by a program that ended is taken over by the next program of that name.
//
// Only the user reaches the sockets: they lie in a folder of the user's own
// (the runtime folder, else a private folder made for it, mode 0700), each
// socket is made for its owner alone, and a peer of another user that got
// through all the same is turned away. A peer that sends more than a few
// requests a second has the rest dropped, and so have all peers together
// beyond a few more: every request may raise a window or open a box, and a
// flood of them, from one process or from many, must not bury the program.
//
// The channel cannot be worn out: it holds a few connections at once and
// closes the oldest for a new one, so idle peers cannot take the descriptors
// the program needs for its own files, nor make it fail to take connections.
// A program's socket stays in place for its whole life: a later start that
// has no answer from it (its request dropped, say) leaves it alone, and only
// a socket that nobody listens on any more is taken over. A socket file
// removed under a running program (a tidy-up of the folder, by hand) is made
// again at once: the program watches the folder, so a later start still
// finds it.

namespace {

// How long a program waits for another to answer.
constexpr int kAnswerMs = 2000;
constexpr const char* kMessagePrefix = "MESSAGE ";
// Requests taken from one peer: a burst of this many, then this many a second.
constexpr double kRequestsPerSecond = 5;
// Requests taken from all peers together, in the same way.
constexpr double kAllRequestsPerSecond = 10;
// Connections a program holds at once; a new one closes the oldest.
constexpr std::size_t kMostConnections = 16;

bool g_clockStopped = false;
std::chrono::steady_clock::time_point g_stoppedAt;

std::chrono::steady_clock::time_point Now()
{
    return g_clockStopped ? g_stoppedAt : std::chrono::steady_clock::now();
}

// Requests a peer (or all of them) may still send: a bucket of `size`,
// refilled at `size` a second.
class TBudget {
public:
    TBudget(double size, std::chrono::steady_clock::time_point now) : size_(size), left_(size), since_(now) {}
    bool CanTake(std::chrono::steady_clock::time_point now)
    {
        const double seconds = std::chrono::duration<double>(now - since_).count();
        left_ = std::min(size_, left_ + std::max(0.0, seconds) * size_);
        since_ = now;
        return left_ >= 1;
    }
    void Take() { left_ -= 1; }
    std::chrono::steady_clock::time_point Since() const { return since_; }

private:
    double size_;
    double left_;
    std::chrono::steady_clock::time_point since_;
};

std::string Sanitized(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    return out;
}

// The display the program shows its windows on: a desktop session is one
// user on one display, and a window brought forward on another display
// cannot be seen. An X display is named without its screen (":0" and ":0.1"
// are one display); programs on Qt's other platforms (offscreen, VNC) count
// as one display per platform.
std::string DisplayName()
{
    QString platform = QGuiApplication::platformName();
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        return "wayland-" + Sanitized(wayland.toStdString());
    }
    QString x11 = qEnvironmentVariable("DISPLAY");
    if (!x11.isEmpty()) {
        const qsizetype colon = x11.lastIndexOf(QLatin1Char(':'));
        if (const qsizetype dot = x11.indexOf(QLatin1Char('.'), colon); colon >= 0 && dot > colon)
            x11.truncate(dot);
        if (x11.startsWith(QLatin1String("unix:")))
            x11.remove(0, 4);  // the local socket, as ":0" names it
        return "x" + Sanitized(x11.toStdString());
    }
    return Sanitized(platform.isEmpty() ? std::string("none") : platform.toStdString());
}

// A folder only this user can enter: owned by the user, a real folder (not
// a link), closed to the group and others.
bool IsPrivateFolder(const std::string& folder)
{
    struct stat st;
    return !folder.empty() && folder[0] == '/' && ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// A folder of the user's own under `parent`, made 0700 when missing; empty
// when the name is taken by something that is not the user's private folder.
std::string PrivateFolderIn(const std::string& parent, const std::string& name)
{
    if (parent.empty() || parent[0] != '/')
        return {};
    const std::string folder = (parent.back() == '/' ? parent : parent + "/") + name;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    // Made by this user with a wider mode (an older build, a umask of its
    // own): narrowed. Anyone else's is not used.
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077))
        ::chmod(folder.c_str(), 0700);
    return IsPrivateFolder(folder) ? folder : std::string();
}

// Where the sockets lie: the user's runtime folder, else a private folder in
// the temporary folder, else one in the home folder. Every program of the
// user takes the same one, so they find each other.
std::string ChannelFolder()
{
    const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (IsPrivateFolder(runtime))
        return runtime;
    const std::string uid = std::to_string(::getuid());
    QString temporary = qEnvironmentVariable("TMPDIR");
    if (temporary.isEmpty())
        temporary = QStringLiteral("/tmp");
    std::string folder = PrivateFolderIn(temporary.toStdString(), "plv-" + uid);
    if (folder.empty())
        folder = PrivateFolderIn(qEnvironmentVariable("HOME").toStdString(), ".plv-" + uid);
    return folder;
}

// Empty when the user has no private folder for the sockets: the program
// then runs without them, alone as far as it knows.
std::string SessionPrefix()
{
    const std::string folder = ChannelFolder();
    if (folder.empty())
        return {};
    // The folder is the user's own: the name needs no user of its own, and
    // stays short enough for a socket's name.
    std::string prefix = folder + "/" + DisplayName();
    if (const char* session = std::getenv("PLV_DESKTOP_SESSION"); session && *session)
        prefix += "-" + Sanitized(session);
    return prefix;
}

// Captions may hold anything: the socket is named after a hash of it, and the
// caption itself is checked with the program that answers.
std::string CaptionKey(const std::string& caption)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : caption) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string key;
    for (int shift = 60; shift >= 0; shift -= 4)
        key += digits[(hash >> shift) & 0xF];
    return key;
}

QString ServerName(const std::string& kind, const std::string& key)
{
    const std::string prefix = SessionPrefix();
    return prefix.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(prefix + kind + key));
}

QString ProgramServerName(const std::string& program)
{
    return ServerName("-program-", Sanitized(program));
}

QString WindowServerName(const std::string& caption)
{
    return ServerName("-window-", CaptionKey(caption));
}

// Whether a program listens on the socket file `path`: a connection to it is
// taken or waits its turn. A file left behind by a program that ended
// refuses it. When this cannot be told (no descriptor left, a name too long
// for a socket), a program is taken to listen, so its file is left alone.
bool SomeoneListens(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address{};
    if (file.isEmpty() || static_cast<std::size_t>(file.size()) >= sizeof address.sun_path)
        return true;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         (errno == ECONNREFUSED || errno == ENOENT);
    ::close(fd);
    return !refused;
}

// One request to another program; nothing when no program answers.
std::optional<std::string> Ask(const QString& server, const char* request)
{
    if (server.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(kAnswerMs))
        return std::nullopt;
    socket.write(request);
    socket.write("\n");
    if (!socket.waitForBytesWritten(kAnswerMs))
        return std::nullopt;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerMs))
            return std::nullopt;
    }
    QByteArray line = socket.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    return line.toStdString();
}

struct TForeignWindow {
    std::unique_ptr<TWindowHandle> handle;
    std::string caption;
};

// Handles of other programs' windows stay valid as handles for the life of
// the process; whether the window is still there is asked each time.
std::vector<TForeignWindow>& ForeignWindows()
{
    static std::vector<TForeignWindow> windows;
    return windows;
}

const TForeignWindow* FindForeign(HWND hwnd)
{
    for (const TForeignWindow& f : ForeignWindows()) {
        if (f.handle.get() == hwnd)
            return &f;
    }
    return nullptr;
}

}  // namespace

class TSingleInstance::Server : public QObject {
public:
    explicit Server(TSingleInstance& owner) : owner_(owner), all_(kAllRequestsPerSecond, Now())
    {
        QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { Accept(); });
    }

    enum class TListen { Listening, Held, Unavailable };

    // Listens under `name`, taking over a name a program that ended left
    // behind. Held when a running program listens there, Unavailable when
    // the name cannot be listened on (too long for a socket, say).
    TListen Listen(const QString& name)
    {
        if (!server_.listen(name)) {
            if (server_.serverError() != QAbstractSocket::AddressInUseError)
                return TListen::Unavailable;
            // Only a file nobody listens on is taken over: a running program
            // that does not answer (busy, or dropping a flood) keeps its own.
            if (SomeoneListens(name))
                return TListen::Held;
            QLocalServer::removeServer(name);
            if (!server_.listen(name))
                return TListen::Unavailable;
        }
        // For the owner alone. Not by the server's own access option, which
        // puts its socket in place over any other, a running program's too.
        ::chmod(QFile::encodeName(server_.fullServerName()).constData(), 0600);
        name_ = name;
        Remember();
        if (!watching_) {
            watching_ = true;
            watcher_.addPath(QFileInfo(server_.fullServerName()).absolutePath());
            QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Keep(); });
        }
        return TListen::Listening;
    }

private:
    // The socket file as it was made, to tell it from one put in its place.
    void Remember()
    {
        struct stat st;
        made_ = ::lstat(QFile::encodeName(server_.fullServerName()).constData(), &st) == 0
                    ? std::optional<std::pair<dev_t, ino_t>>({st.st_dev, st.st_ino})
                    : std::nullopt;
    }

    // The folder changed: when the socket file is gone (or another file,
    // that nobody listens on, took its name), it is made again. A program
    // that took the name meanwhile keeps it.
    void Keep()
    {
        if (!server_.isListening())
            return;
        struct stat st;
        const QByteArray file = QFile::encodeName(server_.fullServerName());
        if (made_ && ::lstat(file.constData(), &st) == 0 && st.st_dev == made_->first && st.st_ino == made_->second)
            return;
        if (::access(file.constData(), F_OK) == 0 && SomeoneListens(server_.fullServerName()))
            return;
        // Closing removes the file, gone or left by nobody, before it is
        // made anew.
        server_.close();
        if (Listen(name_) != TListen::Listening)
            made_.reset();
    }

    void Accept()
    {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const std::optional<pid_t> peer = PeerOf(*socket);
            if (!peer) {
                socket->abort();
                continue;
            }
            Hold(socket);
            QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket, peer] { Answer(*socket, *peer); });
            if (socket->canReadLine())
                Answer(*socket, *peer);
        }
    }

    // Keeps at most kMostConnections: the oldest makes way for a new one.
    void Hold(QLocalSocket* socket)
    {
        held_.push_back(socket);
        QObject::connect(socket, &QObject::destroyed, this, [this, socket] { std::erase(held_, socket); });
        while (held_.size() > kMostConnections) {
            QLocalSocket* oldest = held_.front();
            held_.pop_front();
            oldest->abort();
            oldest->deleteLater();
        }
    }

    // The process at the other end when it runs as this user; nothing for
    // anyone else.
    static std::optional<pid_t> PeerOf(QLocalSocket& socket)
    {
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            size != sizeof peer || peer.uid != ::getuid())
            return std::nullopt;
        return peer.pid;
    }

    // Whether one more request of the peer is taken: within the peer's own
    // budget and within that of all peers together. A request dropped is
    // charged to neither.
    bool Allow(pid_t peer)
    {
        const auto now = Now();
        // Peers long quiet are forgotten, so the table stays small.
        if (budgets_.size() > 64) {
            std::erase_if(budgets_, [&now](const auto& entry) {
                return now - entry.second.Since() > std::chrono::seconds(2);
            });
        }
        TBudget& own = budgets_.try_emplace(peer, kRequestsPerSecond, now).first->second;
        if (!own.CanTake(now) || !all_.CanTake(now))
            return false;
        own.Take();
        all_.Take();
        return true;
    }

    void Answer(QLocalSocket& socket, pid_t peer)
    {
        while (socket.canReadLine()) {
            if (!Allow(peer)) {
                // Dropped, with whatever else the peer sent on this connection.
                socket.abort();
                return;
            }
            // Requests are short lines; a longer one is not one of ours.
            // (At most the size less one is read, and the line end counts.)
            QByteArray request = socket.readLine(kLongestRequest + 2);
            if (!request.endsWith('\n')) {
                socket.abort();
                return;
            }
            request = request.trimmed();
            std::string reply = "OK";
            if (request == "CAPTION")
                reply = owner_.caption_;
            else if (request == "ACTIVATE")
                owner_.BringToFront();
            else if (request.startsWith(kMessagePrefix) && owner_.onMessage_)
                PassOn(request.mid(static_cast<qsizetype>(std::strlen(kMessagePrefix))).toStdString());
            else if (request != "PING")
                reply = "?";
            socket.write(reply.c_str());
            socket.write("\n");
            socket.flush();
        }
        // Nor is one that sends more without a line end: it is not buffered
        // for ever.
        if (socket.bytesAvailable() > kLongestRequest)
            socket.abort();
    }

    // The handler runs once the answer is on its way.
    void PassOn(std::string message)
    {
        QTimer::singleShot(0, this, [this, message = std::move(message)] {
            if (owner_.onMessage_)
                owner_.onMessage_(message);
        });
    }

    // The longest request line, without its line end.
    static constexpr qint64 kLongestRequest = 4096;

    TSingleInstance& owner_;
    // Before the server: the connections it still holds when it goes say
    // so to this list.
    std::deque<QLocalSocket*> held_;
    QLocalServer server_;
    QString name_;
    std::optional<std::pair<dev_t, ino_t>> made_;
    QFileSystemWatcher watcher_;
    bool watching_ = false;
    std::map<pid_t, TBudget> budgets_;
    TBudget all_;
};

TSingleInstance::TSingleInstance(const char* caption, const char* programName) : caption_(caption ? caption : "")
{
    const std::string program = programName ? std::string(programName)
                                            : ProgramInstanceName(QCoreApplication::applicationFilePath().toStdString());
    const QString name = ProgramServerName(program);
    if (name.isEmpty()) {
        first_ = true;
        return;
    }
    programServer_ = std::make_unique<Server>(*this);
    switch (programServer_->Listen(name)) {
    case Server::TListen::Listening:
        break;
    case Server::TListen::Held:
        // Another instance runs, even when it does not answer this time.
        programServer_.reset();
        Ask(name, "ACTIVATE");
        return;
    case Server::TListen::Unavailable:
        // A name this one cannot take (too long for a socket, say), and no
        // program on it: this one runs, alone as far as it knows.
        programServer_.reset();
        break;
    }
    first_ = true;
    windowServer_ = std::make_unique<Server>(*this);
    if (windowServer_->Listen(WindowServerName(caption_)) != Server::TListen::Listening)
        windowServer_.reset();  // another program shows a window of that caption
}

TSingleInstance::~TSingleInstance() = default;

void TSingleInstance::BringToFront()
{
    TWindow* window = window_ && window_->IsWindow() ? window_ : nullptr;
    if (!window && TApplication::Current()) {
        TWindow* main = TApplication::Current()->GetMainWindow();
        window = main && main->IsWindow() ? main : nullptr;
    }
    if (!window) {
        for (HWND h : LiveHandles()) {
            TWindow* w = GetWindowPtr(h);
            if (w && !(w->GetStyle() & WS_CHILD) && w->IsWindowVisible()) {
                window = w;
                break;
            }
        }
    }
    if (window) {
        QWidget* top = window->GetWidget()->window();
        if (top->isMinimized())
            top->showNormal();
        top->show();
        top->raise();
        top->activateWindow();
    }
    // A dialog the program is waiting on comes first.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    if (onActivated_)
        onActivated_();
}

namespace ChannelTesting {

void StopClock()
{
    g_stoppedAt = std::chrono::steady_clock::now();
    g_clockStopped = true;
}

}  // namespace ChannelTesting

bool IsProgramRunning(const std::string& programName)
{
    return Ask(ProgramServerName(programName), "PING").has_value();
}

bool SendProgramMessage(const std::string& programName, const std::string& message)
{
    std::string line = kMessagePrefix + message;
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return Ask(ProgramServerName(programName), line.c_str()) == std::optional<std::string>("OK");
}

std::string ProgramInstanceName(const std::string& programFile)
{
    std::string name = programFile.substr(programFile.find_last_of("/\\") + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

HWND FindForeignWindow(const char* caption)
{
    if (!caption)
        return nullptr;
    const std::optional<std::string> answer = Ask(WindowServerName(caption), "CAPTION");
    if (!answer || *answer != caption)
        return nullptr;
    for (const TForeignWindow& f : ForeignWindows()) {
        if (f.caption == caption)
            return f.handle.get();
    }
    ForeignWindows().push_back({std::make_unique<TWindowHandle>(), caption});
    return ForeignWindows().back().handle.get();
}

bool IsForeignWindow(HWND hwnd)
{
    return FindForeign(hwnd) != nullptr;
}

bool ActivateForeignWindow(HWND hwnd)
{
    const TForeignWindow* f = FindForeign(hwnd);
    return f && Ask(WindowServerName(f->caption), "ACTIVATE") == std::optional<std::string>("OK");
}

std::string ForeignWindowCaption(HWND hwnd)
{
    const TForeignWindow* f = FindForeign(hwnd);
    return f ? f->caption : std::string();
}

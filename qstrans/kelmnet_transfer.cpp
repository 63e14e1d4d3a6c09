#include "qstrans/kelmnet_transfer.h"

#include "platform/base/file_error.h"
#include "platform/base/files.h"
#include "platform/base/prompt.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_api.h"
#include "qstrans/fieldbus_transfer_host.h"
#include "qstrans/qstrans_strings.h"
#include "qstrans/upload_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

constexpr unsigned long kNtFamily = 2;
// The platform's value for a stream callback that will not give what it was asked for.
constexpr std::int32_t kRefuseStream = VNH_TIMEOUT;

// What the callbacks share with the handler. The library calls them on this
// thread, inside VNHPollCommunication.
CKelmnetEvents g_events;
CKelmnetFrame g_outgoing;
HWND g_stepWindow = nullptr;  // set while a transfer runs
// Counts the callbacks that reported something, so a poll can tell whether it brought news.
unsigned g_reports = 0;
VNHIdentifier Counted(std::string_view text)
{
    VNHIdentifier id{};
    id.length = static_cast<std::uint32_t>(std::min(text.size(), sizeof id.text));
    std::memcpy(id.text, text.data(), id.length);
    return id;
}

// The library's last diagnostic texts: they are for telling the engineer why
// a channel did not open, not for a console nobody reads.
std::deque<std::string> g_traces;

// What the library says while a program stopped in one of its calls holds it
// (every call of every other program then fails), and once it goes on.
constexpr std::string_view kLibraryHeld = "the fieldbus library is held by ";
constexpr std::string_view kLibraryFree = "the fieldbus library is free again";

void VNH_CALL KeepTrace(const char* text)
{
    const std::string_view said = text != nullptr ? text : "";
    // A channel that moves again no longer waits for the program that drives it.
    constexpr std::string_view kMovesAgain = " moves again";
    if (said.ends_with(kMovesAgain)) {
        const std::string driven = std::string(said.substr(0, said.size() - kMovesAgain.size())) + " is driven by ";
        std::erase_if(g_traces, [&](const std::string& t) { return t.starts_with(driven); });
    }
    // Nor is the library held any longer by a program that was stopped in it.
    if (said == kLibraryFree)
        std::erase_if(g_traces, [](const std::string& t) { return t.starts_with(kLibraryHeld); });
    g_traces.emplace_back(said);
    if (g_traces.size() > 32)
        g_traces.pop_front();
}

VNHValue Setting(const char* name)
{
    const VNHIdentifier id = Counted(name);
    VNHValue value{};
    std::int32_t status = 0;
    VNHGetSystemVariable(&id, &value, &status);
    if (status != VNH_SUCCESS)
        value = VNHValue{};
    return value;
}

// The settings of the library's settings dialog as they stand, to tell
// whether the dialog changed any.
std::string DialogSettings()
{
    std::string text;
    for (const char* name : {"EnableKelmnet1", "EnableKelmnet2", "EnableKelmnet3", "EnableKelmnet4",
                             "EnableKelmnetTCPIP", "Kelmnet1NodeAddress", "Kelmnet2NodeAddress",
                             "Kelmnet3NodeAddress", "Kelmnet4NodeAddress", "KelmnetTransTimeOut"}) {
        const VNHValue v = Setting(name);
        text += std::to_string(v.type) + ":" + std::to_string(v.value.integer) + ";";
    }
    VNHSettingText network{};
    VNHValue value{};
    value.type = VNH_VALUE_STRING;
    value.value.string = &network;
    const VNHIdentifier id = Counted("KelmnetTCPIPNetwork");
    std::int32_t status = 0;
    VNHGetSystemVariable(&id, &value, &status);
    if (status == VNH_SUCCESS)
        text.append(network.text, std::min<std::size_t>(network.length, sizeof network.text));
    return text;
}

bool SettingOn(const char* name)
{
    const VNHValue v = Setting(name);
    return v.type == VNH_VALUE_BOOLEAN && v.value.boolean != 0;
}

// The port the library named when it could not bind its socket; 0 when it did not.
unsigned PortHeldByAnother()
{
    unsigned port = 0;
    for (const std::string& text : g_traces)
        if (std::sscanf(text.c_str(), "InitKNSock: UDP port %u is held", &port) == 1)
            return port;
    return 0;
}

// The rest of the library's latest trace that begins with `lead`; "" when it traced none.
std::string LatestTraceAfter(const std::string& lead)
{
    for (auto it = g_traces.rbegin(); it != g_traces.rend(); ++it)
        if (it->rfind(lead, 0) == 0)
            return it->substr(lead.size());
    return "";
}

// The program that drives the channel for this one, as the library said when
// the connection was defined; "" when this program drives it itself.
std::string ChannelDriver(const std::string& channel)
{
    return LatestTraceAfter("Kelmnet channel " + channel + " is driven by ");
}

// The program stopped while it holds the library, as the library named it
// last; "" when none holds it.
std::string LibraryHolder()
{
    constexpr std::string_view kStopped = ", which is stopped";
    std::string holder = LatestTraceAfter(std::string(kLibraryHeld));
    if (holder.ends_with(kStopped))
        holder.resize(holder.size() - kStopped.size());
    return holder;
}

// Why the library could not open a channel, as it traced it; "" when it did not say.
std::string ChannelProblem(const std::string& channel)
{
    return LatestTraceAfter("Kelmnet channel " + channel + " cannot be opened: ");
}

// What the library says when it cannot start comes before any client record,
// and so before any trace callback: on its standard error, one line after
// "varnht32: ". The line is taken from a pipe while the library starts and
// passed on to standard error as it was; "" when the library said nothing.
class LibraryStartWords {
public:
    LibraryStartWords()
    {
        std::fflush(stderr);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        saved_ = dup(STDERR_FILENO);
        if (saved_ < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
            close(ends[0]);
            close(ends[1]);
            return;
        }
        close(ends[1]);
        read_ = ends[0];
    }
    ~LibraryStartWords() { Finish(); }
    LibraryStartWords(const LibraryStartWords&) = delete;
    LibraryStartWords& operator=(const LibraryStartWords&) = delete;

    // Ends the capture; the library's problem, without its lead and line end.
    std::string Finish()
    {
        if (read_ < 0)
            return problem_;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = read(read_, buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(n));
        close(read_);
        read_ = -1;
        if (!said.empty())
            std::fwrite(said.data(), 1, said.size(), stderr);
        const std::string lead = "varnht32: ";
        const std::size_t at = said.rfind(lead);
        if (at != std::string::npos) {
            problem_ = said.substr(at + lead.size());
            problem_ = problem_.substr(0, problem_.find('\n'));
        }
        return problem_;
    }

private:
    int read_ = -1;
    int saved_ = -1;
    std::string problem_;
};

void PostStep()
{
    ++g_reports;
    if (g_stepWindow)
        PostMessage(g_stepWindow, CKelmnetTransfer::kStepMessage);
}

// The panel never opens a stream to us.
void VNH_CALL OnStreamRequest(const VNHIdentifier*, VNHHandle*, std::uint32_t*, std::int32_t* status)
{
    *status = kRefuseStream;
}

void VNH_CALL OnStreamReceived(std::uint32_t*, std::uint32_t* length, std::uint8_t* data, std::int32_t* status)
{
    g_events.FrameReceived(data, *length);
    *status = VNH_SUCCESS;
    PostStep();
}

// The library asks for the frame to send, at most `length` bytes (the
// panel's credit). A frame is never split: one that does not fit is not sent.
void VNH_CALL OnStreamSend(std::uint32_t*, std::uint32_t* length, std::uint8_t* buffer, std::int32_t* status)
{
    if (g_outgoing.length > *length) {
        *length = 0;
        *status = VNH_LENGTH_MISMATCH;
        return;
    }
    std::memcpy(buffer, g_outgoing.data, g_outgoing.length);
    *length = g_outgoing.length;
    *status = VNH_SUCCESS;
}

void VNH_CALL OnStreamClosed(std::uint32_t*, std::int32_t* status)
{
    g_events.StreamClosed(*status == VNH_CONNECTION_LOST);
    *status = VNH_SUCCESS;
    PostStep();
}

void VNH_CALL OnActionDone(std::uint32_t* userValue, const VNHActionResult* action)
{
    g_events.ActionDone(*userValue, action->status);
    PostStep();
}

}  // namespace

// The exchange's frames go to the stream, its bytes to and from the files.
class CKelmnetTransfer::Port : public CKelmnetExchange::Port {
public:
    explicit Port(CKelmnetTransfer& owner) : owner_(owner) {}

    bool Send(const CKelmnetFrame& frame, std::uint32_t userValue, std::int32_t* status) override
    {
        g_outgoing = frame;
        VNHHandle action = userValue;
        *status = 0;
        VNHStreamSendData(&owner_.stream_, &action, status);
        if (*status != VNH_SUCCESS)
            return false;
        // The frame leaves in this tick rather than at the next poll.
        VNHPollCommunication();
        return true;
    }

    bool Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::string* error) override
    {
        const long got = FileReadAt(owner_.download_, buffer, count, static_cast<std::int64_t>(offset));
        if (got == static_cast<long>(count))
            return true;
        // A short read: the file is shorter than when the transfer began.
        *error = FileErrorText(owner_.host_.DatabaseFile(), got < 0 ? errno : ENODATA);
        return false;
    }

    bool Write(const std::uint8_t* data, std::size_t count, std::string* error) override
    {
        return owner_.target_ && owner_.target_->Write(data, count, error);
    }

private:
    CKelmnetTransfer& owner_;
};

CKelmnetTransfer::CKelmnetTransfer(CFieldbusTransferHost& host, unsigned long platformId)
    : host_(host), ntFamily_(platformId == kNtFamily)
{
    Open();
}

CKelmnetTransfer::~CKelmnetTransfer()
{
    Stop();
    if (ntFamily_) {
        VNHCloseCommunication();
        CloseVarnholtnet();
    }
}

void CKelmnetTransfer::Open()
{
    openState_ = kWrongPlatform;
    if (!ntFamily_)
        return;
    openState_ = kNoLibrary;
    LibraryStartWords words;
    const bool started = InitVarnholtnet() == VNH_SUCCESS;
    libraryProblem_ = words.Finish();
    if (!started)
        return;
    VNHDisableServerEntity();
    g_traces.clear();
    VNHValue trace{};
    trace.type = VNH_VALUE_INTEGER;
    trace.value.callback = KeepTrace;
    const VNHIdentifier traceName = Counted("OCPutsCallBack");
    std::int32_t traceStatus = 0;
    VNHAssignSystemVariable(&traceName, &trace, &traceStatus);
    openState_ = kNoIdentity;
    const VNHIdentifier identity = Counted("AFETX");
    const std::uint32_t option = 16;
    std::int32_t status = 0;
    VNHConfigIdentity(&identity, &option, &status);
    if (status != VNH_SUCCESS)
        return;
    openState_ = kNoStreamCallbacks;
    status = 0;
    VNHSetStreamCallBacks(OnStreamRequest, OnStreamReceived, OnStreamSend, OnStreamClosed, &status);
    if (status != VNH_SUCCESS)
        return;
    openState_ = kNoActionCallback;
    status = 0;
    VNHSetAsyncActionCallBack(OnActionDone, &status);
    if (status != VNH_SUCCESS)
        return;
    openState_ = kNoCommunication;
    status = 0;
    VNHInitCommunication(&status);
    if (status != VNH_SUCCESS)
        return;
    // The library settles its channels before the first connection.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    openState_ = kReady;
    window_ = host_.GetTransferWindow();
    if (window_)
        SetTimer(window_, kPollTimer, kPollMs);
}

bool CKelmnetTransfer::ReadyToStart()
{
    window_ = host_.GetTransferWindow();
    if (!window_)
        return false;
    // The close of the transfer before goes first (what is left of its
    // wait): a panel left with its stream open refuses the next one.
    if (behind_) {
        WaitForClose();
        // Still held by a stopped program: the close waits, and the new
        // transfer with it, for that program to go on.
        if (closeOwed_) {
            Message(QsFormat(kStrConnectionLibraryHeld, LibraryHolder().c_str()), QsString(kStrCaption),
                    MB_OK | MB_ICONSTOP);
            return false;
        }
        EndTransfer();
    }
    if (phase_ != Phase::Idle)
        return false;
    // A library that could not start (a state of another build held by a
    // program) is tried again: the program may have ended meanwhile, and
    // what is said names those that hold it now.
    if (openState_ == kNoLibrary)
        Open();
    if (openState_ != kReady) {
        ShowError();
        return false;
    }
    return true;
}

void CKelmnetTransfer::UploadDatabase()
{
    if (!ReadyToStart())
        return;
    // The engineer's file stays as it is until a whole database has arrived.
    target_ = std::make_unique<CUploadTarget>(host_.DatabaseFile());
    std::string error;
    if (!target_->Open(&error)) {
        target_.reset();
        Message(error, "", MB_OK | MB_ICONSTOP);
        return;
    }
    StartTransfer(true);
}

void CKelmnetTransfer::DownloadDatabase()
{
    if (!ReadyToStart())
        return;
    const std::string path = host_.DatabaseFile();
    download_ = FileOpen(path, FileMode::ReadOnly);
    if (download_ < 0) {
        Message(FileErrorText(path, errno), "", MB_OK | MB_ICONSTOP);
        return;
    }
    StartTransfer(false);
}

void CKelmnetTransfer::StartTransfer(bool upload)
{
    if (!Connect(upload)) {
        EndTransfer();
        ShowError();
        return;
    }
    BeginTransfer(upload, upload ? kStrUploadingDatabase : kStrDownloadingDatabase);
}

bool CKelmnetTransfer::Connect(bool askBackground)
{
    connectionResult_ = kOpenOrCancelled;
    // Without a channel there is nothing to ask a node ID for: that is said first.
    channel_ = KelmnetLocalChannel();
    if (channel_.empty()) {
        connectionResult_ = kNoChannel;
        return false;
    }
    int node = 0;
    int background = 0;
    if (!host_.AskNodeId(askBackground, node, background))
        return false;
    background_ = askBackground ? background : 0;
    const VNHIdentifier local = Counted(channel_);
    const VNHIdentifier remote = Counted(std::to_string(node));
    // Who drives the channel is said anew for each connection.
    std::erase_if(g_traces, [](const std::string& t) { return t.find(" is driven by ") != std::string::npos; });
    connection_ = 0;
    std::int32_t status = 0;
    VNHDefineConnection(&local, &remote, &connection_, &status);
    if (status != VNH_SUCCESS) {
        // -2: the library has no such channel, because it could not open it.
        connectionResult_ = status == VNH_NO_CLIENT_OR_NULL ? kNoChannel : kConnectionFailed;
        return false;
    }
    connectionDefined_ = true;
    return true;
}

void CKelmnetTransfer::BeginTransfer(bool upload, int statusId)
{
    upload_ = upload;
    failed_ = false;
    failure_.clear();
    g_events.Clear();
    g_stepWindow = window_;
    host_.SetProgressActive(true);
    host_.SetProgressFailed(false);
    host_.SetProgressPos(0);
    host_.DisableControls();
    host_.SetStatusText(QsString(statusId));
    phase_ = Phase::Connecting;
    Deadline(kConnectBound);
    SetTimer(window_, kPollTimer, kPollMs);
}

void CKelmnetTransfer::OnPollTimer()
{
    // Time in which this program did not run at all (stopped, or the
    // machine asleep) is no time the panel was silent: nothing could be
    // heard, nor on a channel this program drives be sent, meanwhile. The
    // bound of the step moves on by it.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTick_ > kAbsentAfter)
        deadline_ += now - lastTick_;
    lastTick_ = now;
    if (closeOwed_)
        SendOwedClose();
    if (phase_ == Phase::Idle) {
        // Between transfers: for the programs that share the channel.
        for (int poll = 0; poll < kPollsPerTick; ++poll)
            VNHPollCommunication();
        return;
    }
    // The library reads no further than the first datagram with data in a
    // poll, and the panel answers a frame with two: the stream's own answer,
    // which completes our send, and its frame. Polling again while a poll
    // brings news takes both in this tick, so the next frame can leave in it
    // too instead of one tick later.
    for (int poll = 0; poll < kPollsPerTick; ++poll) {
        const unsigned before = g_reports;
        VNHPollCommunication();
        if (g_reports == before)
            break;
    }
    // The connection has no callback, and a silent panel sends none: the
    // handler looks at both.
    if (phase_ == Phase::Connecting || PastDeadline())
        PostMessage(window_, kStepMessage);
}

void CKelmnetTransfer::OnTimerStep()
{
    switch (phase_) {
    case Phase::Idle:
        break;
    case Phase::Connecting:
        StepConnecting();
        break;
    case Phase::Opening:
        StepOpening();
        break;
    case Phase::Transferring:
        StepTransferring();
        break;
    case Phase::Closing:
        StepClosing();
        break;
    }
}

void CKelmnetTransfer::StepConnecting()
{
    const std::int32_t up = VNHConnectionStatus(&connection_);
    if (up == 0) {
        if (PastDeadline())
            FailConnect(kConnectionFailed);
        return;
    }
    if (up != VNH_SUCCESS) {
        FailConnect(kConnectionFailed);
        return;
    }
    const VNHIdentifier name = Counted("STREM");
    const std::uint32_t streamUser = 5555;
    stream_ = 123456789;  // the library puts the real handle here
    VNHHandle action = CKelmnetEvents::kOpenAction;
    std::int32_t status = 0;
    VNHStreamRequest(&connection_, &streamUser, &name, &stream_, &action, &status);
    if (status != VNH_SUCCESS) {
        FailConnect(kStreamFailed);
        return;
    }
    phase_ = Phase::Opening;
    Deadline(kStreamBound);
}

void CKelmnetTransfer::StepOpening()
{
    if (!g_events.openDone) {
        if (PastDeadline())
            FailConnect(kStreamFailed);
        return;
    }
    // A stream that did not open is freed by the library: there is nothing to close.
    if (g_events.openResult != VNH_SUCCESS) {
        FailConnect(kStreamFailed);
        return;
    }
    streamOpen_ = true;
    connectionResult_ = kOpenOrCancelled;
    port_ = std::make_unique<Port>(*this);
    exchange_ = std::make_unique<CKelmnetExchange>(*port_);
    phase_ = Phase::Transferring;
    Deadline(kFrameBound);
    if (upload_) {
        exchange_->StartUpload(background_ != 0);
    } else {
        const std::int64_t length = FileLength(download_);
        exchange_->StartDownload(length > 0 ? static_cast<std::uint64_t>(length) : 0);
    }
    if (exchange_->GetResult() == CKelmnetExchange::Result::Failed)
        Fail(exchange_->Failure());
}

void CKelmnetTransfer::StepTransferring()
{
    if (g_events.streamClosed) {
        streamOpen_ = false;
        if (VNHConnectionStatus(&connection_) != VNH_SUCCESS)
            g_events.nodeLost = true;
    }
    const bool heard = g_events.sendDone || g_events.frameWaiting;
    const CKelmnetExchange::Result result = exchange_->Step(g_events);
    if (heard)
        Deadline(kFrameBound);
    host_.SetProgressPos(exchange_->Percent());
    switch (result) {
    case CKelmnetExchange::Result::Failed:
        // A panel that seems lost, or frames that were not delivered, may
        // only be the channel held still.
        Fail(Silence(exchange_->Failure()));
        break;
    case CKelmnetExchange::Result::Done:
        if (upload_) {
            switch (target_->Finish()) {
            case CUploadTarget::Result::Replaced:
                break;
            case CUploadTarget::Result::NotWhole:
                Fail(QsString(kStrUploadNotWhole));
                return;
            case CUploadTarget::Result::WrongSize:
                Fail(QsFormat(kStrUploadWrongSize, static_cast<unsigned>(target_->Position()),
                              static_cast<unsigned>(exchange_->Size())));
                return;
            case CUploadTarget::Result::WriteFailed:
            case CUploadTarget::Result::NotOpen:
                Fail(QsFormat(kStrUploadWriteFailed, FileErrorText(target_->GetPath(), EIO).c_str()));
                return;
            }
        }
        BeginClose();
        break;
    case CKelmnetExchange::Result::Running:
        if (PastDeadline())
            Fail(Silence(QsFormat(kStrPanelSilent, static_cast<int>(kFrameBound.count() / 1000))));
        break;
    }
}

std::string CKelmnetTransfer::Silence(std::string panelSilent) const
{
    // Nothing the panel sends is read while a program stopped in the
    // library holds it, or while the program that drives the channel for
    // this one is stopped: the panel is not to blame.
    if (const std::string holder = LibraryHolder(); !holder.empty())
        return QsFormat(kStrLibraryHeldSilent, holder.c_str());
    if (const std::string driver = ChannelDriver(channel_); !driver.empty())
        return QsFormat(kStrChannelDrivenSilent, channel_.c_str(), driver.c_str());
    return panelSilent;
}

void CKelmnetTransfer::Fail(std::string text)
{
    failed_ = true;
    failure_ = EndMayBeTaken(std::move(text));
    host_.SetProgressFailed(true);
    // Nothing the close brings changes what is said, and a panel that was
    // lost never answers it.
    CloseBehind();
    Tell();
}

std::string CKelmnetTransfer::EndMayBeTaken(std::string failure) const
{
    // The panel takes a database with the end of the stream, once it has
    // every byte: when they have all gone, the end (sent now, or already on
    // its way, or still to be sent once the library is free) may yet give
    // the panel the database, though this program cannot hear it.
    const bool everyByteGone = !upload_ && exchange_ && exchange_->Size() > 0 && exchange_->Position() >= exchange_->Size();
    return everyByteGone ? QsFormat(kStrEndMayBeTaken, failure.c_str()) : failure;
}

void CKelmnetTransfer::CloseBehind()
{
    if (!RequestClose()) {
        EndTransfer();
        return;
    }
    behind_ = true;
    LetFilesGo();
}

void CKelmnetTransfer::BeginClose()
{
    if (!RequestClose())
        Finish();
}

bool CKelmnetTransfer::RequestClose()
{
    if (streamOpen_ && !g_events.streamClosed) {
        g_events.closeDone = false;
        const Phase before = phase_;
        phase_ = Phase::Closing;
        Deadline(kCloseBound);
        if (SendOwedClose() || closeOwed_)
            return true;
        phase_ = before;
    }
    streamOpen_ = false;
    return false;
}

bool CKelmnetTransfer::SendOwedClose()
{
    VNHHandle action = CKelmnetEvents::kCloseAction;
    std::int32_t status = 0;
    VNHStreamClose(&stream_, &action, &status);
    if (status == VNH_SUCCESS) {
        closeOwed_ = false;
        Deadline(kCloseBound);
        // The close leaves now, so the panel has it even when it is given up before its answer.
        VNHPollCommunication();
        return true;
    }
    // A stopped program holds the library, which takes no call meanwhile:
    // the close is sent once it is free, as a panel left with its stream
    // open refuses the next one. Any other refusal is final.
    closeOwed_ = !LibraryHolder().empty();
    return false;
}

void CKelmnetTransfer::StepClosing()
{
    if (closeOwed_) {
        if (behind_ || !PastDeadline())
            return;
        // The engineer hears now how the transfer ended; its close goes on
        // behind once the library is free.
        streamOpen_ = false;
        failed_ = true;
        failure_ = EndMayBeTaken(Silence(QsString(kStrPanelClosedStream)));
        host_.SetProgressFailed(true);
        behind_ = true;
        LetFilesGo();
        Tell();
        return;
    }
    const bool closed = g_events.closeDone && g_events.closeResult == VNH_SUCCESS;
    if (!g_events.closeDone && !g_events.streamClosed && !PastDeadline())
        return;
    if (behind_) {
        EndTransfer();
        return;
    }
    streamOpen_ = false;
    // A download is whole on the panel only once the panel has taken the end of the stream.
    if (!failed_ && !upload_ && !closed) {
        failed_ = true;
        failure_ = EndMayBeTaken(g_events.closeDone ? QsFormat(kStrCloseFailed, static_cast<int>(g_events.closeResult))
                                                    : Silence(QsString(kStrPanelClosedStream)));
        host_.SetProgressFailed(true);
    }
    Finish();
}

void CKelmnetTransfer::FailConnect(int connectionResult)
{
    connectionResult_ = connectionResult;
    failed_ = true;
    host_.SetProgressFailed(true);
    EndTransfer();
    host_.EnableControls();
    host_.SetStatusText("");
    ShowError();
}

void CKelmnetTransfer::Finish()
{
    EndTransfer();
    Tell();
}

void CKelmnetTransfer::Tell()
{
    if (!failed_)
        host_.SetProgressPos(100);
    host_.EnableControls();
    host_.SetStatusText("");
    if (failed_) {
        const std::string text = QsFormat(kStrTransferBrokenOff, failure_.c_str());
        Message(upload_ ? QsFormat(kStrFileKept, text.c_str()) : text, QsString(kStrCaption), MB_OK | MB_ICONSTOP);
    }
}

void CKelmnetTransfer::ReleaseConnection()
{
    if (!connectionDefined_)
        return;
    std::int32_t status = 0;
    VNHReleaseConnection(&connection_, &status);
    connectionDefined_ = false;
}

void CKelmnetTransfer::EndTransfer()
{
    // The poll timer goes on between transfers (OnPollTimer).
    phase_ = Phase::Idle;
    behind_ = false;
    g_stepWindow = nullptr;
    streamOpen_ = false;
    closeOwed_ = false;
    ReleaseConnection();
    exchange_.reset();
    port_.reset();
    LetFilesGo();
}

void CKelmnetTransfer::LetFilesGo()
{
    // An upload that did not finish leaves the engineer's file as it was.
    target_.reset();
    if (download_ >= 0) {
        FileClose(download_);
        download_ = -1;
    }
}

void CKelmnetTransfer::Stop()
{
    if (window_)
        KillTimer(window_, kPollTimer);
    if (phase_ == Phase::Idle)
        return;
    // A close left behind is carried to its end here: the poll timer goes
    // with the dialog, and a panel left with its stream open refuses the
    // next one.
    if (phase_ == Phase::Transferring)
        RequestClose();
    if (phase_ == Phase::Closing)
        WaitForClose();
    EndTransfer();
}

void CKelmnetTransfer::WaitForClose()
{
    // A close the library could not take yet is tried once more; it waits
    // no longer than the library stays held.
    if (closeOwed_ && !SendOwedClose())
        return;
    while (!g_events.closeDone && !g_events.streamClosed && !PastDeadline()) {
        VNHPollCommunication();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool CKelmnetTransfer::Cancel()
{
    if (openState_ != kReady || !IsTransferring())
        return false;
    // Once every byte of a download has gone, the panel takes the database
    // with the end of the stream, and a cancel cannot take that back; nor
    // can it take back an upload that has replaced the file. The end is
    // awaited and said as it went.
    if (phase_ == Phase::Transferring && !upload_ && exchange_->Position() >= exchange_->Size())
        RequestClose();
    if (phase_ == Phase::Closing) {
        WaitForClose();
        StepClosing();
        return false;
    }
    failed_ = true;
    if (phase_ == Phase::Transferring)
        CloseBehind();
    else
        EndTransfer();
    // The panel takes a database only once it has all of it and the end of
    // the stream; an upload replaces the file only with a whole database.
    host_.SetStatusText(QsString(upload_ ? kStrUploadCancelled : kStrDownloadCancelled));
    return true;
}

int KelmnetErrorString(int openState, int connectionResult)
{
    switch (openState) {
    case CKelmnetTransfer::kWrongPlatform:
        return kStrWrongOperatingSystem;
    case CKelmnetTransfer::kNoLibrary:
        return kStrUnableToOpenCard;
    case CKelmnetTransfer::kNoIdentity:
        return kStrUnableToRegisterIdentity;
    case CKelmnetTransfer::kNoStreamCallbacks:
        return kStrUnableToRegisterStream;
    case CKelmnetTransfer::kNoActionCallback:
        return kStrUnableToRegisterAsync;
    case CKelmnetTransfer::kNoCommunication:
        return kStrUnableToOpenChannel;
    case CKelmnetTransfer::kReady:
        if (connectionResult == CKelmnetTransfer::kNoChannel)
            return kStrUnableToOpenChannel;
        if (connectionResult == CKelmnetTransfer::kConnectionFailed)
            return kStrUnableToOpenConnection;
        if (connectionResult == CKelmnetTransfer::kStreamFailed)
            return kStrUnableToOpenStream;
        return 0;
    default:
        return kStrKelmnetInitError;
    }
}

void CKelmnetTransfer::ShowError()
{
    const int id = KelmnetErrorString(openState_, connectionResult_);
    if (id == 0)
        return;
    std::string text = QsString(id);
    if (openState_ == kNoLibrary && !libraryProblem_.empty()) {
        // No card is involved: the library says what keeps it from starting.
        std::string problem = libraryProblem_;
        problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
        text = QsFormat(kStrLibraryNotStarted, problem.c_str());
    }
    // Every call fails while a stopped program holds the library: no
    // setting of the channel or the panel is to blame.
    if (const std::string holder = LibraryHolder(); openState_ == kReady && !holder.empty()) {
        Message(QsFormat(kStrConnectionLibraryHeld, holder.c_str()), QsString(kStrCaption), MB_OK | MB_ICONSTOP);
        return;
    }
    if (openState_ == kReady && connectionResult_ == kConnectionFailed) {
        if (const std::string driver = ChannelDriver(channel_); !driver.empty())
            text = QsFormat(kStrConnectionChannelDriven, channel_.c_str(), driver.c_str());
    }
    if (openState_ == kReady && connectionResult_ == kNoChannel) {
        if (channel_.empty())
            text = QsString(kStrNoChannelOn);
        else if (const unsigned port = PortHeldByAnother())
            text = QsFormat(kStrChannelPortInUse, port);
        else if (const std::string why = ChannelProblem(channel_); why.empty())
            text = QsFormat(kStrChannelNotOpen, channel_.c_str());
        else
            // A reason that names a program holding the channel says to end it.
            text = QsFormat(why.find("(process ") != std::string::npos ? kStrChannelHeld : kStrChannelNotOpenBecause,
                            channel_.c_str(), why.c_str());
    }
    Message(text, QsString(kStrCaption), MB_OK | MB_ICONSTOP);
}

std::string KelmnetLocalChannel()
{
    const bool tcpIp = SettingOn("EnableKelmnetTCPIP");
    const VNHValue number = Setting("KelmnetTCPIPChannel");
    const int tcpIpChannel = number.type == VNH_VALUE_INTEGER ? number.value.integer : 0;
    if (SettingOn("EnableKelmnet1") || (tcpIp && tcpIpChannel == 1))
        return "1";
    if (tcpIp && tcpIpChannel > 0)
        return std::to_string(tcpIpChannel);
    for (int card = 2; card <= 4; ++card)
        if (SettingOn(("EnableKelmnet" + std::to_string(card)).c_str()))
            return std::to_string(card);
    return "";
}

void CKelmnetTransfer::ShowVersion()
{
    const auto v = static_cast<unsigned>(VNHVersion());
    Message(QsFormat(kStrDllVersion32, v / 256, v & 0xFF), QsString(kStrCaption), MB_OK | MB_ICONINFORMATION);
}

void CKelmnetTransfer::ShowConfiguration()
{
    if (openState_ != kReady) {
        ShowError();
        return;
    }
    const std::string before = DialogSettings();
    if (VNHShowCommInfoDialog(host_.GetTransferWindow()) == VNH_NO_CLIENT_OR_NULL) {
        if (const std::string holder = LibraryHolder(); !holder.empty()) {
            Message(QsFormat(kStrLibraryHeld, holder.c_str()), QsString(kStrCaption), MB_OK | MB_ICONSTOP);
            return;
        }
    }
    // Cancel, or a value the dialog refused, changes nothing to restart for.
    if (DialogSettings() != before)
        Message(QsString(kStrRestartForChanges), QsString(kStrCaption), MB_OK | MB_ICONINFORMATION);
}

void CKelmnetTransfer::Deadline(std::chrono::milliseconds bound)
{
    lastTick_ = std::chrono::steady_clock::now();
    deadline_ = lastTick_ + bound;
}

bool CKelmnetTransfer::PastDeadline() const
{
    return std::chrono::steady_clock::now() >= deadline_;
}

int CKelmnetTransfer::Message(const std::string& text, const char* caption, UINT type)
{
    return ShowMessageBox(host_.GetTransferWindow(), text.c_str(), caption, type);
}

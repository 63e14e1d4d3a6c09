// A single-instance program for the desktop tests: it shows a window
// captioned "Instance Helper Window", says READY, says ACTIVATED whenever
// another start or another program brings it to the front, says MESSAGE and
// the text of each message passed to it, and ends when its standard input
// closes. A second start says SECOND and ends at once.
//
// Options: --still-clock stops the clock the channel's request budgets refill
// by; --descriptors N lets the process hold at most N descriptors. Lines on
// its standard input: "OPEN path" says OPENED or NOT OPENED as the file could
// be opened; "ECHO text" says the text once everything before it was handled.

#include "platform/ui/application.h"
#include "platform/ui/single_instance.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Obey(const std::string& line)
{
    if (line.rfind("OPEN ", 0) == 0) {
        const int fd = ::open(line.c_str() + 5, O_RDONLY | O_CLOEXEC);
        std::puts(fd >= 0 ? "OPENED" : "NOT OPENED");
        if (fd >= 0)
            ::close(fd);
    } else if (line.rfind("ECHO ", 0) == 0) {
        // Queued behind the messages passed on before it.
        QTimer::singleShot(0, [text = line.substr(5)] {
            std::puts(text.c_str());
            std::fflush(stdout);
        });
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--still-clock") == 0)
            ChannelTesting::StopClock();
        if (std::strcmp(argv[i], "--descriptors") == 0 && i + 1 < argc) {
            const rlim_t most = std::strtoul(argv[++i], nullptr, 10);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = most;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    QApplication app(argc, argv);
    InitPlatformUi();
    TSingleInstance instance("Instance Helper Window");
    if (!instance.IsFirst()) {
        std::puts("SECOND");
        return 0;
    }
    TWindow window(nullptr, "Instance Helper Window");
    window.Create();
    window.ShowWindow(SW_SHOW);
    instance.SetWindow(&window);
    instance.OnActivated([] {
        std::puts("ACTIVATED");
        std::fflush(stdout);
    });
    instance.OnMessage([](const std::string& message) {
        std::printf("MESSAGE %s\n", message.c_str());
        std::fflush(stdout);
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&app, &input, &pending] {
        char buffer[256];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            Obey(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    });
    std::puts("READY");
    std::fflush(stdout);
    return app.exec();
}

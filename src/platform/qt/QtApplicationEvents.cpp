/*
 * Turns quit signals and the session manager's commit-data request into quitRequested on the main
 * thread. The constructor claims the single process-wide slot, makes a nonblocking socket pair,
 * installs onSignal for each quit signal and watches the read end with a socket notifier. onSignal
 * writes the signal number as one byte, and readSignal drains those bytes. The destructor restores
 * the default handlers before closing the sockets.
 */
#include "platform/qt/QtApplicationEvents.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plindo::qt {

namespace {

// The write end is used from the signal handler, which can reach nothing else.
int signalSockets[2] = {-1, -1};
std::atomic<bool> instanceExists{false};
constexpr int quitSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int signal) {
    // errno is saved and restored because write may change it while the interrupted code still
    // relies on it. The socket is nonblocking, so a full buffer drops the byte instead of blocking
    // inside the handler.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalSockets[0], &byte, 1);
    errno = saved;
}

} // namespace

QtApplicationEvents::QtApplicationEvents(const QStringList& arguments, QObject* parent)
    : ApplicationEvents(parent),
      launchedByUser_(!arguments.contains(QStringLiteral("--launched-at-login"))) {
    const bool first = !instanceExists.exchange(true);
    Q_ASSERT_X(first, "QtApplicationEvents", "one instance per process");
    if (first &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) == 0) {
        notifier_ = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &QtApplicationEvents::readSignal);
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int s : quitSignals)
            ::sigaction(s, &action, nullptr);
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { emit quitRequested(); });
    }
}

QtApplicationEvents::~QtApplicationEvents() {
    if (notifier_) {
        for (int s : quitSignals)
            ::signal(s, SIG_DFL);
        delete notifier_;
        ::close(signalSockets[0]);
        ::close(signalSockets[1]);
        signalSockets[0] = signalSockets[1] = -1;
        instanceExists = false;
    } else if (instanceExists) {
        instanceExists = false;
    }
}

void QtApplicationEvents::readSignal() {
    char bytes[16];
    bool any = false;
    // Reads until the nonblocking socket is empty, so several signals that arrive together give
    // one quitRequested.
    while (::read(signalSockets[1], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        emit quitRequested();
}

} // namespace plindo::qt

#include "app/shutdownsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The socket pair's ends: the handler writes to the first, the event loop
// reads the second.
int sockets[2] = {-1, -1};
}

ShutdownSignals::ShutdownSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(sockets[0] < 0);
    // Non-blocking, so that a flood of signals can never block the handler.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets) != 0)
        qFatal("ShutdownSignals: no socket pair");
    notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = &ShutdownSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
}

ShutdownSignals::~ShutdownSignals()
{
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    delete notifier;
    ::close(sockets[0]);
    ::close(sockets[1]);
    sockets[0] = sockets[1] = -1;
}

void ShutdownSignals::handle(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // Nothing to do if it fails: the pair is full, so a wake-up is pending.
    [[maybe_unused]] const ssize_t written = ::write(sockets[0], &byte, 1);
    errno = savedErrno;
}

void ShutdownSignals::readSignal()
{
    char bytes[64];
    while (::read(sockets[1], bytes, sizeof bytes) > 0) {
    }
    Q_EMIT received();
}

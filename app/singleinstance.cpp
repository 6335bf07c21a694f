#include "app/singleinstance.h"

#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {
const char ShowRequest[] = "show\n";
const int ConnectTimeoutMs = 500;
const int ConnectAttempts = 4;

// The runtime directory is private to the user (mode 0700), so nobody else
// can take the lock or talk to the socket.
QString runtimePath(const char *name)
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        + QLatin1Char('/') + QLatin1String(name);
}
}

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
    , socketPath(runtimePath("tallowick-calculator.socket"))
    , lock(runtimePath("tallowick-calculator.lock"))
{
    connect(&server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

bool SingleInstance::claim()
{
    // A lock whose owner has died is stale and taken over whatever its age;
    // a live owner's lock never goes stale by age.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return false;
    QLocalServer::removeServer(socketPath);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.listen(socketPath);
    return true;
}

bool SingleInstance::notifyRunningCopy()
{
    // The running copy may hold the lock but not yet listen: retry briefly.
    for (int attempt = 0; attempt < ConnectAttempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(ConnectTimeoutMs)) {
            socket.write(ShowRequest);
            const bool sent = socket.waitForBytesWritten(ConnectTimeoutMs);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(ConnectTimeoutMs / 2);
    }
    return false;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().startsWith(ShowRequest))
                Q_EMIT activationRequested();
        });
    }
}

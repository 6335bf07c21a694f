#include "loopbackserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

LoopbackServer::LoopbackServer(QObject *parent)
    : QThread(parent)
{
}

bool LoopbackServer::listen(quint16 port)
{
    requestedPort = port;
    start();
    listening.acquire();
    return boundPort != 0;
}

quint16 LoopbackServer::port() const
{
    return boundPort;
}

void LoopbackServer::run()
{
    QTcpServer server;
    const bool bound = server.listen(QHostAddress::LocalHost, requestedPort);
    boundPort = bound ? server.serverPort() : 0;
    listening.release();
    if (!bound)
        return;
    connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            serve(socket);
    });
    exec();
}

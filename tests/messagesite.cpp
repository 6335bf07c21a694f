#include "messagesite.h"

#include <QNetworkProxy>
#include <QTcpSocket>

MessageSite::MessageSite(const QString &address)
    : address(address)
{
}

MessageSite::~MessageSite()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

bool MessageSite::start()
{
    if (!listen(QHostAddress::LocalHost))
        return false;
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), serverPort()));
    return true;
}

void MessageSite::incomingConnection(qintptr handle)
{
    auto socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        // A proxy gets the absolute address: "GET http://host/path HTTP/1.1".
        const QString target = QString::fromLatin1(request.left(request.indexOf("\r\n")).split(' ').value(1));
        requests << target;
        const bool found = target == address;
        const QByteArray body = found ? page : QByteArray();
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                      + QByteArray("Content-Type: text/html\r\nConnection: close\r\n")
                      + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                      + body);
        socket->disconnectFromHost();
    });
}

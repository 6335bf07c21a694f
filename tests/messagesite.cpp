#include "messagesite.h"

#include "httpstub.h"
#include "testsupport.h"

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
    TestSupport::routeThroughProxy(serverPort());
    return true;
}

void MessageSite::incomingConnection(qintptr handle)
{
    auto socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray line = HttpStub::takeRequestLine(socket);
        if (line.isNull())
            return;
        const QString target = QString::fromLatin1(HttpStub::target(line));
        requests << target;
        socket->write(target == address ? HttpStub::response(200, "text/html", page)
                                        : HttpStub::response(404, "text/html", QByteArray()));
        socket->disconnectFromHost();
    });
}

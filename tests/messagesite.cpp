#include "messagesite.h"

#include "httpstub.h"
#include "testsupport.h"

#include <QFile>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace {
const char CertificateFile[] = FIXTURES_DIR "/makersite-cert.pem";
const char KeyFile[] = FIXTURES_DIR "/makersite-key.pem";

QByteArray readFile(const char *name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

MessageSite::MessageSite(const QString &address)
    : address(address)
    , previousSsl(QSslConfiguration::defaultConfiguration())
{
}

MessageSite::~MessageSite()
{
    QSslConfiguration::setDefaultConfiguration(previousSsl);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

bool MessageSite::start()
{
    const QList<QSslCertificate> certificate = QSslCertificate::fromData(readFile(CertificateFile));
    if (certificate.isEmpty() || !listen(QHostAddress::LocalHost))
        return false;
    QSslConfiguration trusting = previousSsl;
    trusting.addCaCertificates(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    TestSupport::routeThroughProxy(serverPort());
    return true;
}

void MessageSite::incomingConnection(qintptr handle)
{
    auto socket = new QSslSocket(this);
    socket->setSocketDescriptor(handle);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
}

void MessageSite::serve(QSslSocket *socket)
{
    const QByteArray line = HttpStub::takeRequestLine(socket);
    if (line.isNull())
        return;
    QString target = QString::fromLatin1(HttpStub::target(line));
    if (line.startsWith("CONNECT ")) {
        openTunnel(socket, target.toLatin1());
        return;
    }
    // Inside a tunnel the target is only the path.
    if (socket->isEncrypted())
        target = socket->property("origin").toString() + target;
    requests << target;
    socket->write(target == address ? HttpStub::response(status, "text/html", page, headers)
                                    : HttpStub::response(404, "text/html", QByteArray()));
    socket->disconnectFromHost();
}

void MessageSite::openTunnel(QSslSocket *socket, const QByteArray &authority)
{
    if (!reachable) {
        socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    QByteArray host = authority;
    if (host.endsWith(":443"))
        host.chop(4);
    socket->setProperty("origin", QString::fromLatin1("https://" + host));
    socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
    HttpStub::startNextRequest(socket);
    socket->setLocalCertificate(QSslCertificate::fromData(readFile(CertificateFile)).value(0));
    socket->setPrivateKey(QSslKey(readFile(KeyFile), QSsl::Ec));
    socket->startServerEncryption();
}

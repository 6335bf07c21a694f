#include "httpstub.h"

#include <QTcpSocket>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}

QByteArray HttpStub::takeRequestLine(QTcpSocket *socket)
{
    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
    socket->setProperty("received", received);
    if (!received.contains("\r\n\r\n") || socket->property("taken").toBool())
        return QByteArray();
    socket->setProperty("taken", true);
    return received.left(received.indexOf("\r\n"));
}

QByteArray HttpStub::header(QTcpSocket *socket, const QByteArray &name)
{
    const QByteArray received = socket->property("received").toByteArray();
    const QList<QByteArray> lines = received.left(received.indexOf("\r\n\r\n")).split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

void HttpStub::startNextRequest(QTcpSocket *socket)
{
    socket->setProperty("received", QByteArray());
    socket->setProperty("taken", false);
}

QByteArray HttpStub::target(const QByteArray &requestLine)
{
    return requestLine.split(' ').value(1);
}

QByteArray HttpStub::response(int status, const QByteArray &type, const QByteArray &body,
                              const QByteArray &headers)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n"
           + "Content-Type: " + type + "\r\n" + headers
           + "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
           + "Connection: close\r\n\r\n" + body;
}

#include "hookstandin.h"

#include "httpstub.h"

#include <QTcpSocket>

#include <memory>
#include <optional>

namespace {

// The request once head and body are in.
std::optional<HookStandIn::Request> parsed(const QByteArray &received)
{
    const int end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    HookStandIn::Request request;
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (const QByteArray &line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const int length = request.header("Content-Length").toInt();
    if (received.size() < end + 4 + length)
        return std::nullopt;
    request.body = received.mid(end + 4, length);
    return request;
}

}

QByteArray HookStandIn::Request::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.toLower() == name.toLower())
            return header.second;
    }
    return QByteArray();
}

HookStandIn::HookStandIn(QObject *parent)
    : LoopbackServer(parent)
{
    qRegisterMetaType<HookStandIn::Request>();
}

HookStandIn::~HookStandIn()
{
    quit();
    wait();
}

void HookStandIn::plan(const QList<int> &statuses)
{
    QMutexLocker lock(&mutex);
    planned = statuses;
}

void HookStandIn::refuse(const QByteArray &targetPrefix)
{
    QMutexLocker lock(&mutex);
    refused = targetPrefix;
}

QList<HookStandIn::Request> HookStandIn::received() const
{
    QMutexLocker lock(&mutex);
    return requests;
}

void HookStandIn::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        std::optional<Request> request = parsed(*buffer);
        if (!request)
            return;
        buffer->clear();
        {
            QMutexLocker lock(&mutex);
            if (!refused.isEmpty() && request->target.startsWith(refused))
                request->status = 401;
            else
                request->status = planned.isEmpty() ? 200 : planned.takeFirst();
            requests << *request;
        }
        Q_EMIT requested(*request);
        if (request->status == 0)
            return;
        socket->write(HttpStub::response(request->status, "application/json",
                                         request->status == 200 ? "{\"ok\":true}" : "{\"ok\":false}"));
        socket->disconnectFromHost();
    });
}

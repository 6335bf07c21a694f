#ifndef HTTPSTUB_H
#define HTTPSTUB_H

#include <QByteArray>

class QTcpSocket;

// The little HTTP that the tests' stand-in servers speak: one request per
// connection, answered whole and closed.
namespace HttpStub {

// Collects what the socket has received; once the request's head is in,
// returns its first line ("GET http://host/path HTTP/1.1"), and only that once.
// Until then, and after, returns a null byte array.
QByteArray takeRequestLine(QTcpSocket *socket);

// A header of the request whose line takeRequestLine() returned last
// (name case-insensitive), or a null byte array.
QByteArray header(QTcpSocket *socket, const QByteArray &name);

// Lets takeRequestLine() take the next request the socket carries, as
// through a proxy tunnel once it is open.
void startNextRequest(QTcpSocket *socket);

// The request line's target: the absolute address a proxy is asked for.
QByteArray target(const QByteArray &requestLine);

// headers: further header lines, each ending in "\r\n".
QByteArray response(int status, const QByteArray &type, const QByteArray &body,
                    const QByteArray &headers = QByteArray());

}

#endif // HTTPSTUB_H

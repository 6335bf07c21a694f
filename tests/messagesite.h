#ifndef MESSAGESITE_H
#define MESSAGESITE_H

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

// Stands in for the maker's site on loopback. The web engine reaches it as
// its HTTP proxy: https addresses come through a CONNECT tunnel, in which it
// answers with a certificate for the maker's host that the application is
// made to trust while the site lives. It records the pages' own addresses.
class MessageSite : public QTcpServer
{
public:
    explicit MessageSite(const QString &address);
    ~MessageSite() override;

    // Listens on 127.0.0.1 and routes the application's requests here.
    bool start();

    // The one address the site has a page for, and the page.
    QString address;
    QByteArray page = "<html><body>Message</body></html>";
    // The page's answer: its status and any further header lines, each
    // ending in "\r\n" (a redirect's "Location: ...", a "Set-Cookie: ...").
    int status = 200;
    QByteArray headers;
    // When false, tunnels to the site are refused, as a proxy refuses them
    // for a host it cannot reach, and nothing is recorded.
    bool reachable = true;
    // The absolute address of every request served, in order.
    QStringList requests;

protected:
    void incomingConnection(qintptr handle) override;

private:
    void serve(QSslSocket *socket);
    void openTunnel(QSslSocket *socket, const QByteArray &authority);

    const QSslConfiguration previousSsl;
};

#endif // MESSAGESITE_H

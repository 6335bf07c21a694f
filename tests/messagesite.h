#ifndef MESSAGESITE_H
#define MESSAGESITE_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// Stands in for the maker's site on loopback. The web engine reaches it as
// its HTTP proxy, so the pages' own addresses are what it sees and records.
class MessageSite : public QTcpServer
{
public:
    explicit MessageSite(const QString &address);
    ~MessageSite() override;

    // Listens on 127.0.0.1 and routes the application's requests here.
    bool start();

    QByteArray page = "<html><body>Message</body></html>";
    // The absolute address of every request, in order.
    QStringList requests;

protected:
    void incomingConnection(qintptr handle) override;

private:
    const QString address;
};

#endif // MESSAGESITE_H

#ifndef FAKEQUOTESERVICE_H
#define FAKEQUOTESERVICE_H

#include "loopbackserver.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

class QTcpSocket;

// Stands in for the quote query service on 127.0.0.1. Programs reach it as
// their HTTP proxy, so it sees requests in absolute form; asked directly it
// takes the origin form too. It serves on a thread of its own because the
// pages ask synchronously: the GUI thread waits until the answer is in.
//
// Quotes come from a table (tests/data/quotes.txt built in, or a file of the
// same format). Some symbols answer wrongly on purpose:
//   FEWP     an XML answer with four p elements only
//   NOCHILD  an XML answer whose fifth p element (the close) is empty
//   NOTXML   an HTML page with plenty of p elements
//   BADXML   XML cut off before its end
//   STALL    the request is taken and never answered
// A table line may also carry an HTTP status for its answer (ERR500).
// Unknown symbols get a well-formed answer without any p element.
class FakeQuoteService : public LoopbackServer
{
    Q_OBJECT

public:
    explicit FakeQuoteService(QObject *parent = nullptr);
    ~FakeQuoteService() override;

    // Replaces the quote table with the one in fileName; call before listen().
    bool loadQuotes(const QString &fileName);

    // Request lines as received, "GET http://host/path?query HTTP/1.1".
    QStringList requestLines() const;
    void clearRequests();

Q_SIGNALS:
    // Emitted on the service thread, before the answer goes out.
    void requestReceived(const QString &requestLine);

private:
    struct Quote
    {
        QStringList cells; // date, open, high, low, close, volume
        int status = 200;
    };

    void serve(QTcpSocket *socket) override;
    QByteArray answer(const QByteArray &target) const;
    QByteArray quoteAnswer(const QString &symbol) const;

    // Written before the thread starts, only read by it afterwards.
    QHash<QString, Quote> quotes;

    mutable QMutex mutex;
    QStringList lines;
};

#endif // FAKEQUOTESERVICE_H

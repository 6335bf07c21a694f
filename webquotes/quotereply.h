#ifndef QUOTEREPLY_H
#define QUOTEREPLY_H

#include "quotes/quoteanswer.h"

#include <QNetworkReply>

// An answer to a page's quote request that is whole the moment it exists:
// the engine reads a synchronous request's reply as soon as it gets it.
// The document has the shape the pages read: five p cells, date, open,
// high, low and close; a failure has none, so the pages write INVALID.
class QuoteReply : public QNetworkReply
{
    Q_OBJECT

public:
    QuoteReply(const QNetworkRequest &request, const QuoteAnswer &answer, QObject *parent = nullptr);

    static QByteArray document(const QuoteAnswer &answer);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    QByteArray body;
    qint64 offset = 0;
};

#endif // QUOTEREPLY_H

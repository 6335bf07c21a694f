#ifndef QUOTEGATEWAY_H
#define QUOTEGATEWAY_H

#include <QNetworkAccessManager>
#include <QPointer>

class QuoteService;

// The network access of a page that fetches quotes. While a quote source is
// chosen it answers the page's quote requests itself, from that source;
// every other request, and every request while none is chosen, goes out
// unchanged.
class QuoteGateway : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit QuoteGateway(QObject *parent = nullptr);

    void setService(QuoteService *service);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    // Without a source, a quote service that cannot be reached is worth
    // telling the user where to choose one.
    void watchUnreachable(QNetworkReply *reply);

    QPointer<QuoteService> service;
};

#endif // QUOTEGATEWAY_H

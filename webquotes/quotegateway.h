#ifndef QUOTEGATEWAY_H
#define QUOTEGATEWAY_H

#include "quotes/levelrecord.h"
#include "quotes/quoteservice.h"
#include "webquotes/quotereply.h"

#include <QNetworkAccessManager>
#include <QPair>
#include <QPointer>

// The network access of a page that fetches quotes. While a quote source is
// chosen it answers the page's quote requests itself, from that source, with
// the level record of every method where the page asks for it; every other
// request, and every request while none is chosen, goes out unchanged.
class QuoteGateway : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // Each method's key and its record over the history of the query's
    // instrument and period.
    using Recorder = std::function<QList<QPair<QString, LevelRecord>>(const QList<PriceBar> &history,
                                                                      const QuoteQuery &query)>;

    // Where a session that opens at open opens, against the last bar and
    // the method's pivot for it.
    using Classifier = std::function<LevelRecord::OpenClass(const QString &method, const PriceBar &last,
                                                            const QString &open)>;

    explicit QuoteGateway(QObject *parent = nullptr);

    void setService(QuoteService *service);
    // Where the records come from; none without.
    void setRecorder(const Recorder &recorder);
    // With it, a daily record comes with today's open and its class, once
    // the session has opened.
    void setClassifier(const Classifier &classifier);
    // The symbols one click of the page asks for, one after another: all of
    // them are fetched together when the first is asked.
    void setClickSymbols(const QuoteService::Symbols &symbols);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    // Without a source, a quote service that cannot be reached is worth
    // telling the user where to choose one.
    void watchUnreachable(QNetworkReply *reply);
    // Today's open of the query's instrument and its class for each
    // recorded method; none before the open.
    QuoteReply::Opened openedFor(const QuoteQuery &query, const PriceBar &last,
                                 const QuoteReply::Records &records) const;

    QPointer<QuoteService> service;
    QuoteService::Symbols clickSymbols;
    Recorder recorder;
    Classifier classifier;
};

#endif // QUOTEGATEWAY_H

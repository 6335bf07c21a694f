#ifndef TWELVEDATAPROVIDER_H
#define TWELVEDATAPROVIDER_H

#include "quotes/quoteprovider.h"

class TwelveDataProvider : public QuoteProvider
{
public:
    QString id() const override;
    QString name() const override;
    QUrl address() const override;
    QUrl keyPage() const override;
    RateLimit rateLimit() const override;
    RateLimit dailyLimit() const override;
    bool serves(const Instrument &instrument) const override;
    QNetworkRequest request(const QUrl &base, const QuoteQuery &query, const QString &key,
                            const QDate &today) const override;
    QuoteAnswer read(const QuoteQuery &query, int httpStatus, const QByteArray &body) const override;
    bool hasLivePrices() const override;
    bool chargesLivePerSymbol() const override;
    QList<QStringList> liveBatches(const QStringList &symbols) const override;
    QNetworkRequest liveRequest(const QUrl &base, const QStringList &symbols,
                                const QString &key) const override;
    LiveAnswer readLive(int httpStatus, const QByteArray &body,
                        const QStringList &symbols) const override;
};

#endif // TWELVEDATAPROVIDER_H

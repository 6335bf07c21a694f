#ifndef TIINGOPROVIDER_H
#define TIINGOPROVIDER_H

#include "quotes/quoteprovider.h"

#include <QJsonObject>

class TiingoProvider : public QuoteProvider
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
    QList<QStringList> liveBatches(const QStringList &symbols) const override;
    QNetworkRequest liveRequest(const QUrl &base, const QStringList &symbols,
                                const QString &key) const override;
    LiveAnswer readLive(int httpStatus, const QByteArray &body,
                        const QStringList &symbols) const override;

private:
    // A live price of a row of the answer for instruments of kind.
    static LiveQuote liveQuoteOf(int kind, const QJsonObject &row);
};

#endif // TIINGOPROVIDER_H

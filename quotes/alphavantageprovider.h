#ifndef ALPHAVANTAGEPROVIDER_H
#define ALPHAVANTAGEPROVIDER_H

#include "quotes/quoteprovider.h"

class AlphaVantageProvider : public QuoteProvider
{
public:
    QString id() const override;
    QString name() const override;
    QUrl address() const override;
    QUrl keyPage() const override;
    RateLimit rateLimit() const override;
    RateLimit dailyLimit() const override;
    QString note() const override;
    bool serves(const Instrument &instrument) const override;
    QNetworkRequest request(const QUrl &base, const QuoteQuery &query, const QString &key,
                            const QDate &today) const override;
    QuoteAnswer read(const QuoteQuery &query, int httpStatus, const QByteArray &body) const override;
};

#endif // ALPHAVANTAGEPROVIDER_H

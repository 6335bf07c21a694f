#ifndef TIINGOPROVIDER_H
#define TIINGOPROVIDER_H

#include "quotes/quoteprovider.h"

class TiingoProvider : public QuoteProvider
{
public:
    QString id() const override;
    QString name() const override;
    QUrl address() const override;
    QUrl keyPage() const override;
    RateLimit rateLimit() const override;
    QNetworkRequest request(const QUrl &base, const QuoteQuery &query, const QString &key,
                            const QDate &today) const override;
    QuoteAnswer read(int httpStatus, const QByteArray &body) const override;
    bool hasLivePrices() const override;
    QNetworkRequest liveRequest(const QUrl &base, const QStringList &symbols,
                                const QString &key) const override;
    LiveAnswer readLive(int httpStatus, const QByteArray &body,
                        const QStringList &symbols) const override;
};

#endif // TIINGOPROVIDER_H

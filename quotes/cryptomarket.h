#ifndef CRYPTOMARKET_H
#define CRYPTOMARKET_H

#include "quotes/market.h"

// Crypto trades without pause: a session is a UTC day, every day of the
// week, and weeks start on Monday at 00:00 UTC.
class CryptoMarket : public Market
{
public:
    QString name() const override;
    QString sessionNote() const override;
    QTimeZone zone() const override;
    QDate today(const QDateTime &now) const override;
    bool isSession(const QDate &day) const override;
    QDateTime openingOf(const QDate &session) const override;
    QDateTime closeOf(const QDate &session) const override;
    QDateTime publicationOf(const QDate &session, const QString &providerId) const override;
};

#endif // CRYPTOMARKET_H

#ifndef CURRENCYMARKET_H
#define CURRENCYMARKET_H

#include "quotes/market.h"

// The currency day as currency platforms cut it: from 17:00 to 17:00 New
// York time, Sunday 17:00 to Friday 17:00. A session is named by the New
// York date it ends on, so Monday's starts on Sunday evening. Gold and
// silver keep the same day.
class CurrencyMarket : public Market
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

#endif // CURRENCYMARKET_H

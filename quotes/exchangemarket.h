#ifndef EXCHANGEMARKET_H
#define EXCHANGEMARKET_H

#include "quotes/exchangehours.h"
#include "quotes/market.h"

// A stock exchange's sessions: its trading days and regular hours, lunch
// breaks included, in its own zone.
class ExchangeMarket : public Market
{
public:
    // The one market of each exchange.
    static const ExchangeMarket &of(ExchangeHours::Exchange exchange);

    explicit ExchangeMarket(ExchangeHours::Exchange exchange);

    QString name() const override;
    QTimeZone zone() const override;
    QDate today(const QDateTime &now) const override;
    bool isSession(const QDate &day) const override;
    QDateTime openingOf(const QDate &session) const override;
    QDateTime closeOf(const QDate &session) const override;
    std::optional<std::pair<QDateTime, QDateTime>> lunchOf(const QDate &session) const override;
    QDateTime publicationOf(const QDate &session, const QString &providerId) const override;

private:
    // The session's hours; a day without one is taken as an ordinary
    // weekday's, which callers only ask of sessions.
    ExchangeHours::Day hoursOf(const QDate &session) const;

    ExchangeHours::Exchange exchange;
    // Made once: reading the zone's rules costs far more than any use of them.
    QTimeZone ownZone;
};

#endif // EXCHANGEMARKET_H

#include "quotes/exchangemarket.h"

#include <map>
#include <mutex>

namespace {

// How long after the close each provider's bar of a session is final.
// Tiingo documents 17:30 New York time for US stocks (with corrections until
// 20:00); Twelve Data and Alpha Vantage name no time, so their bars count
// as final four hours after the close, 20:00 in New York.
const int LateSecs = 4 * 3600;
const std::pair<const char *, int> Publications[] = {
    {"tiingo", 90 * 60},
    {"twelvedata", LateSecs},
    {"alphavantage", LateSecs},
};

}

const ExchangeMarket &ExchangeMarket::of(ExchangeHours::Exchange exchange)
{
    static std::map<ExchangeHours::Exchange, ExchangeMarket> markets;
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    return markets.try_emplace(exchange, exchange).first->second;
}

ExchangeMarket::ExchangeMarket(ExchangeHours::Exchange exchange)
    : exchange(exchange)
    , ownZone(ExchangeHours::zone(exchange))
{
}

QString ExchangeMarket::name() const
{
    return ExchangeHours::name(exchange);
}

QTimeZone ExchangeMarket::zone() const
{
    return ownZone;
}

QDate ExchangeMarket::today(const QDateTime &now) const
{
    return now.toTimeZone(ownZone).date();
}

bool ExchangeMarket::isSession(const QDate &day) const
{
    return ExchangeHours::day(exchange, day).has_value();
}

ExchangeHours::Day ExchangeMarket::hoursOf(const QDate &session) const
{
    const auto day = ExchangeHours::day(exchange, session);
    if (day)
        return *day;
    // The hours of the next ordinary weekday stand in.
    QDate other = session.addDays(1);
    while (!ExchangeHours::day(exchange, other) || ExchangeHours::day(exchange, other)->halfDay)
        other = other.addDays(1);
    return *ExchangeHours::day(exchange, other);
}

QDateTime ExchangeMarket::openingOf(const QDate &session) const
{
    return QDateTime(session, hoursOf(session).open, ownZone);
}

QDateTime ExchangeMarket::closeOf(const QDate &session) const
{
    return QDateTime(session, hoursOf(session).close, ownZone);
}

std::optional<std::pair<QDateTime, QDateTime>> ExchangeMarket::lunchOf(const QDate &session) const
{
    const ExchangeHours::Day hours = hoursOf(session);
    if (hours.lunchFrom.isNull())
        return std::nullopt;
    return std::make_pair(QDateTime(session, hours.lunchFrom, ownZone),
                          QDateTime(session, hours.lunchTo, ownZone));
}

QDateTime ExchangeMarket::publicationOf(const QDate &session, const QString &providerId) const
{
    int delay = LateSecs;
    for (const auto &[id, secs] : Publications) {
        if (providerId == QLatin1String(id))
            delay = secs;
    }
    return closeOf(session).addSecs(delay);
}

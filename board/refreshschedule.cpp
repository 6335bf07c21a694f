#include "board/refreshschedule.h"

#include "quotes/exchangecalendar.h"

RefreshSchedule::RefreshSchedule(const Clock &clock)
    : clock(clock ? clock : [] { return QDateTime::currentDateTimeUtc(); })
{
}

void RefreshSchedule::setProvider(const RateLimit &providerLimit, bool creditPerSymbol)
{
    limit = providerLimit;
    perSymbol = creditPerSymbol;
}

void RefreshSchedule::setSymbolCount(int count)
{
    symbols = count;
}

int RefreshSchedule::share() const
{
    return limit.requests - qMin(2 * symbols, limit.requests / 2);
}

int RefreshSchedule::batchSize() const
{
    return perSymbol ? qMax(1, qMin(symbols, share())) : symbols;
}

int RefreshSchedule::credits(int count) const
{
    return perSymbol ? count : 1;
}

QDateTime RefreshSchedule::allowedAt(int count) const
{
    const QDateTime now = clock();
    RateLimiter ledger({share(), limit.windowMs});
    for (qint64 at : spent)
        ledger.record(at);
    return now.addMSecs(ledger.delay(now.toMSecsSinceEpoch(), credits(count) - 1));
}

QDateTime RefreshSchedule::next() const
{
    if (symbols == 0)
        return {};
    const int batch = batchSize();
    const qint64 spacing = (qint64(limit.windowMs) * credits(batch) + share() - 1) / share();
    const QDateTime now = clock();
    QDateTime at = qMax(now, allowedAt(batch));
    // A price from before the opening is no price of this session.
    if (last.isValid() && inSession(last))
        at = qMax(at, last.addMSecs(spacing));
    return inSession(at) ? at : nextOpening(at);
}

void RefreshSchedule::record(int count)
{
    last = clock();
    const qint64 now = last.toMSecsSinceEpoch();
    // Twice a window back is more than the ledger ever counts.
    while (!spent.isEmpty() && spent.first() < now - 2 * qint64(limit.windowMs))
        spent.removeFirst();
    for (int i = 0; i < credits(count); ++i)
        spent.append(now);
}

bool RefreshSchedule::inSession(const QDateTime &at)
{
    const QDate day = ExchangeCalendar::today(at);
    return ExchangeCalendar::isSession(day) && at >= ExchangeCalendar::openingOf(day)
           && at < ExchangeCalendar::closeOf(day);
}

QDateTime RefreshSchedule::nextOpening(const QDateTime &after)
{
    const QDate day = ExchangeCalendar::today(after);
    const QDateTime opening = ExchangeCalendar::openingOf(day);
    if (ExchangeCalendar::isSession(day) && after < opening)
        return opening.toUTC();
    return ExchangeCalendar::openingOf(ExchangeCalendar::sessionAfter(day)).toUTC();
}

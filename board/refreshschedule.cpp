#include "board/refreshschedule.h"

#include "quotes/quotequery.h"

#include <QTimeZone>

namespace {

const QTime Opening(9, 30);

QDateTime inExchangeZone(const QDateTime &at)
{
    return at.toTimeZone(QuoteQuery::defaultExchangeZone());
}

bool isWeekday(const QDate &date)
{
    return date.dayOfWeek() <= 5;
}

}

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
    const QDateTime local = inExchangeZone(at);
    return isWeekday(local.date()) && local.time() >= Opening
           && local.time() < QuoteQuery::closingTime();
}

QDateTime RefreshSchedule::nextOpening(const QDateTime &after)
{
    const QDateTime local = inExchangeZone(after);
    QDate day = local.date();
    if (local.time() >= Opening)
        day = day.addDays(1);
    while (!isWeekday(day))
        day = day.addDays(1);
    return QDateTime(day, Opening, QuoteQuery::defaultExchangeZone()).toUTC();
}

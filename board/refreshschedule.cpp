#include "board/refreshschedule.h"

#include <algorithm>

RefreshSchedule::RefreshSchedule(const Clock &clock)
    : clock(clock ? clock : [] { return QDateTime::currentDateTimeUtc(); })
{
}

void RefreshSchedule::setProvider(const QList<RateLimit> &providerLimits, bool creditPerSymbol, int requests)
{
    limits = providerLimits;
    perSymbol = creditPerSymbol;
    perRefresh = qMax(1, requests);
}

void RefreshSchedule::setSymbolCount(int count)
{
    symbols = count;
}

void RefreshSchedule::setMarkets(const QList<const Market *> &symbolMarkets)
{
    markets = symbolMarkets;
}

int RefreshSchedule::share(const RateLimit &limit) const
{
    return limit.requests - qMin(qMax(2 * symbols, limit.requests / 4), limit.requests / 2);
}

qint64 RefreshSchedule::spacing(const RateLimit &limit, int credits) const
{
    const qint64 span = qMin(qint64(limit.windowMs), sessionMs());
    return (span * credits + share(limit) - 1) / share(limit);
}

qint64 RefreshSchedule::sessionMs() const
{
    const QDateTime now = clock();
    qint64 longest = 0;
    for (const Market *market : markets) {
        const QDate today = market->today(now);
        longest = qMax(longest, market->openingOf(today).msecsTo(market->closeOf(today)));
    }
    return longest;
}

int RefreshSchedule::batchSize() const
{
    if (!perSymbol)
        return symbols;
    int batch = symbols;
    for (const RateLimit &limit : limits)
        batch = qMin(batch, share(limit));
    return qMax(1, batch);
}

int RefreshSchedule::credits(int count) const
{
    return perSymbol ? count : perRefresh;
}

qint64 RefreshSchedule::setBack() const
{
    return last.isValid() ? qMax(qint64(0), clock().msecsTo(last)) : 0;
}

QDateTime RefreshSchedule::allowedAt(int count) const
{
    const QDateTime now = clock();
    const qint64 back = setBack();
    qint64 delay = 0;
    for (const RateLimit &limit : limits) {
        RateLimiter ledger({share(limit), limit.windowMs});
        for (qint64 at : spent)
            ledger.record(at - back);
        delay = qMax(delay, ledger.delay(now.toMSecsSinceEpoch(), credits(count) - 1));
    }
    return now.addMSecs(delay);
}

QDateTime RefreshSchedule::next() const
{
    if (symbols == 0 || limits.isEmpty())
        return {};
    const int batch = batchSize();
    qint64 wait = 0;
    for (const RateLimit &limit : limits)
        wait = qMax(wait, spacing(limit, credits(batch)));
    const QDateTime now = clock();
    QDateTime at = qMax(now, allowedAt(batch));
    // A price from before the opening is no price of this session.
    if (last.isValid() && inSession(last))
        at = qMax(at, last.addMSecs(wait - setBack()));
    return inSession(at) ? at : nextOpening(at);
}

void RefreshSchedule::record(int count)
{
    const qint64 back = setBack();
    for (qint64 &at : spent)
        at -= back;
    last = clock();
    const qint64 now = last.toMSecsSinceEpoch();
    qint64 longest = 0;
    for (const RateLimit &limit : limits)
        longest = qMax(longest, qint64(limit.windowMs));
    // Twice the longest window back is more than a ledger ever counts.
    while (!spent.isEmpty() && spent.first() < now - 2 * longest)
        spent.removeFirst();
    for (int i = 0; i < credits(count); ++i)
        spent.append(now);
}

bool RefreshSchedule::inSession(const QDateTime &at) const
{
    return std::any_of(markets.begin(), markets.end(),
                       [&at](const Market *market) { return market->stateAt(at) == Market::Open; });
}

QDateTime RefreshSchedule::nextOpening(const QDateTime &after) const
{
    QDateTime first;
    for (const Market *market : markets) {
        const QDateTime opening = market->nextOpening(after);
        if (first.isNull() || opening < first)
            first = opening;
    }
    return first;
}

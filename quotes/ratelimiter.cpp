#include "quotes/ratelimiter.h"

namespace {
// Requests reach the provider a little later than they leave, and not all
// equally late; the window is kept this much longer than published.
const qint64 Margin = 100;
}

RateLimiter::RateLimiter(const RateLimit &limit)
    : limit(limit)
{
}

qint64 RateLimiter::delay(qint64 nowMs, int ahead) const
{
    const qint64 window = limit.windowMs + Margin;
    QList<qint64> times = sent;
    qint64 at = qMax(nowMs, heldUntil);
    for (int i = 0; i <= ahead; ++i) {
        if (times.size() >= limit.requests)
            at = qMax(at, times.at(times.size() - limit.requests) + window);
        times.append(at);
    }
    return at - nowMs;
}

void RateLimiter::record(qint64 nowMs)
{
    const qint64 window = limit.windowMs + Margin;
    while (!sent.isEmpty() && sent.first() + window <= nowMs)
        sent.removeFirst();
    sent.append(nowMs);
}

void RateLimiter::holdUntil(qint64 untilMs)
{
    heldUntil = qMax(heldUntil, untilMs);
}

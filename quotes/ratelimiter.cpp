#include "ratelimiter.h"

namespace {
// Requests reach the provider a little later than they leave, and not all
// equally late; the window is kept this much longer than published.
const qint64 Margin = 100;
}

RateLimiter::RateLimiter(const RateLimit &limit)
    : limit(limit)
{
}

qint64 RateLimiter::delay(qint64 nowMs)
{
    const qint64 window = limit.windowMs + Margin;
    while (!sent.isEmpty() && sent.first() + window <= nowMs)
        sent.removeFirst();
    if (sent.size() < limit.requests)
        return 0;
    return sent.first() + window - nowMs;
}

void RateLimiter::record(qint64 nowMs)
{
    sent.append(nowMs);
}

#ifndef RATELIMITER_H
#define RATELIMITER_H

#include <QList>

// How many requests a provider's free tier takes in a window of time.
struct RateLimit
{
    int requests = 1;
    int windowMs = 1000;
};

// Keeps requests to a provider within its published rate: never more than
// the limit's count inside any window of its length.
class RateLimiter
{
public:
    explicit RateLimiter(const RateLimit &limit = RateLimit());

    // Milliseconds until a request may go when ahead others go before it;
    // 0 when it may go at nowMs.
    qint64 delay(qint64 nowMs, int ahead = 0) const;
    void record(qint64 nowMs);
    // The provider asked for no request before untilMs (Retry-After).
    void holdUntil(qint64 untilMs);

private:
    RateLimit limit;
    QList<qint64> sent;
    qint64 heldUntil = 0;
};

#endif // RATELIMITER_H

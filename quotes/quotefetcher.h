#ifndef QUOTEFETCHER_H
#define QUOTEFETCHER_H

#include "quotes/quoteprovider.h"
#include "quotes/ratelimiter.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

#include <QNetworkReply>

class QNetworkAccessManager;

// One request for a provider's bars.
struct QuoteJob
{
    std::shared_ptr<const QuoteProvider> provider;
    QString key;
    QUrl base;
    QuoteQuery query;
    QDate today;
    RateLimit limit;
    // When the one waiting for the answer stops waiting; nobody waits for a
    // warm-up's. A request that the rate limit would hold past it fails at
    // once, and goes before the requests nobody waits for.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
};

// One request for several symbols' live prices.
struct LiveJob
{
    std::shared_ptr<const QuoteProvider> provider;
    QString key;
    QUrl base;
    // In QuoteQuery's normalised form.
    QStringList symbols;
    RateLimit limit;
};

// Asks the providers, on a thread of its own so that the GUI thread can
// wait for an answer with a time limit. Requests to one provider queue up
// behind its rate limit, and behind the time its "too many requests"
// answer's Retry-After names; a request for what is already asked for
// joins it.
class QuoteFetcher : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const QuoteAnswer &)>;
    using LiveDone = std::function<void(const LiveAnswer &)>;

    // An upstream request gives up after this long.
    static const int TimeLimitMs = ProviderTimeLimitMs;
    // No provider's daily bars come near this: a longer answer is dropped
    // while it arrives, before it can hold the thread or the memory.
    static const qint64 MaxAnswerBytes = 2 * 1024 * 1024;
    // No provider's limit lasts longer than its daily one: a Retry-After
    // beyond a day is taken as a day.
    static const qint64 MaxHoldMs = 24 * 3600 * 1000;

    explicit QuoteFetcher(QObject *parent = nullptr);

    // Errors below the HTTP layer: nothing came back from the server.
    static bool unreachable(QNetworkReply::NetworkError error);

    // Call on the fetcher's thread; done runs there too.
    void fetch(const QuoteJob &job, const Done &done);
    // The same for live prices, which spend the provider's rate limit with
    // its bars: a request that the limit holds back goes once it allows.
    void fetchLive(const LiveJob &job, const LiveDone &done);

private:
    struct Waiter
    {
        Done done;
        QDeadlineTimer deadline;
    };
    struct Waiting
    {
        QuoteJob job;
        QList<Waiter> waiters;
    };
    struct LiveWaiting
    {
        LiveJob job;
        QList<LiveDone> waiters;
    };

    // Puts a request someone waits for ahead of those nobody waits for.
    void place(const QString &provider, const QString &id);
    void pump(const QString &provider);
    // Fails the waiters that the rate limit would keep past their deadline;
    // a request stays queued while anyone else still wants its answer.
    void dropLate(const QString &provider);
    void send(const QString &id);
    void finish(const QString &id, QNetworkReply *reply);
    void sendLive(const QString &id);
    void finishLive(const QString &id, QNetworkReply *reply);
    // Holds the provider's requests for as long as the reply's Retry-After
    // says, if it is a "too many requests" or "unavailable" answer.
    void honourRetryAfter(const QString &provider, QNetworkReply *reply);
    // The request sent, given up after TimeLimitMs or beyond MaxAnswerBytes.
    QNetworkReply *get(QNetworkRequest request);
    // Why the reply has no answer to read, or None.
    static QuoteFailure transportFailure(QNetworkReply *reply);
    // The provider's limiter, made at its first request.
    RateLimiter &limiterOf(const QString &provider, const RateLimit &limit);

    QNetworkAccessManager *network = nullptr;
    QHash<QString, Waiting> waiting;
    QHash<QString, LiveWaiting> liveWaiting;
    QHash<QString, QStringList> queues;
    QHash<QString, RateLimiter> limiters;
    QHash<QString, bool> pumpScheduled;
    QElapsedTimer clock;
};

#endif // QUOTEFETCHER_H

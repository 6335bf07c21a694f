#ifndef QUOTEFETCHER_H
#define QUOTEFETCHER_H

#include "quotes/quoteprovider.h"
#include "quotes/ratelimiter.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

#include <QNetworkReply>

class QNetworkAccessManager;

// One request for a provider's bars.
struct QuoteJob
{
    QString provider;
    QString key;
    QUrl base;
    QuoteQuery query;
    QDate today;
    RateLimit limit;
    // Someone waits for the answer, at most TimeLimitMs: when the rate
    // limit keeps the request from going out by then, it fails at once.
    bool urgent = false;
};

// Asks the providers, on a thread of its own so that the GUI thread can
// wait for an answer with a time limit. Requests to one provider queue up
// behind its rate limit; a request for what is already asked for joins it.
class QuoteFetcher : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const QuoteAnswer &)>;

    // An upstream request gives up after this long.
    static const int TimeLimitMs = ProviderTimeLimitMs;

    explicit QuoteFetcher(QObject *parent = nullptr);

    // Errors below the HTTP layer: nothing came back from the server.
    static bool unreachable(QNetworkReply::NetworkError error);

    // Call on the fetcher's thread; done runs there too.
    void fetch(const QuoteJob &job, const Done &done);

private:
    struct Waiting
    {
        QuoteJob job;
        QList<Done> done;
    };

    void pump(const QString &provider);
    // Fails the urgent requests that the rate limit would hold too long.
    void dropLate(const QString &provider);
    void send(const QString &id);
    void finish(const QString &id, QNetworkReply *reply, bool timedOut);

    QNetworkAccessManager *network = nullptr;
    QHash<QString, Waiting> waiting;
    QHash<QString, QStringList> queues;
    QHash<QString, RateLimiter> limiters;
    QHash<QString, bool> pumpScheduled;
    QElapsedTimer clock;
};

#endif // QUOTEFETCHER_H

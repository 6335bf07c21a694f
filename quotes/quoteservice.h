#ifndef QUOTESERVICE_H
#define QUOTESERVICE_H

#include "quotes/quotecache.h"
#include "quotes/quotefetcher.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QThread>

#include <functional>

// The quote source the user chose, shared by every page's gateway: answers
// from the cache or from the provider within the time limit, warms the
// cache up in the background, and says once per fetch why prices failed.
class QuoteService : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using Done = std::function<void(const QuoteAnswer &)>;
    using LiveDone = std::function<void(const LiveAnswer &)>;

    explicit QuoteService(QObject *parent = nullptr);
    ~QuoteService() override;

    // Reads the chosen provider from the settings, and its key.
    void load();
    // Uses a source the user has just chosen and stored.
    void use(const QString &providerId, const QString &key);
    QString providerId() const { return provider; }
    bool hasProvider() const;

    // Yesterday's bar for a page's request, with the failure if there is
    // none. Blocks the calling (GUI) thread at most for the time limit.
    QuoteAnswer answer(const QuoteQuery &query);
    // Fetches what the cache lacks, in the background.
    void warmUp(const QStringList &symbols);
    // The bar for a query without waiting for it: from the cache at once,
    // else done runs on this thread when the provider has answered.
    void fetch(const QuoteQuery &query, const Done &done);
    // Live prices of the running session for several symbols, in one
    // request within the provider's rate limit; done runs on this thread.
    // Fails at once where the source has none.
    void live(const QStringList &symbols, const LiveDone &done);
    // Asks a provider with a key not yet stored; done runs on this thread.
    void test(const QString &providerId, const QString &key, const QString &symbol,
              const Done &done);

    // Collects a failure; one message for all of them goes out once the
    // page's script has finished its fetch.
    void report(QuoteFailure failure, const QString &symbol);

    void setClock(const Clock &clock);

    // TALLOWICK_QUOTES_URL: scheme, host and port that replace the provider's.
    static QUrl addressOverride();

Q_SIGNALS:
    void fetchFailed(const QString &message);

private:
    // cached: an answer from the cache will do.
    void submit(const QuoteJob &job, const QDateTime &now, const Done &done, bool cached = true);
    QuoteJob makeJob(const QString &providerId, const QString &key, const QuoteQuery &query,
                     const QDateTime &now) const;
    void flushReports();
    // done, called from the fetcher's thread, runs on this one.
    Done onThisThread(const Done &done);
    // Why the query cannot be asked for at all, or None.
    QuoteFailure unaskable(const QuoteQuery &query) const;

    QThread worker;
    QuoteFetcher *fetcher = nullptr;
    QuoteCache cache;
    Clock clock;
    QString provider;
    QString key;
    QMap<QuoteFailure, QStringList> unreported;
};

#endif // QUOTESERVICE_H

#ifndef QUOTESERVICE_H
#define QUOTESERVICE_H

#include "quotes/quotecache.h"
#include "quotes/quotefetcher.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMap>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

// The quote source the user chose, shared by every page's gateway: answers
// from the cache or from the provider within the time limit, warms the
// cache up in the background, and says once per click why prices failed or
// which session they are when it is not yet the final one.
//
// A page's click asks for its prices one synchronous request after another
// and the event loop does not run in between: the requests that come before
// it runs again are one click, which together never waits longer than
// ClickBudgetMs.
class QuoteService : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using Done = std::function<void(const QuoteAnswer &)>;
    using LiveDone = std::function<void(const LiveAnswer &)>;
    using Symbols = std::function<QStringList()>;
    using OpenDone = std::function<void(const QString &)>;

    static const int ClickBudgetMs = 12000;
    // A provider that timed out or could not be reached is not asked again
    // for this long: the click's further rows fail at once with the reason.
    static const int FailureMemoryMs = 15000;

    explicit QuoteService(QObject *parent = nullptr);
    ~QuoteService() override;

    // Reads the chosen provider from the settings; its key is read from the
    // keyring only when first needed.
    void load();
    // Uses a source the user has just chosen and stored.
    void use(const QString &providerId, const QString &key);
    QString providerId() const;
    bool hasProvider() const { return source != nullptr; }
    // The chosen source itself, or none.
    std::shared_ptr<const QuoteProvider> provider() const { return source; }
    // A failure as a trader reads it, named after the chosen source.
    QString reason(QuoteFailure failure) const;
    // The same for the instrument: where the source has no prices of its
    // market, which sources have.
    QString reason(QuoteFailure failure, const Instrument &instrument) const;

    // Yesterday's bar for a page's request, with the failure if there is
    // none. Blocks the calling (GUI) thread at most for one request's time
    // limit and never past the click's budget. together names the symbols
    // the click will ask for next: when it is the click's first request,
    // they are fetched at once, alongside it, within the rate limit.
    QuoteAnswer answer(const QuoteQuery &query, const Symbols &together = Symbols());
    // Fetches what the cache lacks, in the background.
    void warmUp(const QStringList &symbols);
    // The bar for a query without waiting for it: from the cache at once,
    // else done runs on this thread when the provider has answered.
    void fetch(const QuoteQuery &query, const Done &done);
    // Live prices of the running session for several symbols, each in its
    // one form (Instrument::symbol()), in one request within the provider's
    // rate limit; done runs on this thread.
    // Fails at once where the source has none.
    void live(const QStringList &symbols, const LiveDone &done);
    // The open of the query's coming period once it has opened, waited for
    // as answer() waits: the running session's from the provider's live
    // prices in one request; an earlier first session's of a week or month
    // from the daily bars its bar was made of (no request while the cache
    // holds them).
    // Empty with nothing asked before it opens, and where the provider
    // gives none or fails.
    QString sessionOpen(const QuoteQuery &query);
    // The open of the query's coming week or month once its first session
    // has ended, from that session's daily bar, which came with the
    // period's own (no request while the cache holds them): done runs on
    // this thread with it, or with nothing where it is not to be had so.
    void firstSessionOpen(const QuoteQuery &query, const OpenDone &done);
    // Asks a provider with a key not yet stored; done runs on this thread.
    void test(const QString &providerId, const QString &key, const QString &symbol,
              const Done &done);

    // Collects a page's failed or provisional answer; one message for all of
    // them goes out once the page's script has finished its click.
    void report(const QuoteAnswer &answer, const QString &symbol);

    void setClock(const Clock &clock);

    // TALLOWICK_QUOTES_URL: scheme, host and port that replace the provider's.
    static QUrl addressOverride();

Q_SIGNALS:
    // Why prices failed; also names the sessions shown provisionally.
    void fetchFailed(const QString &message);
    // Which session the prices shown are and why it is not the last one
    // final, when nothing failed.
    void provisionalShown(const QString &message);

private:
    struct Click
    {
        bool open = false;
        bool batched = false;
        QDeadlineTimer deadline;
        QMap<QuoteFailure, QStringList> failures;
        QMap<QDate, QStringList> provisional;
    };

    // cached: an answer from the cache will do.
    void submit(const QuoteJob &job, const QDateTime &now, const Done &done, bool cached = true);
    QuoteJob makeJob(const std::shared_ptr<const QuoteProvider> &provider, const QString &key,
                     const QuoteQuery &query, const QDateTime &now) const;
    // The job's answer, waited for until its deadline.
    QuoteAnswer wait(const QuoteJob &job, const QDateTime &now);
    // The stored key, read when first needed; nothing while the keyring
    // holds it back.
    std::optional<QString> storedKey();
    // The stored key if the query can be asked for with it; else why not.
    std::optional<QString> keyFor(const QuoteQuery &query, QuoteFailure *failure);
    void joinClick();
    void endClick();
    QStringList failureLines() const;
    QStringList provisionalLines() const;

    QThread worker;
    QuoteFetcher *fetcher = nullptr;
    QuoteCache cache;
    Clock clock;
    std::shared_ptr<const QuoteProvider> source;
    std::optional<QString> key;
    Click click;
    // The provider's last time-out or unreachability, and until when it counts.
    QuoteFailure down = QuoteFailure::None;
    QDeadlineTimer downUntil;
};

#endif // QUOTESERVICE_H

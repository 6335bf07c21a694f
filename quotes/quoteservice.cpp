#include "quotes/quoteservice.h"

#include "core/config.h"
#include "quotes/apikeystore.h"
#include "quotes/exchangecalendar.h"
#include "quotes/periodaggregator.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>
#include <memory>


namespace {

// The GUI thread waits a little longer than the fetcher's own limit, so that
// the fetcher's verdict, not the wait's, normally decides.
const int WaitSlackMs = 250;

// The bar that answers the query. The provider's daily bars make the bars
// of every period, and all of them are kept in the cache for the session: a
// day, a week and a month of one symbol cost one request.
QuoteAnswer settle(const QuoteJob &job, const QDateTime &now, const QuoteAnswer &answer,
                   const QuoteCache &cache)
{
    if (answer.failure != QuoteFailure::None)
        return answer;
    const ExchangeCalendar calendar(job.provider);
    QuoteAnswer asked;
    for (const QuoteQuery::Period period : QuoteQuery::Periods) {
        const QuoteAnswer bar = PeriodAggregator(period, calendar).bar(answer.bars, now);
        if (bar.failure == QuoteFailure::None)
            cache.store(job.provider, QuoteQuery(job.query.symbol(), period), now, bar);
        if (period == job.query.period())
            asked = bar;
    }
    return asked;
}

// No stock's symbol lacks a letter or digit; asking for "" or ".." would
// only spend a request, or name another address.
bool isTicker(const QString &symbol)
{
    return std::any_of(symbol.begin(), symbol.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

struct Outcome
{
    QMutex mutex;
    QWaitCondition ready;
    bool done = false;
    QuoteAnswer answer;
};

}

QuoteService::QuoteService(QObject *parent)
    : QObject(parent)
    , fetcher(new QuoteFetcher)
    , clock([] { return QDateTime::currentDateTimeUtc(); })
    , provider(QLatin1String(Config::NoProvider))
{
    worker.setObjectName(QStringLiteral("quotes"));
    fetcher->moveToThread(&worker);
    connect(&worker, &QThread::finished, fetcher, &QObject::deleteLater);
}

QuoteService::~QuoteService()
{
    if (!worker.isRunning()) {
        delete fetcher;
        return;
    }
    worker.quit();
    worker.wait();
}

void QuoteService::load()
{
    provider = Config::get(Config::QuoteProvider).toString();
    key = hasProvider() ? ApiKeyStore().read() : QString();
}

void QuoteService::use(const QString &providerId, const QString &apiKey)
{
    provider = providerId;
    key = apiKey;
}

bool QuoteService::hasProvider() const
{
    return QuoteProvider::create(provider) != nullptr;
}

QUrl QuoteService::addressOverride()
{
    return QUrl(qEnvironmentVariable("TALLOWICK_QUOTES_URL"));
}

void QuoteService::setClock(const Clock &newClock)
{
    clock = newClock;
}

QuoteJob QuoteService::makeJob(const QString &providerId, const QString &apiKey,
                               const QuoteQuery &query, const QDateTime &now) const
{
    const auto chosen = QuoteProvider::create(providerId);
    return QuoteJob{providerId, apiKey, addressOverride(), query,
                    ExchangeCalendar::today(now), chosen->rateLimit()};
}

void QuoteService::submit(const QuoteJob &job, const QDateTime &now, const Done &done,
                          bool cached)
{
    // Started with the first request, so that a start without one costs no
    // thread.
    if (!worker.isRunning())
        worker.start();
    QuoteFetcher *target = fetcher;
    const QuoteCache store = cache;
    QMetaObject::invokeMethod(fetcher, [target, job, now, store, done, cached] {
        // An answer for the same symbol may have come in since the caller
        // looked: the fetcher forgets a request once it is answered.
        const std::optional<QuoteAnswer> known = cached ? store.find(job.provider, job.query, now)
                                                        : std::nullopt;
        if (known) {
            done(*known);
            return;
        }
        target->fetch(job, [job, now, store, done](const QuoteAnswer &answer) {
            done(settle(job, now, answer, store));
        });
    }, Qt::QueuedConnection);
}

QuoteAnswer QuoteService::answer(const QuoteQuery &query)
{
    if (!hasProvider())
        return QuoteAnswer::failed(QuoteFailure::NoSource);
    if (key.isEmpty())
        return QuoteAnswer::failed(QuoteFailure::NoKey);
    if (!isTicker(query.symbol()))
        return QuoteAnswer::failed(QuoteFailure::UnknownSymbol);
    const QDateTime now = clock();
    if (const std::optional<QuoteAnswer> known = cache.find(provider, query, now))
        return *known;

    // Shared with the fetcher's thread, which may answer after we gave up.
    const auto outcome = std::make_shared<Outcome>();
    QuoteJob job = makeJob(provider, key, query, now);
    job.urgent = true;
    submit(job, now, [outcome](const QuoteAnswer &answer) {
        QMutexLocker lock(&outcome->mutex);
        outcome->answer = answer;
        outcome->done = true;
        outcome->ready.wakeAll();
    });
    QMutexLocker lock(&outcome->mutex);
    QDeadlineTimer deadline(QuoteFetcher::TimeLimitMs + WaitSlackMs);
    while (!outcome->done && outcome->ready.wait(&outcome->mutex, deadline)) {
    }
    return outcome->done ? outcome->answer : QuoteAnswer::failed(QuoteFailure::TimedOut);
}

void QuoteService::warmUp(const QStringList &symbols)
{
    if (!hasProvider() || key.isEmpty())
        return;
    const QDateTime now = clock();
    for (const QString &symbol : symbols) {
        const QuoteQuery query(symbol);
        if (!isTicker(symbol) || cache.find(provider, query, now))
            continue;
        submit(makeJob(provider, key, query, now), now, [](const QuoteAnswer &) {});
    }
}

void QuoteService::test(const QString &providerId, const QString &apiKey, const QString &symbol,
                        const Done &done)
{
    const QDateTime now = clock();
    submit(makeJob(providerId, apiKey, QuoteQuery(symbol), now), now,
           [this, done](const QuoteAnswer &answer) {
               QMetaObject::invokeMethod(this, [done, answer] { done(answer); },
                                         Qt::QueuedConnection);
           },
           false);
}

void QuoteService::report(QuoteFailure failure, const QString &symbol)
{
    if (unreported.isEmpty())
        QTimer::singleShot(0, this, &QuoteService::flushReports);
    QStringList &symbols = unreported[failure];
    if (!symbol.isEmpty() && !symbols.contains(symbol))
        symbols.append(symbol);
}

void QuoteService::flushReports()
{
    const auto chosen = QuoteProvider::create(provider);
    QStringList lines;
    for (auto failure = unreported.cbegin(); failure != unreported.cend(); ++failure) {
        QString line = chosen && failure.key() != QuoteFailure::NoSource
                           ? chosen->name() + QLatin1String(": ") + describe(failure.key())
                           : describe(failure.key());
        if (!failure.value().isEmpty())
            line += QLatin1String(" (") + failure.value().join(QLatin1String(", ")) + QLatin1Char(')');
        lines.append(line);
    }
    unreported.clear();
    for (const QString &line : qAsConst(lines))
        qWarning().noquote() << "Prices not fetched:" << line;
    Q_EMIT fetchFailed(lines.join(QLatin1Char('\n')));
}

#include "quotes/quoteservice.h"

#include "core/config.h"
#include "quotes/apikeystore.h"
#include "quotes/market.h"
#include "quotes/periodaggregator.h"

#include <QDebug>
#include <QMutex>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>

namespace {

// The GUI thread waits a little longer than the fetcher's own limit, so that
// the fetcher's verdict, not the wait's, normally decides.
const int WaitSlackMs = 250;

// The bar that answers the query. The provider's daily bars make the bars
// of every period, and all of them are kept in the cache for the session
// with their history: a day, a week and a month of one symbol, and their
// records, cost one request.
QuoteAnswer settle(const QuoteJob &job, const QDateTime &now, const QuoteAnswer &answer,
                   const QuoteCache &cache)
{
    if (answer.failure != QuoteFailure::None)
        return answer;
    const Instrument &instrument = job.query.instrument();
    QuoteAnswer asked;
    for (const QuoteQuery::Period period : QuoteQuery::Periods) {
        const QuoteAnswer bar =
            PeriodAggregator(period, instrument.market(), job.provider->id()).bar(answer.bars, now);
        if (bar.failure == QuoteFailure::None)
            cache.store(job.provider->id(), QuoteQuery(instrument, period), now, bar);
        if (period == job.query.period())
            asked = bar;
    }
    if (!job.query.withHistory())
        asked.history.clear();
    return asked;
}

// Why nothing can be asked with this key, if nothing can.
QuoteFailure keyFailure(const std::optional<QString> &apiKey)
{
    if (!apiKey)
        return QuoteFailure::KeyringSilent;
    return apiKey->isEmpty() ? QuoteFailure::NoKey : QuoteFailure::None;
}

// Failures that are the provider's, not the symbol's: its other symbols
// would fare no better.
bool providerDown(QuoteFailure failure)
{
    return failure == QuoteFailure::TimedOut || failure == QuoteFailure::NoNetwork;
}

// A message's line, and the symbols it concerns.
QString naming(QString line, const QStringList &symbols)
{
    if (!symbols.isEmpty())
        line += QLatin1String(" (") + symbols.join(QLatin1String(", ")) + QLatin1Char(')');
    return line;
}

// done, called on the fetcher's thread, runs on context's.
template<typename Answer>
std::function<void(const Answer &)> onThreadOf(QObject *context,
                                               const std::function<void(const Answer &)> &done)
{
    return [context, done](const Answer &answer) {
        QMetaObject::invokeMethod(context, [done, answer] { done(answer); }, Qt::QueuedConnection);
    };
}

// An answer the GUI thread waits for, shared with the fetcher's thread,
// which may answer after it gave up.
template<typename Answer>
struct Outcome
{
    QMutex mutex;
    QWaitCondition ready;
    bool done = false;
    Answer answer;

    void set(const Answer &given)
    {
        QMutexLocker lock(&mutex);
        answer = given;
        done = true;
        ready.wakeAll();
    }

    bool waitUntil(const QDeadlineTimer &deadline)
    {
        QMutexLocker lock(&mutex);
        while (!done && ready.wait(&mutex, deadline)) {
        }
        return done;
    }
};

}

QuoteService::QuoteService(QObject *parent)
    : QObject(parent)
    , fetcher(new QuoteFetcher)
    , clock([] { return QDateTime::currentDateTimeUtc(); })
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
    source = QuoteProvider::create(Config::get(Config::QuoteProvider).toString());
    key.reset();
}

void QuoteService::use(const QString &providerId, const QString &apiKey)
{
    source = QuoteProvider::create(providerId);
    key = apiKey;
    down = QuoteFailure::None;
}

QString QuoteService::providerId() const
{
    return source ? source->id() : QLatin1String(Config::NoProvider);
}

QUrl QuoteService::addressOverride()
{
    return QUrl(qEnvironmentVariable("TALLOWICK_QUOTES_URL"));
}

void QuoteService::setClock(const Clock &newClock)
{
    clock = newClock;
}

std::optional<QString> QuoteService::storedKey()
{
    if (key)
        return key;
    bool late = false;
    const QString stored = ApiKeyStore().read(nullptr, &late);
    // A keyring that is late may still answer: it is asked again next time.
    if (!late)
        key = stored;
    else if (stored.isEmpty())
        return std::nullopt;
    return stored;
}

QuoteJob QuoteService::makeJob(const std::shared_ptr<const QuoteProvider> &provider,
                               const QString &apiKey, const QuoteQuery &query,
                               const QDateTime &now) const
{
    return QuoteJob{provider, apiKey, addressOverride(), query, query.instrument().market().today(now),
                    provider->rateLimit()};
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
        const std::optional<QuoteAnswer> known =
            cached ? store.find(job.provider->id(), job.query, now) : std::nullopt;
        if (known) {
            done(*known);
            return;
        }
        target->fetch(job, [job, now, store, done](const QuoteAnswer &answer) {
            done(settle(job, now, answer, store));
        });
    }, Qt::QueuedConnection);
}

std::optional<QString> QuoteService::keyFor(const QuoteQuery &query, QuoteFailure *failure)
{
    const std::optional<QString> apiKey = storedKey();
    *failure = keyFailure(apiKey);
    if (*failure == QuoteFailure::None && !query.instrument().isValid())
        *failure = QuoteFailure::UnknownSymbol;
    if (*failure == QuoteFailure::None && !source->serves(query.instrument()))
        *failure = QuoteFailure::NotServed;
    return apiKey;
}

QuoteAnswer QuoteService::answer(const QuoteQuery &query, const Symbols &together)
{
    if (!source)
        return QuoteAnswer::failed(QuoteFailure::NoSource);
    joinClick();
    const QDeadlineTimer deadline =
        std::min(QDeadlineTimer(QuoteFetcher::TimeLimitMs + WaitSlackMs), click.deadline);
    QuoteFailure unaskable = QuoteFailure::None;
    const std::optional<QString> apiKey = keyFor(query, &unaskable);
    if (unaskable != QuoteFailure::None)
        return QuoteAnswer::failed(unaskable);
    if (down != QuoteFailure::None && !downUntil.hasExpired())
        return QuoteAnswer::failed(down);
    if (together && !click.batched) {
        click.batched = true;
        warmUp(together());
    }
    const QDateTime now = clock();
    if (const std::optional<QuoteAnswer> known = cache.find(source->id(), query, now))
        return *known;

    QuoteJob job = makeJob(source, *apiKey, query, now);
    job.deadline = deadline;
    const QuoteAnswer answer = wait(job, now);
    if (providerDown(answer.failure)) {
        down = answer.failure;
        downUntil = QDeadlineTimer(FailureMemoryMs);
    }
    return answer;
}

QuoteAnswer QuoteService::wait(const QuoteJob &job, const QDateTime &now)
{
    const auto outcome = std::make_shared<Outcome<QuoteAnswer>>();
    submit(job, now, [outcome](const QuoteAnswer &answer) { outcome->set(answer); });
    return outcome->waitUntil(job.deadline) ? outcome->answer : QuoteAnswer::failed(QuoteFailure::TimedOut);
}

QString QuoteService::sessionOpen(const QuoteQuery &query)
{
    if (!source)
        return QString();
    const QDateTime now = clock();
    const PeriodAggregator aggregator(query.period(), query.instrument().market(), source->id());
    switch (aggregator.openSource(now)) {
    case PeriodAggregator::NotOpened:
        return QString();
    case PeriodAggregator::DailyBarOpen: {
        const QuoteAnswer daily = answer(QuoteQuery(query.instrument(), QuoteQuery::Daily, QuoteQuery::WithHistory));
        return daily.failure == QuoteFailure::None ? aggregator.comingOpen(daily.history, now) : QString();
    }
    case PeriodAggregator::LiveOpen:
        break;
    }
    const std::optional<QString> apiKey = storedKey();
    if (!source->hasLivePrices() || keyFailure(apiKey) != QuoteFailure::None)
        return QString();
    joinClick();
    const LiveJob job{source, *apiKey, addressOverride(), {query.symbol()}, source->rateLimit()};
    const auto outcome = std::make_shared<Outcome<LiveAnswer>>();
    QuoteFetcher *target = fetcher;
    QMetaObject::invokeMethod(fetcher, [target, job, outcome] {
        target->fetchLive(job, [outcome](const LiveAnswer &answer) { outcome->set(answer); });
    }, Qt::QueuedConnection);
    const QDeadlineTimer deadline =
        std::min(QDeadlineTimer(QuoteFetcher::TimeLimitMs + WaitSlackMs), click.deadline);
    return outcome->waitUntil(deadline) ? outcome->answer.quotes.value(query.symbol()).open : QString();
}

void QuoteService::firstSessionOpen(const QuoteQuery &query, const OpenDone &done)
{
    const QDateTime now = clock();
    const PeriodAggregator aggregator(query.period(), query.instrument().market(), providerId());
    if (aggregator.openSource(now) != PeriodAggregator::DailyBarOpen)
        return done(QString());
    fetch(QuoteQuery(query.instrument(), QuoteQuery::Daily, QuoteQuery::WithHistory),
          [aggregator, now, done](const QuoteAnswer &daily) {
              done(daily.failure == QuoteFailure::None ? aggregator.comingOpen(daily.history, now) : QString());
          });
}

void QuoteService::warmUp(const QStringList &symbols)
{
    if (!source)
        return;
    const std::optional<QString> apiKey = storedKey();
    if (keyFailure(apiKey) != QuoteFailure::None)
        return;
    const QDateTime now = clock();
    for (const QString &symbol : symbols) {
        const QuoteQuery query(symbol);
        if (!query.instrument().isValid() || !source->serves(query.instrument()) || cache.find(source->id(), query, now))
            continue;
        submit(makeJob(source, *apiKey, query, now), now, [](const QuoteAnswer &) {});
    }
}

void QuoteService::test(const QString &providerId, const QString &apiKey, const QString &symbol,
                        const Done &done)
{
    const std::shared_ptr<const QuoteProvider> chosen = QuoteProvider::create(providerId);
    const QDateTime now = clock();
    submit(makeJob(chosen, apiKey, QuoteQuery(symbol), now), now, onThreadOf(this, done), false);
}

void QuoteService::fetch(const QuoteQuery &query, const Done &done)
{
    if (!source)
        return done(QuoteAnswer::failed(QuoteFailure::NoSource));
    QuoteFailure unaskable = QuoteFailure::None;
    const std::optional<QString> apiKey = keyFor(query, &unaskable);
    if (unaskable != QuoteFailure::None)
        return done(QuoteAnswer::failed(unaskable));
    const QDateTime now = clock();
    if (const std::optional<QuoteAnswer> known = cache.find(source->id(), query, now))
        return done(*known);
    submit(makeJob(source, *apiKey, query, now), now, onThreadOf(this, done));
}

void QuoteService::live(const QStringList &symbols, const LiveDone &done)
{
    if (!source || !source->hasLivePrices())
        return done(LiveAnswer::failed(QuoteFailure::NoSource));
    const std::optional<QString> apiKey = storedKey();
    if (const QuoteFailure failure = keyFailure(apiKey); failure != QuoteFailure::None)
        return done(LiveAnswer::failed(failure));
    // A provider may need a request of its own for each kind of market; the
    // answers are given as one, the first failure with them.
    const QList<QStringList> batches = source->liveBatches(symbols);
    if (batches.isEmpty())
        return done(LiveAnswer());
    const auto merged = std::make_shared<std::pair<int, LiveAnswer>>(int(batches.size()), LiveAnswer());
    const LiveDone answered = onThreadOf<LiveAnswer>(this, [merged, done](const LiveAnswer &answer) {
        LiveAnswer &all = merged->second;
        for (auto quote = answer.quotes.cbegin(); quote != answer.quotes.cend(); ++quote)
            all.quotes.insert(quote.key(), quote.value());
        if (all.failure == QuoteFailure::None)
            all.failure = answer.failure;
        if (--merged->first == 0)
            done(all);
    });
    QuoteFetcher *target = fetcher;
    for (const QStringList &batch : batches) {
        const LiveJob job{source, *apiKey, addressOverride(), batch, source->rateLimit()};
        QMetaObject::invokeMethod(fetcher, [target, job, answered] { target->fetchLive(job, answered); },
                                  Qt::QueuedConnection);
    }
}

void QuoteService::joinClick()
{
    if (click.open)
        return;
    click.open = true;
    click.deadline = QDeadlineTimer(ClickBudgetMs);
    QTimer::singleShot(0, this, &QuoteService::endClick);
}

void QuoteService::report(const QuoteAnswer &answer, const QString &symbol)
{
    QStringList *symbols = nullptr;
    if (answer.failure != QuoteFailure::None)
        symbols = &click.failures[answer.failure];
    else if (answer.provisional && !answer.bars.isEmpty())
        symbols = &click.provisional[answer.bars.first().date];
    else
        return;
    if (!symbol.isEmpty() && !symbols->contains(symbol))
        symbols->append(symbol);
    joinClick();
}

QString QuoteService::reason(QuoteFailure failure) const
{
    return source && failure != QuoteFailure::NoSource
               ? source->name() + QLatin1String(": ") + describe(failure)
               : describe(failure);
}

QString QuoteService::reason(QuoteFailure failure, const Instrument &instrument) const
{
    if (failure == QuoteFailure::NotServed && source)
        return source->unservedText(instrument);
    return reason(failure);
}

// A market the source does not serve is named with the sources that do,
// one line for each market.
QStringList QuoteService::failureLines() const
{
    QStringList lines;
    for (auto failure = click.failures.cbegin(); failure != click.failures.cend(); ++failure) {
        if (failure.key() != QuoteFailure::NotServed) {
            lines.append(naming(reason(failure.key()), failure.value()));
            continue;
        }
        QMap<QString, QStringList> byText;
        for (const QString &symbol : failure.value())
            byText[reason(failure.key(), Instrument::fromTyped(symbol))].append(symbol);
        for (auto text = byText.cbegin(); text != byText.cend(); ++text)
            lines.append(naming(text.key(), text.value()));
    }
    return lines;
}

QStringList QuoteService::provisionalLines() const
{
    QStringList lines;
    for (auto session = click.provisional.cbegin(); session != click.provisional.cend(); ++session) {
        const QString line = tr("%1: prices of %2 shown, as the last session's final prices "
                                "are not published yet")
                                 .arg(source ? source->name() : QString(),
                                      session.key().toString(Qt::ISODate));
        lines.append(naming(line, session.value()));
    }
    return lines;
}

void QuoteService::endClick()
{
    const QStringList failed = failureLines();
    const QStringList provisional = provisionalLines();
    click = Click();
    for (const QString &line : failed)
        qWarning().noquote() << "Prices not fetched:" << line;
    if (!failed.isEmpty())
        Q_EMIT fetchFailed((failed + provisional).join(QLatin1Char('\n')));
    else if (!provisional.isEmpty())
        Q_EMIT provisionalShown(provisional.join(QLatin1Char('\n')));
}

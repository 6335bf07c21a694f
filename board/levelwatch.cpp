#include "board/levelwatch.h"

#include "board/pivotscript.h"
#include "common/storedtable.h"
#include "core/config.h"
#include "core/freeheap.h"
#include "quotes/periodaggregator.h"
#include "quotes/quoteprovider.h"
#include "quotes/quoteservice.h"

#include <QDebug>

namespace {

const char PeriodKeys[] = "dwm";

// How long ago, roughly, as a person says it.
QString age(qint64 seconds)
{
    if (seconds < 90)
        return LevelWatch::tr("just now");
    if (seconds < 90 * 60)
        return LevelWatch::tr("%n min ago", nullptr, int((seconds + 30) / 60));
    return LevelWatch::tr("%n h ago", nullptr, int((seconds + 1800) / 3600));
}

}

LevelWatch::LevelWatch(QuoteService *quotes, const Clock &clock, QObject *parent)
    : QObject(parent)
    , quotes(quotes)
    , clock(clock ? clock : [] { return QDateTime::currentDateTimeUtc(); })
    , schedule(this->clock)
    , timer(this)
    , chosenMethod(Config::get(Config::BoardMethod).toString())
    , watchOn(Config::get(Config::BoardWatch).toBool())
    , soundOn(Config::get(Config::BoardSound).toBool())
{
    const int period = QByteArray(PeriodKeys).indexOf(Config::get(Config::BoardPeriod).toString().toLatin1());
    chosenPeriod = period >= 0 && period < QuoteQuery::Periods.size() ? QuoteQuery::Periods.at(period)
                                                                      : QuoteQuery::Daily;
    timer.setSingleShot(true);
    // A coarse timer may fire a little early, and would then only be armed again.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &LevelWatch::timeUp);
    connect(&rows, &LevelBoardModel::alertsSwitched, this, &LevelWatch::alertsSwitched);
    if (watchOn)
        activate();
}

LevelWatch::~LevelWatch() = default;

QString LevelWatch::periodKey(QuoteQuery::Period period)
{
    return QString(QLatin1Char(PeriodKeys[QuoteQuery::Periods.indexOf(period)]));
}

const PivotScript &LevelWatch::script() const
{
    if (!pivots)
        pivots = std::make_unique<PivotScript>();
    return *pivots;
}

QList<QPair<QString, QString>> LevelWatch::methods() const
{
    return script().methods();
}

void LevelWatch::setMethod(const QString &method)
{
    if (method == chosenMethod)
        return;
    chosenMethod = method;
    Config::set(Config::BoardMethod, method);
    recomputeLevels();
}

void LevelWatch::setPeriod(QuoteQuery::Period period)
{
    if (period == chosenPeriod)
        return;
    chosenPeriod = period;
    Config::set(Config::BoardPeriod, periodKey(period));
    if (started)
        fetchAllLevels();
}

void LevelWatch::setWatching(bool on)
{
    watchOn = on;
    Config::set(Config::BoardWatch, on);
    activate();
}

void LevelWatch::setAlertSound(bool on)
{
    soundOn = on;
    Config::set(Config::BoardSound, on);
}

void LevelWatch::setShown(bool isShown)
{
    shown = isShown;
    activate();
}

// The first time it is needed the board reads the table and fetches the
// levels; after that it only keeps the schedule going, or stops it.
void LevelWatch::activate()
{
    if (active() && !started) {
        started = true;
        reloadSymbols();
        sessions = todays();
    }
    reschedule();
}

void LevelWatch::reloadSymbols()
{
    const QList<Instrument> before = rows.instruments();
    QList<Instrument> instruments;
    QList<const Market *> markets;
    for (const QString &typed : StoredTable::symbols()) {
        instruments.append(Instrument::fromTyped(typed));
        if (!markets.contains(&instruments.last().market()))
            markets.append(&instruments.last().market());
    }
    rows.setInstruments(instruments, Config::get(Config::BoardAlertsOff).toStringList());
    schedule.setSymbolCount(rows.rowCount());
    schedule.setMarkets(markets);
    cursor = 0;
    for (const Instrument &instrument : instruments) {
        if (!before.contains(instrument))
            fetchLevels(instrument);
    }
    reschedule();
}

void LevelWatch::fetchAllLevels()
{
    for (const Instrument &instrument : rows.instruments())
        fetchLevels(instrument);
}

// The levels and their record come from the chosen period's bar and its
// history; the change from the last session's close. One request to the
// provider answers both, and brings a week's or month's first session's bar
// too.
void LevelWatch::fetchLevels(const Instrument &instrument)
{
    const QuoteQuery::Period period = chosenPeriod;
    const QString symbol = instrument.symbol();
    const QuoteQuery query(instrument, period, QuoteQuery::WithHistory);
    quotes->fetch(query, [this, query, symbol, period](const QuoteAnswer &answer) {
        const int index = rows.rowOf(symbol);
        if (index < 0 || period != chosenPeriod)
            return;
        if (answer.failure == QuoteFailure::NotServed) {
            rows.setProblem(index, answer.failure);
            Q_EMIT changed();
            return;
        }
        if (answer.failure != QuoteFailure::None) {
            rows.setProblem(index, answer.failure);
            failed(answer.failure);
            return;
        }
        const PriceBar bar = answer.bars.first();
        const QList<PriceBar> history = answer.history;
        quotes->fetch(QuoteQuery(query.instrument()), [this, query, symbol, bar, history](const QuoteAnswer &day) {
            const double close = day.failure == QuoteFailure::None ? day.bars.first().close.toDouble() : qQNaN();
            quotes->firstSessionOpen(query, [this, symbol, bar, history, close](const QString &first) {
                const int index = rows.rowOf(symbol);
                if (index < 0)
                    return;
                firstOpens.insert(symbol, first);
                levelsAnew(index, bar, history, close);
                Q_EMIT changed();
            });
        });
    });
}

// A price that came before the levels sets their sides: the next one can
// cross them.
void LevelWatch::setLevels(int index, const PriceBar &bar, const QList<PriceBar> &history,
                           double previousClose)
{
    const Instrument instrument = rows.row(index).instrument;
    rows.setRecord(index, script().record(chosenMethod, history, QuoteQuery(instrument, chosenPeriod)));
    rows.setLevels(index, bar,
                   script().levels(chosenMethod, bar, instrument.decimals(), rows.row(index).sessionOpen),
                   previousClose);
    const BoardRow &row = rows.row(index);
    if (row.price.time.isValid())
        crossings.update(instrument.symbol(), instrument.market().today(row.price.time), row.levels, row.price);
}

// The open's class, as the levels, is the method's: the class of the levels
// before is not theirs, nor the open of another period's.
void LevelWatch::levelsAnew(int index, const PriceBar &bar, const QList<PriceBar> &history, double previousClose)
{
    rows.setOpen(index, QString(), LevelRecord::Unclassed);
    setLevels(index, bar, history, previousClose);
    showOpen(index);
}

void LevelWatch::recomputeLevels()
{
    for (int i = 0; i < rows.rowCount(); ++i)
        redrawLevels(i, true);
}

// The rows keep no bars: the quote service's cache answers at once, and
// without a request while the session's bars are fresh. Ten symbols' two
// years of bars held in the rows were still there when the next session's
// arrived, and the heap they came from grew to hold both.
void LevelWatch::redrawLevels(int index, bool anew)
{
    const BoardRow &row = rows.row(index);
    if (!row.bar)
        return;
    const QString symbol = row.instrument.symbol();
    const QuoteQuery::Period period = chosenPeriod;
    const double close = row.previousClose;
    quotes->fetch(QuoteQuery(row.instrument, period, QuoteQuery::WithHistory),
                  [this, symbol, period, close, anew](const QuoteAnswer &answer) {
        const int at = rows.rowOf(symbol);
        if (at < 0 || period != chosenPeriod || answer.failure != QuoteFailure::None)
            return;
        if (anew)
            levelsAnew(at, answer.bars.first(), answer.history, close);
        else
            setLevels(at, answer.bars.first(), answer.history, close);
        Q_EMIT changed();
    });
}

// Each market's session at now, by the market.
QHash<const Market *, QDate> LevelWatch::todays() const
{
    QHash<const Market *, QDate> days;
    const QDateTime now = clock();
    for (const Instrument &instrument : rows.instruments())
        days.insert(&instrument.market(), instrument.market().today(now));
    return days;
}

// A market's new session brings its symbols new levels, and none of their
// rows has crossed one yet; alerts of the markets still in their session
// stay.
void LevelWatch::startSessions(const QHash<const Market *, QDate> &now)
{
    for (int i = 0; i < rows.rowCount(); ++i) {
        const Instrument instrument = rows.row(i).instrument;
        const Market *market = &instrument.market();
        if (sessions.value(market) == now.value(market))
            continue;
        rows.unmark(i);
        liveOpens.remove(instrument.symbol());
        for (int a = alerts.size() - 1; a >= 0; --a) {
            if (alerts.at(a).symbol == instrument.symbol())
                alerts.removeAt(a);
        }
        fetchLevels(instrument);
    }
    sessions = now;
}

void LevelWatch::refreshNow()
{
    if (!started)
        activate();
    const QDateTime allowed = schedule.allowedAt(schedule.batchSize());
    if (allowed > clock()) {
        limitedUntil = allowed;
        Q_EMIT changed();
        return;
    }
    retryLevels();
    refresh();
}

void LevelWatch::retryLevels()
{
    for (int i = 0; i < rows.rowCount(); ++i) {
        const BoardRow &row = rows.row(i);
        if (!row.bar && row.problem != QuoteFailure::UnknownSymbol && row.problem != QuoteFailure::ShortHistory)
            fetchLevels(row.instrument);
    }
}

std::shared_ptr<const QuoteProvider> LevelWatch::liveSource() const
{
    auto source = quotes->provider();
    return source && source->hasLivePrices() ? source : nullptr;
}

// The symbols the next request names: those whose market trades (all of
// them while none does), all of them where the provider asks one request for
// any number, else the next ones in turn.
QStringList LevelWatch::nextBatch()
{
    QStringList symbols;
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (rows.row(i).state == Market::Open)
            symbols << rows.row(i).instrument.symbol();
    }
    if (symbols.isEmpty())
        symbols = rows.symbols();
    QStringList batch;
    for (int i = 0; i < qMin(schedule.batchSize(), symbols.size()); ++i)
        batch << symbols.at((cursor + i) % symbols.size());
    cursor = (cursor + batch.size()) % qMax(1, symbols.size());
    return batch;
}

void LevelWatch::refresh()
{
    showStates();
    const QHash<const Market *, QDate> now = todays();
    if (now != sessions)
        startSessions(now);
    limitedUntil = QDateTime();
    if (liveSource() && rows.rowCount() > 0) {
        const QStringList batch = nextBatch();
        schedule.record(batch.size());
        quotes->live(batch, [this, batch](const LiveAnswer &answer) { livePrices(batch, answer); });
    }
    reschedule();
}

void LevelWatch::livePrices(const QStringList &batch, const LiveAnswer &answer)
{
    // Of the requests for several kinds of market, one may fail and the
    // others still bring prices.
    if (answer.failure != QuoteFailure::None) {
        failed(answer.failure);
        if (answer.quotes.isEmpty())
            return;
    } else if (!failure.isEmpty()) {
        qWarning().noquote() << "Level board: prices again";
        failure.clear();
        retryLevels();
    }
    QList<Crossing> found;
    for (const QString &symbol : batch) {
        const auto quote = answer.quotes.constFind(symbol);
        unpriced.remove(symbol);
        if (quote == answer.quotes.cend()) {
            unpriced.insert(symbol);
            continue;
        }
        const QDateTime time = quote->time.isValid() ? quote->time : clock();
        if (!quote->open.isEmpty())
            liveOpens.insert(symbol, quote->open);
        showOpen(rows.rowOf(symbol));
        found += priced(symbol, {quote->price.toDouble(), quote->price, time});
    }
    if (!found.isEmpty())
        Q_EMIT alerted(found);
    Q_EMIT changed();
}

QString LevelWatch::comingOpen(const BoardRow &row) const
{
    const QString symbol = row.instrument.symbol();
    switch (PeriodAggregator(chosenPeriod, row.instrument.market(), QString()).openSource(clock())) {
    case PeriodAggregator::LiveOpen: return liveOpens.value(symbol);
    case PeriodAggregator::DailyBarOpen: return firstOpens.value(symbol);
    default: return QString();
    }
}

// The open counts while the market trades; Woodie's own levels are drawn
// from it.
void LevelWatch::showOpen(int index)
{
    if (index < 0)
        return;
    const BoardRow &row = rows.row(index);
    const QString open = row.state == Market::Closed || !row.bar ? QString() : comingOpen(row);
    if (open.isEmpty() || row.sessionOpen == open)
        return;
    rows.setOpen(index, open, script().openClass(chosenMethod, *row.bar, open));
    if (script().needsSessionOpen(chosenMethod))
        redrawLevels(index, false);
}

QList<Crossing> LevelWatch::priced(const QString &symbol, const LivePrice &price)
{
    const int index = rows.rowOf(symbol);
    if (index < 0)
        return {};
    rows.setPrice(index, price);
    const BoardRow &row = rows.row(index);
    QList<Crossing> found = crossings.update(symbol, row.instrument.market().today(price.time), row.levels, price);
    if (!row.alerts)
        return {};
    for (Crossing &crossing : found) {
        crossing.decimals = row.instrument.decimals();
        crossing.market = row.instrument.market().name();
    }
    for (const Crossing &crossing : found) {
        rows.mark(index);
        alerts.prepend(crossing);
        qWarning().noquote() << crossing.logLine();
    }
    return found;
}

// Said once in the log when it begins, as the status says it all along.
void LevelWatch::failed(QuoteFailure why)
{
    const QString reason = quotes->reason(why);
    if (reason != failure)
        qWarning().noquote() << "Level board:" << reason;
    const bool stopped = failure.isEmpty();
    failure = reason;
    if (stopped)
        Q_EMIT pricesStopped(reason);
    Q_EMIT changed();
}

// The timer waits on a clock that stops while the computer sleeps; the
// refresh is due by the wall clock, which does not.
void LevelWatch::timeUp()
{
    const QDateTime next = nextRefresh();
    if (next.isValid() && next <= clock())
        refresh();
    else
        reschedule();
}

void LevelWatch::reschedule()
{
    showStates();
    if (const auto source = liveSource())
        schedule.setProvider({source->rateLimit(), source->dailyLimit()}, source->chargesLivePerSymbol(),
                             int(source->liveBatches(rows.symbols()).size()));
    // The rows' markets are looked at again when one of them opens, pauses
    // or closes, whether or not a refresh is due then.
    QDateTime next = nextRefresh();
    if (active()) {
        const QDateTime now = clock();
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QDateTime change = rows.row(i).instrument.market().nextChange(now);
            if (next.isNull() || change < next)
                next = change;
        }
    }
    if (next.isNull()) {
        timer.stop();
    } else {
        timer.start(int(qBound(qint64(0), clock().msecsTo(next), qint64(LookAgainMs))));
    }
    Q_EMIT changed();
}

// Each row's market as it stands now; looked at whenever the watch looks at
// the clock. A market's close ends its burst of work: what the heaps keep
// free from it goes back to the system.
void LevelWatch::showStates()
{
    const QDateTime now = clock();
    bool closed = false;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const Market &market = rows.row(i).instrument.market();
        const Market::State state = market.stateAt(now);
        closed = closed || (state == Market::Closed && rows.row(i).state != Market::Closed);
        rows.setState(i, state, state == Market::Open ? QDateTime() : market.nextOpening(now));
    }
    if (closed)
        FreeHeap::release();
}

// Without live prices, only a new session's levels are fetched.
QDateTime LevelWatch::nextRefresh() const
{
    if (!active())
        return QDateTime();
    return liveSource() ? schedule.next() : schedule.nextOpening(clock());
}

QString LevelWatch::status() const
{
    QStringList parts;
    if (rows.rowCount() == 0)
        parts << tr("The table has no symbols: type them in under Tools, Calc Table");
    if (!quotes->hasProvider())
        parts << tr("No quote source: choose one under Tools, Quote Source…");
    else if (!liveSource())
        parts << tr("Live prices need Tiingo or Twelve Data");
    if (!failure.isEmpty())
        parts << failure;
    // Which sources have the markets the chosen one does not serve.
    QStringList others;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const BoardRow &row = rows.row(i);
        const QString text = row.problem == QuoteFailure::NotServed
                                 ? quotes->reason(row.problem, row.instrument)
                                 : QString();
        if (!text.isEmpty() && !others.contains(text))
            others << text;
    }
    parts += others;
    if (!unpriced.isEmpty()) {
        QStringList symbols = unpriced.values();
        symbols.sort();
        parts << tr("No live price for %1").arg(symbols.join(QStringLiteral(", ")));
    }
    if (limitedUntil.isValid())
        parts << tr("Limit reached: the next refresh can go at %1").arg(LevelBoardModel::clockTime(limitedUntil));
    const QDateTime now = clock();
    if (rows.rowCount() > 0 && !schedule.inSession(now))
        parts << tr("Market closed: the session opens %1").arg(LevelBoardModel::clockTime(schedule.nextOpening(now)));
    QDateTime newest;
    for (int i = 0; i < rows.rowCount(); ++i)
        newest = qMax(newest, rows.row(i).price.time);
    if (newest.isValid())
        parts << tr("Prices of %1, %2").arg(LevelBoardModel::clockTime(newest), age(newest.secsTo(now)));
    return parts.join(QStringLiteral(" · "));
}

void LevelWatch::alertsSwitched(const QString &symbol, bool on)
{
    QStringList off = Config::get(Config::BoardAlertsOff).toStringList();
    off.removeAll(symbol);
    if (!on)
        off.append(symbol);
    Config::set(Config::BoardAlertsOff, off);
}

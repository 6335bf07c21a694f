#include "providerstandin.h"

#include "httpstub.h"
#include "movingmarket.h"
#include "quotes/exchangehours.h"

#include <QDateTime>
#include <QLocale>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

const char ProviderStandIn::GoodKey[] = "good-key";

namespace {

struct Bar
{
    QDate date;
    double open, high, low, close;
    // The split that took effect that day, as Tiingo gives it.
    double split = 1;
};

// The last six weeks of every stock, oldest first; 16 February is a
// holiday, and 10 March opens far above the 9th's high. Decimals are given
// the way each provider writes them.
const Bar Recent[] = {
    {QDate(2026, 1, 29), 149.47, 151.17, 147.01, 147.38},
    {QDate(2026, 1, 30), 147.49, 147.82, 145.31, 146.68},
    {QDate(2026, 2, 2), 145.29, 145.65, 144.48, 144.89},
    {QDate(2026, 2, 3), 144.66, 147.1, 143.95, 146.62},
    {QDate(2026, 2, 4), 147.0, 151.22, 145.89, 149.69},
    {QDate(2026, 2, 5), 151.12, 153.29, 147.53, 148.4},
    {QDate(2026, 2, 6), 147.33, 148.24, 142.96, 145.04},
    {QDate(2026, 2, 9), 144.08, 146.24, 143.02, 144.57},
    {QDate(2026, 2, 10), 144.71, 145.05, 141.42, 142.09},
    {QDate(2026, 2, 11), 142.63, 143.55, 140.65, 142.2},
    {QDate(2026, 2, 12), 142.06, 144.09, 139.05, 140.86},
    {QDate(2026, 2, 13), 140.09, 141.95, 137.88, 140.54},
    {QDate(2026, 2, 17), 141.23, 143.68, 139.49, 139.96},
    {QDate(2026, 2, 18), 139.71, 141.8, 138.39, 141.25},
    {QDate(2026, 2, 19), 139.87, 142.84, 138.35, 140.88},
    {QDate(2026, 2, 20), 142.01, 143.81, 139.32, 140.89},
    {QDate(2026, 2, 23), 141.13, 143.26, 138.5, 140.87},
    {QDate(2026, 2, 24), 140.79, 142.11, 138.98, 141.77},
    {QDate(2026, 2, 25), 142.21, 147.26, 141.36, 145.17},
    {QDate(2026, 2, 26), 144.83, 146.09, 143.57, 145.84},
    {QDate(2026, 2, 27), 144.84, 145.18, 140.57, 142.54},
    {QDate(2026, 3, 2), 141.43, 142.53, 137.72, 139.92},
    {QDate(2026, 3, 3), 138.66, 140.12, 136.13, 138.36},
    {QDate(2026, 3, 4), 139.32, 142.34, 138.16, 141.5},
    {QDate(2026, 3, 5), 141.08, 145.79, 140.53, 143.39},
    {QDate(2026, 3, 6), 142.42, 143.16, 139.49, 140.81},
    {QDate(2026, 3, 9), 141.08, 141.29, 138.5, 139.66},
    {QDate(2026, 3, 10), 166.0, 168.4, 165.25, 167.95},
    {QDate(2026, 3, 11), 168.0, 170.25, 167.5, 169.9},
    {QDate(2026, 3, 12), 171.0, 172.75, 170.5, 172.1},
};

const QDate HistoryStart(2023, 10, 2);
// A two-for-one split: Tiingo's and Alpha Vantage's prices before it are
// as traded, twice the adjusted ones Twelve Data gives.
const QDate SplitDay(2025, 6, 2);

double cents(double price)
{
    return std::round(price * 100) / 100;
}

// Deterministic, and different for each stock: its letters are the seed,
// so BRK-A and BRK.A are one stock.
class Dice
{
public:
    explicit Dice(const QString &ticker)
    {
        for (const QChar c : ticker) {
            if (c.isLetterOrNumber())
                state = state * 131 + c.unicode();
        }
    }
    // Evenly between -1 and 1.
    double roll()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 11) / double(1ULL << 52) - 1;
    }

private:
    quint64 state = 88172645463325252ULL;
};

bool isSession(ExchangeHours::Exchange exchange, const QDate &day)
{
    return ExchangeHours::day(exchange, day).has_value();
}

// The sessions before the last six weeks, back to HistoryStart, made
// backwards from the first of them: quiet months and wild ones, overnight
// gaps of several percent now and then.
QList<Bar> earlier(const QString &seed, ExchangeHours::Exchange exchange, const QDate &first)
{
    Dice dice(seed);
    QList<Bar> bars;
    double nextOpen = Recent[0].open;
    double swing = 0.01;
    for (QDate day = first.addDays(-1); day >= HistoryStart; day = day.addDays(-1)) {
        if (!isSession(exchange, day))
            continue;
        if (bars.isEmpty() || day.month() != bars.first().date.month())
            swing = 0.004 + 0.02 * (dice.roll() + 1) / 2;
        const double gap = dice.roll() > 0.93 ? 0.05 * dice.roll() : 0.003 * dice.roll();
        const double close = cents(nextOpen / (1 + gap));
        const double open = cents(close / (1 + swing * dice.roll()));
        const double high = cents(std::max(open, close) * (1 + swing * (dice.roll() + 1) / 2));
        const double low = cents(std::min(open, close) * (1 - swing * (dice.roll() + 1) / 2));
        bars.prepend({day, open, high, low, close, day == SplitDay ? 2.0 : 1.0});
        nextOpen = open;
    }
    return bars;
}

// Every session of the stock, oldest first, split-adjusted: the last six
// weeks' prices on the exchange's last sessions up to 12 March 2026 (New
// York's are those of Recent), the stock's own before them. A stock of
// another exchange is seeded with the exchange's identifier too.
QList<Bar> history(const QString &ticker, ExchangeHours::Exchange exchange = ExchangeHours::NewYork)
{
    QList<Bar> recent;
    QDate day = std::end(Recent)[-1].date;
    for (auto bar = std::end(Recent); bar != std::begin(Recent); day = day.addDays(-1)) {
        if (!isSession(exchange, day))
            continue;
        --bar;
        recent.prepend(*bar);
        recent.first().date = day;
    }
    const QString seed = exchange == ExchangeHours::NewYork ? ticker : ticker + ExchangeHours::mic(exchange);
    return earlier(seed, exchange, recent.first().date) + recent;
}

// As traded: the prices before the split, undone.
Bar asTraded(Bar bar)
{
    const double factor = bar.date < SplitDay ? 2 : 1;
    bar.open *= factor;
    bar.high *= factor;
    bar.low *= factor;
    bar.close *= factor;
    return bar;
}

enum class Provider { Tiingo, TwelveData, AlphaVantage, None };

enum class Case { Bars, Unknown, Refused, Limit, Malformed, Error500, Stall, Huge };

QByteArray json(const QByteArray &body)
{
    return HttpStub::response(200, "application/json", body);
}

QByteArray huge()
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200000000\r\n\r\n["
           + QByteArray(3 * 1024 * 1024, ' ');
}

QByteArray fixed(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals);
}

// From startDate on; without it, Tiingo gives the last session only.
QByteArray tiingo(Case what, const QString &ticker, const QString &startDate = QString())
{
    switch (what) {
    case Case::Refused:
        return HttpStub::response(401, "application/json", R"({"detail":"Invalid token."})");
    case Case::Unknown:
        return HttpStub::response(404, "application/json",
                                  R"({"detail":"Error: Ticker ')" + ticker.toUtf8() + R"(' not found"})");
    case Case::Limit:
        return HttpStub::response(429, "application/json",
                                  R"({"detail":"Error: You have run over your hourly request allocation."})");
    default: break;
    }
    QList<Bar> bars = history(ticker);
    const QDate start = QDate::fromString(startDate, Qt::ISODate);
    if (!start.isValid())
        bars = bars.mid(bars.size() - 1);
    QByteArrayList rows;
    for (const Bar &adjusted : qAsConst(bars)) {
        if (adjusted.date < start)
            continue;
        const Bar bar = asTraded(adjusted);
        rows << R"({"date":")" + bar.date.toString(Qt::ISODate).toLatin1() + R"(T00:00:00.000Z","close":)"
                    + QByteArray::number(bar.close) + R"(,"high":)" + QByteArray::number(bar.high)
                    + R"(,"low":)" + QByteArray::number(bar.low) + R"(,"open":)"
                    + QByteArray::number(bar.open)
                    + R"(,"volume":3512000,"adjClose":1.0,"adjHigh":1.0,"adjLow":1.0,"adjOpen":1.0,)"
                      R"("adjVolume":3512000,"divCash":0.0,"splitFactor":)"
                    + QByteArray::number(bar.split, 'f', 1) + '}';
    }
    return json('[' + rows.join(',') + ']');
}

// Twelve Data's error object, or nothing where what is no error.
QByteArray twelveDataError(Case what, const QString &symbol)
{
    switch (what) {
    case Case::Refused:
        return R"({"code":401,"message":"**apikey** parameter is incorrect or not specified.","status":"error"})";
    case Case::Unknown:
        return R"({"code":400,"message":"**symbol** not found: )" + symbol.toUtf8()
               + R"(. Please specify it correctly according to API Documentation.","status":"error"})";
    case Case::Limit:
        return R"({"code":429,"message":"You have run out of API credits for the current minute.","status":"error"})";
    default: return QByteArray();
    }
}

// The newest outputSize sessions, newest first.
QByteArray twelveData(Case what, const QString &symbol, int outputSize = 0,
                      ExchangeHours::Exchange exchange = ExchangeHours::NewYork)
{
    const QByteArray error = twelveDataError(what, symbol);
    if (!error.isEmpty())
        return json(error);
    const QList<Bar> bars = history(symbol, exchange);
    QByteArrayList rows;
    for (int i = bars.size() - 1; i >= qMax(0, bars.size() - outputSize); --i) {
        const Bar &bar = bars.at(i);
        rows << R"({"datetime":")" + bar.date.toString(Qt::ISODate).toLatin1() + R"(","open":")" + fixed(bar.open, 5)
                    + R"(","high":")" + fixed(bar.high, 5) + R"(","low":")" + fixed(bar.low, 5)
                    + R"(","close":")" + fixed(bar.close, 5) + R"(","volume":"3512000"})";
    }
    return json(R"({"meta":{"symbol":")" + symbol.toUtf8() + R"(","interval":"1day","exchange_timezone":")"
                + ExchangeHours::zone(exchange).id() + R"(","mic_code":")" + ExchangeHours::mic(exchange).toUtf8()
                + R"(","type":"Common Stock"},"values":[)" + rows.join(',') + R"(],"status":"ok"})");
}

// The newest 100 sessions, or all of them for outputsize=full; as traded.
QByteArray alphaVantage(Case what, const QString &symbol, bool full = false,
                        ExchangeHours::Exchange exchange = ExchangeHours::NewYork)
{
    switch (what) {
    case Case::Refused:
        return json(R"({"Error Message":"the parameter apikey is invalid or missing. Please claim your free API key on (https://www.alphavantage.co/support/#api-key)."})");
    case Case::Unknown:
        return json(R"({"Error Message":"Invalid API call. Please retry or visit the documentation (https://www.alphavantage.co/documentation/) for TIME_SERIES_DAILY."})");
    case Case::Limit:
        return json(R"({"Information":"Thank you for using Alpha Vantage! Our standard API rate limit is 25 requests per day."})");
    default: break;
    }
    const QList<Bar> bars = history(symbol.section(QLatin1Char('.'), 0, 0), exchange);
    QByteArrayList days;
    for (int i = full ? 0 : qMax(0, bars.size() - 100); i < bars.size(); ++i) {
        const Bar bar = asTraded(bars.at(i));
        days << '"' + bar.date.toString(Qt::ISODate).toLatin1() + R"(":{"1. open":")" + fixed(bar.open, 4)
                    + R"(","2. high":")" + fixed(bar.high, 4) + R"(","3. low":")" + fixed(bar.low, 4)
                    + R"(","4. close":")" + fixed(bar.close, 4) + R"(","5. volume":"3512000"})";
    }
    return json(R"({"Meta Data":{"1. Information":"Daily Prices (open, high, low, close) and Volumes",)"
                R"("2. Symbol":")" + symbol.toUtf8()
                + R"(","3. Last Refreshed":"2026-03-12","4. Output Size":")" + (full ? "Full size" : "Compact")
                + R"(","5. Time Zone":"US/Eastern"},)"
                  R"x("Time Series (Daily)":{)x" + days.join(',') + "}}");
}

// The currency and crypto pairs it knows, each from its price on
// HistoryStart: currency pairs hour by hour through their week, from Sunday
// 17:00 to Friday 17:00 New York time, crypto pairs day by day, every day of
// the week; both up to the end of the session of 12 March 2026.
struct Pair
{
    const char *base, *quote;
    double start;
    bool crypto;
};

const Pair Pairs[] = {
    {"EUR", "USD", 1.085, false}, {"GBP", "USD", 1.27, false}, {"USD", "JPY", 149.2, false},
    {"XAU", "USD", 2915, false},  {"XAG", "USD", 32.4, false}, {"BTC", "USD", 68250, true},
    {"ETH", "USD", 3510, true},
};

const Pair *pairOf(const QString &base, const QString &quote)
{
    for (const Pair &pair : Pairs) {
        if (base.compare(QLatin1String(pair.base), Qt::CaseInsensitive) == 0
            && quote.compare(QLatin1String(pair.quote), Qt::CaseInsensitive) == 0)
            return &pair;
    }
    return nullptr;
}

// "EUR/USD", "eurusd", "BTC/USD" as the providers write them.
const Pair *pairNamed(const QString &name)
{
    const QString letters = QString(name).remove(QLatin1Char('/'));
    return letters.size() == 6 ? pairOf(letters.left(3), letters.mid(3)) : nullptr;
}

QString pairName(const Pair &pair, const char *separator = "/")
{
    return QLatin1String(pair.base) + QLatin1String(separator) + QLatin1String(pair.quote);
}

// Five decimals for currencies worth little, fewer for yen, silver and gold, two for coins.
int decimalsOf(const Pair &pair)
{
    return pair.start < 10 ? 5 : pair.start < 1000 ? 3 : 2;
}

struct PairBar
{
    QDateTime start; // an hour's, or a day's at 00:00 UTC
    double open, high, low, close;
};

// One step of a walk from price: moves of up to swing either way.
PairBar step(Dice &dice, const QDateTime &start, double price, double swing, int decimals)
{
    const auto round = [decimals](double value) {
        const double scale = std::pow(10.0, decimals);
        return std::round(value * scale) / scale;
    };
    const double open = round(price);
    const double close = round(open * (1 + swing * dice.roll()));
    const double high = round(std::max(open, close) * (1 + swing * (dice.roll() + 1) / 2));
    const double low = round(std::min(open, close) * (1 - swing * (dice.roll() + 1) / 2));
    return {start, open, high, low, close};
}

const QTimeZone &newYork()
{
    static const QTimeZone zone("America/New_York");
    return zone;
}

const QDateTime &pairsEnd()
{
    static const QDateTime end(QDate(2026, 3, 12), QTime(17, 0), newYork());
    return end;
}

// Whether an hour starting then is one of the currency week's: the day
// runs to 17:00 New York time, and Saturday's and Sunday's are no days.
bool inCurrencyWeek(const QDateTime &start)
{
    const QDateTime local = start.toTimeZone(newYork());
    const QDate day = local.time() < QTime(17, 0) ? local.date() : local.date().addDays(1);
    return day.dayOfWeek() < Qt::Saturday;
}

// Every hour of a currency pair or day of a crypto pair, oldest first.
QList<PairBar> barsOf(const Pair &pair)
{
    static QMutex made;
    static QHash<const Pair *, QList<PairBar>> known;
    QMutexLocker lock(&made);
    if (known.contains(&pair))
        return known.value(&pair);
    Dice dice(pairName(pair, ""));
    QList<PairBar> bars;
    double price = pair.start;
    const qint64 stepSecs = pair.crypto ? 24 * 3600 : 3600;
    const QDateTime end = pair.crypto ? QDateTime(pairsEnd().date().addDays(1), QTime(0, 0), Qt::UTC) : pairsEnd();
    for (QDateTime start(HistoryStart, QTime(0, 0), Qt::UTC); start.addSecs(stepSecs) <= end;
         start = start.addSecs(stepSecs)) {
        if (!pair.crypto && !inCurrencyWeek(start))
            continue;
        bars.append(step(dice, start, price, pair.crypto ? 0.02 : 0.0008, decimalsOf(pair)));
        price = bars.last().close;
    }
    known.insert(&pair, bars);
    return bars;
}

QByteArray priceOf(double value, const Pair &pair)
{
    return QByteArray::number(value, 'f', decimalsOf(pair));
}

// Tiingo's hours from startDate (a year back without it), or its crypto
// pair's days in its list.
QByteArray tiingoPair(const Pair &pair, QDate startDate)
{
    if (!startDate.isValid())
        startDate = pairsEnd().date().addYears(-1);
    QByteArrayList rows;
    const QList<PairBar> bars = barsOf(pair);
    for (const PairBar &bar : bars) {
        if (bar.start.date() < startDate)
            continue;
        rows << R"({"date":")" + bar.start.toString(Qt::ISODateWithMs).toLatin1() + R"(","ticker":")"
                    + pairName(pair, "").toLower().toLatin1() + R"(","open":)" + priceOf(bar.open, pair)
                    + R"(,"high":)" + priceOf(bar.high, pair) + R"(,"low":)" + priceOf(bar.low, pair)
                    + R"(,"close":)" + priceOf(bar.close, pair)
                    + (pair.crypto ? R"(,"volume":1250.5,"volumeNotional":85000000.0,"tradesDone":41000})" : "}");
    }
    if (!pair.crypto)
        return json('[' + rows.join(',') + ']');
    return json(R"([{"ticker":")" + pairName(pair, "").toLower().toLatin1() + R"(","baseCurrency":")"
                + QByteArray(pair.base).toLower() + R"(","quoteCurrency":")" + QByteArray(pair.quote).toLower()
                + R"(","priceData":[)" + rows.join(',') + "]}]");
}

// Twelve Data's newest outputSize hours (or days), newest first, in UTC.
QByteArray twelveDataPair(const Pair &pair, int outputSize)
{
    const QList<PairBar> bars = barsOf(pair);
    QByteArrayList rows;
    for (int i = bars.size() - 1; i >= qMax(0, bars.size() - outputSize); --i) {
        const PairBar &bar = bars.at(i);
        const QString when = bar.start.toString(pair.crypto ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        rows << R"({"datetime":")" + when.toLatin1() + R"(","open":")" + priceOf(bar.open, pair) + R"(","high":")"
                    + priceOf(bar.high, pair) + R"(","low":")" + priceOf(bar.low, pair) + R"(","close":")"
                    + priceOf(bar.close, pair) + R"("})";
    }
    return json(R"({"meta":{"symbol":")" + pairName(pair).toLatin1() + R"(","interval":")"
                + (pair.crypto ? "1day" : "1h") + R"(","exchange_timezone":"UTC","type":")"
                + (pair.crypto ? "Digital Currency" : "Physical Currency") + R"("},"values":[)" + rows.join(',')
                + R"(],"status":"ok"})");
}

// Alpha Vantage's newest hours, 100 or for outputsize=full 2,000, or all a
// crypto pair's days; keyed by their times in UTC.
QByteArray alphaVantagePair(const Pair &pair, bool full)
{
    const QList<PairBar> bars = barsOf(pair);
    QByteArrayList rows;
    const int first = pair.crypto ? 0 : qMax(0, bars.size() - (full ? 2000 : 100));
    for (int i = first; i < bars.size(); ++i) {
        const PairBar &bar = bars.at(i);
        const QString when = bar.start.toString(pair.crypto ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        rows << '"' + when.toLatin1() + R"(":{"1. open":")" + priceOf(bar.open, pair) + R"(","2. high":")"
                    + priceOf(bar.high, pair) + R"(","3. low":")" + priceOf(bar.low, pair) + R"(","4. close":")"
                    + priceOf(bar.close, pair) + (pair.crypto ? R"(","5. volume":"1250.5"})" : R"("})");
    }
    const QByteArray series = pair.crypto ? "Time Series (Digital Currency Daily)" : "Time Series FX (60min)";
    return json(R"({"Meta Data":{"2. From Symbol":")" + QByteArray(pair.base) + R"(","3. To Symbol":")"
                + QByteArray(pair.quote) + R"(","7. Time Zone":"UTC"},")" + series + R"(":{)" + rows.join(',') + "}}");
}

// The key in an Authorization header of the given scheme ("Token "); a key
// anywhere else is no key.
QString keyIn(const QByteArray &authorization, const QByteArray &scheme)
{
    return authorization.startsWith(scheme) ? QString::fromUtf8(authorization.mid(scheme.size()))
                                            : QString();
}

// Plain tickers, and class shares only in the provider's own notation; at
// other exchanges codes of letters and digits ("7203").
bool knownTicker(Provider provider, const QString &ticker, ExchangeHours::Exchange exchange)
{
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]{1,10}$"));
    if (exchange != ExchangeHours::NewYork)
        return code.match(ticker).hasMatch();
    static const QRegularExpression plain(QStringLiteral("^[A-Z]{1,5}$"));
    const QString classShare = provider == Provider::TwelveData ? QStringLiteral("BRK.A")
                                                                : QStringLiteral("BRK-A");
    return plain.match(ticker).hasMatch() || ticker == classShare;
}

Case caseFor(Provider provider, const QString &ticker, const QString &key, bool overLimit,
             ExchangeHours::Exchange exchange = ExchangeHours::NewYork)
{
    if (key != QLatin1String(ProviderStandIn::GoodKey))
        return Case::Refused;
    if (overLimit || ticker == QLatin1String("LIMIT"))
        return Case::Limit;
    if (ticker == QLatin1String("MALFORMED"))
        return Case::Malformed;
    if (ticker == QLatin1String("ERR500"))
        return Case::Error500;
    if (ticker == QLatin1String("STALL"))
        return Case::Stall;
    if (ticker == QLatin1String("HUGE"))
        return Case::Huge;
    if (ticker == QLatin1String("NOSUCH") || !knownTicker(provider, ticker, exchange))
        return Case::Unknown;
    return Case::Bars;
}


Case pairCase(const Pair *pair, const QString &key, bool overLimit)
{
    if (key != QLatin1String(ProviderStandIn::GoodKey))
        return Case::Refused;
    if (overLimit)
        return Case::Limit;
    return pair ? Case::Bars : Case::Unknown;
}

const ExchangeHours::Exchange Exchanges[] = {
    ExchangeHours::London,  ExchangeHours::Xetra,  ExchangeHours::Paris, ExchangeHours::Amsterdam,
    ExchangeHours::Zurich,  ExchangeHours::Toronto, ExchangeHours::Sydney, ExchangeHours::Tokyo,
    ExchangeHours::HongKong, ExchangeHours::Mumbai,
};

// The exchange Twelve Data's mic_code names (Tokyo's is the Japan Exchange
// Group's, XJPX); New York without one.
std::optional<ExchangeHours::Exchange> exchangeOfMic(const QString &mic)
{
    if (mic.isEmpty())
        return ExchangeHours::NewYork;
    for (const ExchangeHours::Exchange exchange : Exchanges) {
        if (mic == (exchange == ExchangeHours::Tokyo ? QStringLiteral("XJPX") : ExchangeHours::mic(exchange)))
            return exchange;
    }
    return std::nullopt;
}

// The exchange of Alpha Vantage's suffix ("TSCO.LON"): the five it has;
// New York for any other symbol.
ExchangeHours::Exchange exchangeOfSuffix(const QString &symbol)
{
    static const QHash<QString, ExchangeHours::Exchange> suffixes{
        {QStringLiteral("LON"), ExchangeHours::London}, {QStringLiteral("DEX"), ExchangeHours::Xetra},
        {QStringLiteral("PAR"), ExchangeHours::Paris},  {QStringLiteral("AMS"), ExchangeHours::Amsterdam},
        {QStringLiteral("TRT"), ExchangeHours::Toronto}};
    return suffixes.value(symbol.section(QLatin1Char('.'), 1), ExchangeHours::NewYork);
}

}

ProviderStandIn::ProviderStandIn(QObject *parent)
    : LoopbackServer(parent)
{
    clock.start();
}

ProviderStandIn::~ProviderStandIn()
{
    quit();
    wait();
}

QString ProviderStandIn::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void ProviderStandIn::setDelay(int ms)
{
    delayMs = ms;
}

void ProviderStandIn::setRateLimit(int requests, int windowMs)
{
    limitRequests = requests;
    limitWindowMs = windowMs;
}

QStringList ProviderStandIn::requests() const
{
    QMutexLocker lock(&mutex);
    return targets;
}

QList<qint64> ProviderStandIn::arrivals() const
{
    QMutexLocker lock(&mutex);
    return times;
}

void ProviderStandIn::clear()
{
    QMutexLocker lock(&mutex);
    targets.clear();
    times.clear();
}

// Requests are counted as they arrive; one over the limit gets the limit answer.
bool ProviderStandIn::overLimit(qint64 now)
{
    QMutexLocker lock(&mutex);
    times << now;
    if (limitRequests <= 0)
        return false;
    int inWindow = 0;
    for (qint64 time : qAsConst(times)) {
        if (time > now - limitWindowMs)
            ++inWindow;
    }
    return inWindow > limitRequests;
}

void ProviderStandIn::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray line = HttpStub::takeRequestLine(socket);
        if (line.isNull())
            return;
        const QByteArray target = HttpStub::target(line);
        const bool limited = overLimit(clock.elapsed());
        {
            QMutexLocker lock(&mutex);
            targets << QString::fromLatin1(target);
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray response =
            fault(target, now).value_or(answer(target, HttpStub::header(socket, "Authorization"), limited));
        Q_EMIT served(now, QString::fromLatin1(target), response.mid(9, 3).toInt());
        if (response.isEmpty())
            return;
        QTimer::singleShot(delayMs.load(), socket, [socket, response] {
            socket->write(response);
            socket->disconnectFromHost();
        });
    });
}

void ProviderStandIn::setMovingMarket(bool on)
{
    moving = on;
}

void ProviderStandIn::silence(int seconds)
{
    QMutexLocker lock(&mutex);
    silentUntil = QDateTime::currentDateTimeUtc().addSecs(seconds);
}

void ProviderStandIn::refuse(int seconds, bool asDate)
{
    QMutexLocker lock(&mutex);
    refusedUntil = QDateTime::currentDateTimeUtc().addSecs(seconds);
    retryAsDate = asDate;
}

// Requests to the stand-in itself are always answered.
std::optional<QByteArray> ProviderStandIn::fault(const QByteArray &target, const QDateTime &now) const
{
    if (target.startsWith("/standin/"))
        return std::nullopt;
    QMutexLocker lock(&mutex);
    if (now < silentUntil)
        return QByteArray();
    if (now >= refusedUntil)
        return std::nullopt;
    QByteArray response = tiingo(Case::Limit, QString());
    // Both forms name a whole second, the one the limit has lifted by.
    const qint64 wait = (now.msecsTo(refusedUntil) + 999) / 1000;
    const QDateTime lifted = refusedUntil.addMSecs((1000 - refusedUntil.time().msec()) % 1000);
    const QByteArray retry = retryAsDate ? QLocale::c()
                                               .toString(lifted, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                                               .toLatin1()
                                         : QByteArray::number(wait);
    response.insert(response.indexOf("\r\n") + 2, "Retry-After: " + retry + "\r\n");
    return response;
}

QByteArray ProviderStandIn::control(const QUrl &url, const QUrlQuery &query)
{
    const int seconds = query.queryItemValue(QStringLiteral("seconds")).toInt();
    if (url.path() == QLatin1String("/standin/silent"))
        silence(seconds);
    else if (url.path() == QLatin1String("/standin/refuse"))
        refuse(seconds);
    else if (url.path() == QLatin1String("/standin/clock"))
        return HttpStub::response(200, "text/plain",
                                  QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + '\n');
    else
        return HttpStub::response(404, "text/plain", "no such endpoint\n");
    return HttpStub::response(200, "text/plain", "ok\n");
}

void ProviderStandIn::setLivePrice(const QString &ticker, double price)
{
    QMutexLocker lock(&mutex);
    livePrices.insert(ticker, price);
}

double ProviderStandIn::livePrice(const QString &ticker, double last) const
{
    QMutexLocker lock(&mutex);
    return livePrices.value(ticker, last);
}

// Tiingo leaves out what it does not know; Twelve Data answers one symbol
// alone, several each under its own name, its /quote with the session's
// open (a stock's 172.4, a pair's its last bar's close). A failure of the
// whole request answers for all.
QByteArray ProviderStandIn::liveAnswer(Live form, const QStringList &tickers, const QString &key,
                                       bool limited, ExchangeHours::Exchange exchange) const
{
    const bool tiingo = form == Live::Iex;
    const Provider provider = tiingo ? Provider::Tiingo : Provider::TwelveData;
    if (moving && tiingo && !limited && key == QLatin1String(GoodKey))
        return MovingMarket::tiingoLive(tickers, QDateTime::currentDateTimeUtc());
    const QDateTime now = QDateTime(QDate(2026, 3, 13), QTime(14, 0), Qt::UTC).addMSecs(clock.elapsed());
    QByteArrayList rows;
    for (const QString &ticker : tickers) {
        const Pair *pair = tiingo ? nullptr : pairNamed(ticker);
        const Case what = pair || ticker.contains(QLatin1Char('/')) ? pairCase(pair, key, limited)
                                                                     : caseFor(provider, ticker, key, limited, exchange);
        if (what == Case::Refused || what == Case::Limit)
            return tiingo ? ::tiingo(what, ticker) : twelveData(what, ticker);
        if (what == Case::Stall)
            return QByteArray();
        if (what == Case::Unknown && tiingo)
            continue;
        const QByteArray price = pair ? priceOf(livePrice(pairName(*pair), barsOf(*pair).last().close), *pair)
                                      : fixed(livePrice(ticker, std::end(Recent)[-1].close), 5);
        const QByteArray open = pair ? priceOf(barsOf(*pair).last().close, *pair) : fixed(172.4, 5);
        QByteArray row = what == Case::Unknown ? twelveDataError(what, ticker)
                         : form == Live::Quote
                             ? R"({"symbol":")" + ticker.toUtf8() + R"(","datetime":")" + now.date().toString(Qt::ISODate).toLatin1()
                                   + R"(","open":")" + open + R"(","close":")" + price + R"(","last_quote_at":)"
                                   + QByteArray::number(now.toSecsSinceEpoch()) + '}'
                             : R"({"price":")" + price + R"("})";
        if (tiingo) {
            row = R"({"ticker":")" + ticker.toUtf8() + R"(","timestamp":")"
                  + now.toOffsetFromUtc(-4 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8()
                  + R"(123456-04:00","lastSaleTimestamp":null,"last":null,"tngoLast":)"
                  + QByteArray::number(livePrice(ticker, std::end(Recent)[-1].close), 'g', 12) + R"(,"prevClose":172.1,"open":172.4,"mid":null,"volume":null})";
        } else if (tickers.size() > 1) {
            row = '"' + ticker.toUtf8() + "\":" + row;
        }
        rows << row;
    }
    if (tiingo)
        return json('[' + rows.join(',') + ']');
    return json(tickers.size() > 1 ? '{' + rows.join(',') + '}' : rows.value(0));
}

// Tiingo's top of book of currency pairs, mid price between bid and ask;
// or its crypto pairs' day so far, from the last day's close. What it does
// not know it leaves out.
QByteArray ProviderStandIn::tiingoPairLive(bool crypto, const QStringList &tickers, const QString &key,
                                           bool limited) const
{
    const QDateTime now = QDateTime(QDate(2026, 3, 13), QTime(14, 0), Qt::UTC).addMSecs(clock.elapsed());
    QByteArrayList rows;
    for (const QString &ticker : tickers) {
        const Pair *pair = pairNamed(ticker);
        const Case what = pairCase(pair && pair->crypto == crypto ? pair : nullptr, key, limited);
        if (what == Case::Refused || what == Case::Limit)
            return tiingo(what, ticker);
        if (what == Case::Unknown)
            continue;
        const double price = livePrice(pairName(*pair), barsOf(*pair).last().close);
        const QByteArray name = ticker.toLower().toLatin1();
        if (!crypto) {
            rows << R"({"ticker":")" + name + R"(","quoteTimestamp":")"
                        + now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1()
                        + R"(000+00:00","bidPrice":)" + priceOf(price, *pair) + R"(,"bidSize":1000000.0,"askPrice":)"
                        + priceOf(price, *pair) + R"(,"askSize":1000000.0,"midPrice":)" + priceOf(price, *pair) + '}';
            continue;
        }
        const double open = barsOf(*pair).last().close;
        rows << R"({"ticker":")" + name + R"(","baseCurrency":")" + QByteArray(pair->base).toLower()
                    + R"(","quoteCurrency":")" + QByteArray(pair->quote).toLower() + R"(","priceData":[{"date":")"
                    + now.date().toString(Qt::ISODate).toLatin1() + R"(T00:00:00+00:00","open":)" + priceOf(open, *pair)
                    + R"(,"high":)" + priceOf(std::max(open, price), *pair) + R"(,"low":)"
                    + priceOf(std::min(open, price), *pair) + R"(,"close":)" + priceOf(price, *pair)
                    + R"(,"volume":310.5,"volumeNotional":21000000.0,"tradesDone":9000}]})";
    }
    return json('[' + rows.join(',') + ']');
}

// A currency or crypto pair's bars at any of the three, in its documented
// form; nothing where the request is for a stock.
std::optional<QByteArray> ProviderStandIn::pairAnswer(const QUrl &url, const QUrlQuery &query,
                                                      const QByteArray &authorization, bool limited) const
{
    static const QRegularExpression fxPath(QStringLiteral("^/tiingo/fx/([^/]+)/prices$"));
    const QString path = url.path();
    const QString tiingoKey = keyIn(authorization, "Token ");
    const QDate startDate = QDate::fromString(query.queryItemValue(QStringLiteral("startDate")), Qt::ISODate);
    const QStringList tickers = query.queryItemValue(QStringLiteral("tickers"), QUrl::FullyDecoded).split(QLatin1Char(','));
    if (path == QLatin1String("/tiingo/fx/top"))
        return tiingoPairLive(false, tickers, tiingoKey, limited);
    if (path == QLatin1String("/tiingo/crypto/prices") && !startDate.isValid())
        return tiingoPairLive(true, tickers, tiingoKey, limited);
    if (path == QLatin1String("/tiingo/crypto/prices") || fxPath.match(path).hasMatch()) {
        const bool crypto = !fxPath.match(path).hasMatch();
        const QString ticker = crypto ? tickers.value(0) : fxPath.match(path).captured(1);
        const Pair *pair = pairNamed(ticker);
        const Case what = pairCase(pair && pair->crypto == crypto ? pair : nullptr, tiingoKey, limited);
        if (what == Case::Unknown && crypto)
            return json("[]");
        if (what != Case::Bars)
            return tiingo(what, ticker);
        if (query.queryItemValue(QStringLiteral("resampleFreq")) != QLatin1String(crypto ? "1day" : "1hour"))
            return HttpStub::response(400, "application/json", R"({"detail":"resampleFreq: the stand-in serves 1hour and 1day"})");
        return tiingoPair(*pair, startDate);
    }
    const QString symbol = query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
    if (path == QLatin1String("/time_series") && symbol.contains(QLatin1Char('/'))) {
        const Pair *pair = pairNamed(symbol);
        const Case what = pairCase(pair, keyIn(authorization, "apikey "), limited);
        if (what != Case::Bars)
            return twelveData(what, symbol);
        const QString interval = query.queryItemValue(QStringLiteral("interval"));
        if (interval != QLatin1String(pair->crypto ? "1day" : "1h"))
            return json(R"({"code":400,"message":"**interval**: the stand-in serves 1h and 1day","status":"error"})");
        return twelveDataPair(*pair, query.hasQueryItem(QStringLiteral("outputsize"))
                                         ? query.queryItemValue(QStringLiteral("outputsize")).toInt()
                                         : 30);
    }
    const QString function = query.queryItemValue(QStringLiteral("function"));
    if (path == QLatin1String("/query")
        && (function == QLatin1String("FX_INTRADAY") || function == QLatin1String("DIGITAL_CURRENCY_DAILY"))) {
        const bool crypto = function == QLatin1String("DIGITAL_CURRENCY_DAILY");
        const Pair *pair = crypto ? pairOf(symbol, query.queryItemValue(QStringLiteral("market")))
                                  : pairOf(query.queryItemValue(QStringLiteral("from_symbol")),
                                           query.queryItemValue(QStringLiteral("to_symbol")));
        const Case what = pairCase(pair && pair->crypto == crypto ? pair : nullptr,
                                   query.queryItemValue(QStringLiteral("apikey")), limited);
        if (what != Case::Bars)
            return alphaVantage(what, symbol);
        if (!crypto && query.queryItemValue(QStringLiteral("interval")) != QLatin1String("60min"))
            return json(R"({"Error Message":"Invalid API call: the stand-in serves interval=60min."})");
        return alphaVantagePair(*pair, query.queryItemValue(QStringLiteral("outputsize")) == QLatin1String("full"));
    }
    return std::nullopt;
}

QByteArray ProviderStandIn::answer(const QByteArray &target, const QByteArray &authorization,
                                   bool limited)
{
    const QUrl url(QLatin1String("http://stand.in") + QString::fromLatin1(target));
    const QUrlQuery query(url);
    static const QRegularExpression tiingoPath(QStringLiteral("^/tiingo/daily/([^/]+)/prices$"));
    const QRegularExpressionMatch tiingoMatch = tiingoPath.match(url.path());

    if (url.path() == QLatin1String("/standin/live")) {
        setLivePrice(query.queryItemValue(QStringLiteral("symbol")),
                     query.queryItemValue(QStringLiteral("price")).toDouble());
        return HttpStub::response(200, "text/plain", "ok\n");
    }
    if (url.path().startsWith(QLatin1String("/standin/")))
        return control(url, query);
    if (const std::optional<QByteArray> pairs = pairAnswer(url, query, authorization, limited))
        return *pairs;
    const bool twelveDataLive = url.path() == QLatin1String("/price") || url.path() == QLatin1String("/quote");
    const QString live = query.queryItemValue(twelveDataLive ? QStringLiteral("symbol") : QStringLiteral("tickers"),
                                              QUrl::FullyDecoded);
    if (url.path() == QLatin1String("/iex/"))
        return liveAnswer(Live::Iex, live.split(QLatin1Char(',')), keyIn(authorization, "Token "), limited);
    const std::optional<ExchangeHours::Exchange> listed =
        exchangeOfMic(query.queryItemValue(QStringLiteral("mic_code")));
    if (twelveDataLive && listed) {
        return liveAnswer(url.path() == QLatin1String("/quote") ? Live::Quote : Live::Price, live.split(QLatin1Char(',')),
                          keyIn(authorization, "apikey "), limited, *listed);
    }

    Provider provider = Provider::None;
    QString ticker;
    QString key;
    ExchangeHours::Exchange exchange = ExchangeHours::NewYork;
    if (tiingoMatch.hasMatch()) {
        provider = Provider::Tiingo;
        ticker = tiingoMatch.captured(1);
        key = keyIn(authorization, "Token ");
    } else if (url.path() == QLatin1String("/time_series") && listed) {
        provider = Provider::TwelveData;
        ticker = query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
        key = keyIn(authorization, "apikey ");
        exchange = *listed;
    } else if (url.path() == QLatin1String("/query")
               && query.queryItemValue(QStringLiteral("function")) == QLatin1String("TIME_SERIES_DAILY")) {
        provider = Provider::AlphaVantage;
        ticker = query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
        key = query.queryItemValue(QStringLiteral("apikey"));
        exchange = exchangeOfSuffix(ticker);
    }
    if (provider == Provider::None)
        return HttpStub::response(404, "text/plain", "no such endpoint\n");

    const Case what = caseFor(provider, exchange == ExchangeHours::NewYork ? ticker : ticker.section(QLatin1Char('.'), 0, 0),
                              key, limited, exchange);
    if (moving && provider == Provider::Tiingo && what == Case::Bars)
        return MovingMarket::tiingoDaily(ticker, QDate::fromString(query.queryItemValue(QStringLiteral("startDate")), Qt::ISODate),
                                         QDateTime::currentDateTimeUtc());
    switch (what) {
    case Case::Stall: return QByteArray();
    case Case::Huge: return huge();
    case Case::Malformed: return json(R"([{"date":"2026-03-11T00:00:00.000Z","open":16)");
    case Case::Error500:
        return HttpStub::response(500, "text/html", "<html><body>Internal error</body></html>");
    default: break;
    }
    switch (provider) {
    case Provider::Tiingo:
        return tiingo(what, ticker, query.queryItemValue(QStringLiteral("startDate")));
    case Provider::TwelveData:
        return twelveData(what, ticker,
                          query.hasQueryItem(QStringLiteral("outputsize"))
                              ? query.queryItemValue(QStringLiteral("outputsize")).toInt()
                              : 30,
                          exchange);
    default:
        return alphaVantage(what, ticker, query.queryItemValue(QStringLiteral("outputsize")) == QLatin1String("full"),
                            exchange);
    }
}

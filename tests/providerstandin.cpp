#include "providerstandin.h"

#include "httpstub.h"
#include "movingmarket.h"
#include "quotes/exchangecalendar.h"

#include <QDateTime>
#include <QLocale>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTcpSocket>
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

// The sessions before the last six weeks, back to HistoryStart, made
// backwards from the first of them: quiet months and wild ones, overnight
// gaps of several percent now and then.
QList<Bar> earlier(const QString &ticker)
{
    Dice dice(ticker);
    QList<Bar> bars;
    double nextOpen = Recent[0].open;
    double swing = 0.01;
    for (QDate day = Recent[0].date.addDays(-1); day >= HistoryStart; day = day.addDays(-1)) {
        if (!ExchangeCalendar::isSession(day))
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

// Every session of the stock, oldest first, split-adjusted.
QList<Bar> history(const QString &ticker)
{
    QList<Bar> bars = earlier(ticker);
    for (const Bar &bar : Recent)
        bars.append(bar);
    return bars;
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
QByteArray twelveData(Case what, const QString &symbol, int outputSize = 0)
{
    const QByteArray error = twelveDataError(what, symbol);
    if (!error.isEmpty())
        return json(error);
    const QList<Bar> bars = history(symbol);
    QByteArrayList rows;
    for (int i = bars.size() - 1; i >= qMax(0, bars.size() - outputSize); --i) {
        const Bar &bar = bars.at(i);
        rows << R"({"datetime":")" + bar.date.toString(Qt::ISODate).toLatin1() + R"(","open":")" + fixed(bar.open, 5)
                    + R"(","high":")" + fixed(bar.high, 5) + R"(","low":")" + fixed(bar.low, 5)
                    + R"(","close":")" + fixed(bar.close, 5) + R"(","volume":"3512000"})";
    }
    return json(R"({"meta":{"symbol":")" + symbol.toUtf8()
                + R"(","interval":"1day","currency":"USD","exchange_timezone":"America/New_York",)"
                  R"("exchange":"NYSE","mic_code":"XNYS","type":"Common Stock"},"values":[)"
                + rows.join(',') + R"(],"status":"ok"})");
}

// The newest 100 sessions, or all of them for outputsize=full; as traded.
QByteArray alphaVantage(Case what, const QString &symbol, bool full = false)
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
    const QList<Bar> bars = history(symbol);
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

// The key in an Authorization header of the given scheme ("Token "); a key
// anywhere else is no key.
QString keyIn(const QByteArray &authorization, const QByteArray &scheme)
{
    return authorization.startsWith(scheme) ? QString::fromUtf8(authorization.mid(scheme.size()))
                                            : QString();
}

// Plain tickers, and class shares only in the provider's own notation.
bool knownTicker(Provider provider, const QString &ticker)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z]{1,5}$"));
    const QString classShare = provider == Provider::TwelveData ? QStringLiteral("BRK.A")
                                                                : QStringLiteral("BRK-A");
    return plain.match(ticker).hasMatch() || ticker == classShare;
}

Case caseFor(Provider provider, const QString &ticker, const QString &key, bool overLimit)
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
    if (ticker == QLatin1String("NOSUCH") || !knownTicker(provider, ticker))
        return Case::Unknown;
    return Case::Bars;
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

double ProviderStandIn::livePrice(const QString &ticker) const
{
    QMutexLocker lock(&mutex);
    return livePrices.value(ticker, std::end(Recent)[-1].close);
}

// Tiingo leaves out what it does not know; Twelve Data answers one symbol
// alone, several each under its own name. A failure of the whole request
// answers for all.
QByteArray ProviderStandIn::liveAnswer(bool tiingo, const QStringList &tickers, const QString &key,
                                       bool limited) const
{
    const Provider provider = tiingo ? Provider::Tiingo : Provider::TwelveData;
    if (moving && tiingo && !limited && key == QLatin1String(GoodKey))
        return MovingMarket::tiingoLive(tickers, QDateTime::currentDateTimeUtc());
    const QDateTime now = QDateTime(QDate(2026, 3, 13), QTime(14, 0), Qt::UTC).addMSecs(clock.elapsed());
    QByteArrayList rows;
    for (const QString &ticker : tickers) {
        const Case what = caseFor(provider, ticker, key, limited);
        if (what == Case::Refused || what == Case::Limit)
            return tiingo ? ::tiingo(what, ticker) : twelveData(what, ticker);
        if (what == Case::Stall)
            return QByteArray();
        if (what == Case::Unknown && tiingo)
            continue;
        QByteArray row = what == Case::Unknown ? twelveDataError(what, ticker)
                                               : R"({"price":")" + fixed(livePrice(ticker), 5) + R"("})";
        if (tiingo) {
            row = R"({"ticker":")" + ticker.toUtf8() + R"(","timestamp":")"
                  + now.toOffsetFromUtc(-4 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8()
                  + R"(123456-04:00","lastSaleTimestamp":null,"last":null,"tngoLast":)"
                  + QByteArray::number(livePrice(ticker), 'g', 12) + R"(,"prevClose":172.1,"mid":null,"volume":null})";
        } else if (tickers.size() > 1) {
            row = '"' + ticker.toUtf8() + "\":" + row;
        }
        rows << row;
    }
    if (tiingo)
        return json('[' + rows.join(',') + ']');
    return json(tickers.size() > 1 ? '{' + rows.join(',') + '}' : rows.value(0));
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
    const QString live = query.queryItemValue(url.path() == QLatin1String("/price") ? QStringLiteral("symbol")
                                                                                     : QStringLiteral("tickers"),
                                              QUrl::FullyDecoded);
    if (url.path() == QLatin1String("/iex/"))
        return liveAnswer(true, live.split(QLatin1Char(',')), keyIn(authorization, "Token "), limited);
    if (url.path() == QLatin1String("/price"))
        return liveAnswer(false, live.split(QLatin1Char(',')), keyIn(authorization, "apikey "), limited);

    Provider provider = Provider::None;
    QString ticker;
    QString key;
    if (tiingoMatch.hasMatch()) {
        provider = Provider::Tiingo;
        ticker = tiingoMatch.captured(1);
        key = keyIn(authorization, "Token ");
    } else if (url.path() == QLatin1String("/time_series")) {
        provider = Provider::TwelveData;
        ticker = query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
        key = keyIn(authorization, "apikey ");
    } else if (url.path() == QLatin1String("/query")
               && query.queryItemValue(QStringLiteral("function")) == QLatin1String("TIME_SERIES_DAILY")) {
        provider = Provider::AlphaVantage;
        ticker = query.queryItemValue(QStringLiteral("symbol"), QUrl::FullyDecoded);
        key = query.queryItemValue(QStringLiteral("apikey"));
    }
    if (provider == Provider::None)
        return HttpStub::response(404, "text/plain", "no such endpoint\n");

    const Case what = caseFor(provider, ticker, key, limited);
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
        return twelveData(what, ticker, query.hasQueryItem(QStringLiteral("outputsize"))
                                            ? query.queryItemValue(QStringLiteral("outputsize")).toInt()
                                            : 30);
    default:
        return alphaVantage(what, ticker,
                            query.queryItemValue(QStringLiteral("outputsize")) == QLatin1String("full"));
    }
}

#include "bartext.h"
#include "providerstandin.h"
#include "quotes/instrument.h"
#include "quotes/market.h"
#include "quotes/periodaggregator.h"
#include "quotes/quoteprovider.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>

namespace {

// Noon on Friday 13 March 2026 in New York: the bar a page gets is
// Thursday's, final since Thursday evening.
const QDateTime Noon(QDate(2026, 3, 13), QTime(12, 0), QTimeZone("America/New_York"));

// A daily row: prices as the provider's JSON writes them (numbers at
// Tiingo, strings elsewhere), so that a row can hold null, zero or 1e300.
struct Row
{
    const char *date;
    const char *open, *high, *low, *close;
    // Tiingo's splitFactor: a 2-for-1 split took effect that day.
    const char *split = "1.0";
};

QByteArray tiingo(const QList<Row> &rows)
{
    QByteArrayList days;
    for (const Row &row : rows) {
        days << QByteArray(R"({"date":")") + row.date + R"(T00:00:00.000Z","open":)" + row.open
                    + R"(,"high":)" + row.high + R"(,"low":)" + row.low + R"(,"close":)" + row.close
                    + R"(,"volume":1200,"divCash":0.0,"splitFactor":)" + row.split + '}';
    }
    return '[' + days.join(',') + ']';
}

QByteArray twelveData(const QList<Row> &rows)
{
    QByteArrayList days;
    for (const Row &row : rows) {
        days.prepend(QByteArray(R"({"datetime":")") + row.date + R"(","open":")" + row.open
                     + R"(","high":")" + row.high + R"(","low":")" + row.low + R"(","close":")"
                     + row.close + R"(","volume":"1200"})");
    }
    return R"({"meta":{"symbol":"IBM","interval":"1day","currency":"USD","exchange_timezone":"America/New_York","exchange":"NYSE","mic_code":"XNYS","type":"Common Stock"},"values":[)"
           + days.join(',') + R"(],"status":"ok"})";
}

QByteArray alphaVantage(const QList<Row> &rows)
{
    QByteArrayList days;
    for (const Row &row : rows) {
        days.prepend(QByteArray("\"") + row.date + R"(":{"1. open":")" + row.open
                     + R"(","2. high":")" + row.high + R"(","3. low":")" + row.low
                     + R"(","4. close":")" + row.close + R"(","5. volume":"1200"})");
    }
    // Not a raw string: moc loses this file's class after one with a delimiter.
    return "{\"Meta Data\":{\"2. Symbol\":\"IBM\",\"5. Time Zone\":\"US/Eastern\"},"
           "\"Time Series (Daily)\":{"
           + days.join(',') + "}}";
}

// A currency pair's hours (date: the hour's start in UTC, "2026-01-08T21:00")
// or a crypto pair's days, each in the provider's answer. Alpha Vantage's and
// Twelve Data's answers write the hours as "2026-01-08 21:00:00".
QByteArray pairAnswer(const QString &provider, Instrument::Kind kind, const QList<Row> &rows)
{
    const auto when = [kind](const Row &row) {
        return kind == Instrument::Currency ? QByteArray(row.date).replace('T', ' ') + ":00" : QByteArray(row.date);
    };
    QByteArrayList items;
    for (const Row &row : rows) {
        if (provider == QLatin1String("tiingo")) {
            items << QByteArray(R"({"date":")") + row.date + (kind == Instrument::Currency ? ":00.000Z" : "T00:00:00+00:00")
                         + R"(","ticker":"eurusd","open":)" + row.open + R"(,"high":)" + row.high + R"(,"low":)"
                         + row.low + R"(,"close":)" + row.close + '}';
        } else if (provider == QLatin1String("twelvedata")) {
            items.prepend(QByteArray(R"({"datetime":")") + when(row) + R"(","open":")" + row.open + R"(","high":")"
                          + row.high + R"(","low":")" + row.low + R"(","close":")" + row.close + R"("})");
        } else {
            items.prepend('"' + when(row) + R"(":{"1. open":")" + row.open + R"(","2. high":")" + row.high
                          + R"(","3. low":")" + row.low + R"(","4. close":")" + row.close + R"(","5. volume":"0"})");
        }
    }
    if (provider == QLatin1String("tiingo")) {
        return kind == Instrument::Currency
                   ? '[' + items.join(',') + ']'
                   : R"([{"ticker":"btcusd","baseCurrency":"btc","quoteCurrency":"usd","priceData":[)"
                         + items.join(',') + "]}]";
    }
    if (provider == QLatin1String("twelvedata"))
        return R"({"meta":{"symbol":"EUR/USD","interval":"1h","type":"Physical Currency"},"values":[)" + items.join(',')
               + R"(],"status":"ok"})";
    return "{\"Meta Data\":{\"7. Time Zone\":\"UTC\"},\""
           + QByteArray(kind == Instrument::Currency ? "Time Series FX (60min)" : "Time Series (Digital Currency Daily)")
           + "\":{" + items.join(',') + "}}";
}

// Every bar of an answer as barText() writes one, oldest first, or the failure.
QString barsText(const QuoteAnswer &answer)
{
    if (answer.failure != QuoteFailure::None)
        return invalid(answer.failure);
    QList<PriceBar> bars = answer.bars;
    std::sort(bars.begin(), bars.end(), [](const PriceBar &a, const PriceBar &b) { return a.date < b.date; });
    QStringList texts;
    for (const PriceBar &bar : qAsConst(bars))
        texts << barText(QuoteAnswer::of(bar));
    return texts.join(QLatin1String(", "));
}

const Row Wednesday{"2026-03-11", "168.5", "170.25", "167.5", "169.9"};
const Row Thursday{"2026-03-12", "171", "172.75", "170.5", "172.1"};
const char ThursdayBar[] = "2026-03-12|171.00|172.75|170.50|172.10";

// "BRK.A=735000.00|IBM=173.50/172.40@2026-03-13T14:42:00.123Z": each
// symbol's live price, with the session's open and its time in UTC where the
// provider gives them; or the failure.
QString liveText(const LiveAnswer &answer)
{
    if (answer.failure != QuoteFailure::None)
        return invalid(answer.failure);
    QStringList quotes;
    for (auto quote = answer.quotes.cbegin(); quote != answer.quotes.cend(); ++quote) {
        const QDateTime time = quote->time.toUTC();
        quotes << quote.key() + QLatin1Char('=') + quote->price
                      + (quote->open.isNull() ? QString() : QLatin1Char('/') + quote->open)
                      + (time.isValid() ? QLatin1Char('@') + time.toString(Qt::ISODateWithMs) : QString());
    }
    quotes.sort();
    return quotes.join(QLatin1Char('|'));
}

// Tiingo's top of book for a ticker, prices as JSON numbers or null.
QByteArray iexRow(const char *ticker, const char *last, const char *tngoLast)
{
    return QByteArray(R"({"ticker":")") + ticker
           + R"(","timestamp":"2026-03-13T10:42:00.123456789-04:00","quoteTimestamp":null,)"
             R"("lastSaleTimestamp":)" + (QByteArray(last) == "null" ? "null" : R"("2026-03-13T10:41:59.5-04:00")")
           + R"(,"last":)" + last + R"(,"lastSize":null,"tngoLast":)" + tngoLast
           + R"(,"prevClose":172.1,"open":172.4,"high":173.9,"low":172.2,"mid":null,"volume":null,)"
             R"("bidSize":null,"bidPrice":null,"askSize":null,"askPrice":null})";
}

// What a page gets of an answer read at noon: Thursday's bar, or the failure.
QString shown(const QuoteAnswer &read, const QString &provider)
{
    if (read.failure != QuoteFailure::None)
        return barText(read);
    const Instrument ibm = Instrument::fromTyped(QStringLiteral("IBM"));
    return barText(PeriodAggregator(QuoteQuery::Daily, ibm.market(), provider).bar(read.bars, Noon));
}

}

// Each provider's answer reader against the service's own answers: its
// error bodies as it sends them, its rows with splits, and rows no session
// can have.
class TestProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void read_data();
    void read();
    void request_data();
    void request();
    void readLive_data();
    void readLive();
    void liveRequest_data();
    void liveRequest();
    void unserved_data();
    void unserved();
    void readSessions_data();
    void readSessions();
    void standInMarkets_data();
    void standInMarkets();
    void standInLive_data();
    void standInLive();

private:
    ProviderStandIn standIn;
};

void TestProviders::initTestCase()
{
    QVERIFY(standIn.listen());
}

void TestProviders::read_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *provider, const char *name) -> QTestData & {
        return QTest::addRow("%s: %s", provider, name) << QString::fromLatin1(provider);
    };
    const QString keyRefused = invalid(QuoteFailure::KeyRefused);
    const QString limit = invalid(QuoteFailure::LimitReached);
    const QString unknown = invalid(QuoteFailure::UnknownSymbol);
    const QString unread = invalid(QuoteFailure::BadAnswer);

    row("tiingo", "bars") << 200 << tiingo({Wednesday, Thursday}) << ThursdayBar;
    row("tiingo", "a 2-for-1 split since halves the bar")
        << 200
        << tiingo({{"2026-03-12", "342", "345.5", "341", "344.2"},
                   {"2026-03-13", "172", "173", "171", "172.5", "2.0"}})
        << "2026-03-12|171.00|172.75|170.50|172.10";
    row("tiingo", "two splits since multiply")
        << 200
        << tiingo({{"2026-03-12", "1026", "1036.5", "1023", "1032.6"},
                   {"2026-03-13", "172", "173", "171", "172.5", "2.0"},
                   {"2026-03-16", "172", "173", "171", "172.5", "3.0"}})
        << "2026-03-12|171.00|172.75|170.50|172.10";
    row("tiingo", "a split the day of the bar leaves it") << 200
        << tiingo({{"2026-03-11", "340", "341", "336", "339.8"}, {"2026-03-12", "171", "172.75", "170.5", "172.1", "2.0"}})
        << ThursdayBar;
    row("tiingo", "invalid token") << 401 << QByteArray(R"({"detail":"Invalid token."})") << keyRefused;
    row("tiingo", "unknown ticker holding the word token")
        << 404 << QByteArray(R"({"detail":"Error: Ticker 'TOKEN' not found"})") << unknown;
    row("tiingo", "unknown ticker, with HTTP 200")
        << 200 << QByteArray(R"({"detail":"Error: Ticker 'TOKENS' not found"})") << unknown;
    row("tiingo", "hourly allocation")
        << 429 << QByteArray(R"({"detail":"Error: You have run over your hourly request allocation."})")
        << limit;
    row("tiingo", "daily allocation, plain text with HTTP 200")
        << 200 << QByteArray("Error: You have run over your daily request allocation.") << limit;
    row("tiingo", "monthly symbols, plain text")
        << 429 << QByteArray("Error: You have run over your 500 symbol look up for this month.")
        << limit;
    row("tiingo", "no rows") << 200 << QByteArray("[]") << unknown;
    row("tiingo", "cut off") << 200 << QByteArray(R"([{"date":"2026-03-11T00:00:00.000Z","open":16)")
                             << unread;
    row("tiingo", "HTTP 500 with a page")
        << 500 << QByteArray("<html><body>Internal error</body></html>") << unread;
    row("tiingo", "low above the open")
        << 200 << tiingo({Wednesday, {"2026-03-12", "171", "172.75", "171.5", "172.1"}}) << unread;
    row("tiingo", "close above the high")
        << 200 << tiingo({Wednesday, {"2026-03-12", "171", "172.75", "170.5", "173"}}) << unread;
    row("tiingo", "high below the low")
        << 200 << tiingo({Wednesday, {"2026-03-12", "171", "170", "170.5", "171"}}) << unread;
    row("tiingo", "zero low") << 200
        << tiingo({Wednesday, {"2026-03-12", "171", "172.75", "0", "172.1"}}) << unread;
    row("tiingo", "a low that shows as 0.00") << 200
        << tiingo({Wednesday, {"2026-03-12", "171", "172.75", "0.0000001", "172.1"}}) << unread;
    row("tiingo", "negative prices") << 200
        << tiingo({Wednesday, {"2026-03-12", "-171", "-170.5", "-172.75", "-172.1"}}) << unread;
    row("tiingo", "a high of 1e300") << 200
        << tiingo({Wednesday, {"2026-03-12", "171", "1e300", "170.5", "172.1"}}) << unread;
    row("tiingo", "no close") << 200
        << tiingo({Wednesday, {"2026-03-12", "171", "172.75", "170.5", "null"}}) << unread;
    row("tiingo", "a bad row before the bar used")
        << 200 << tiingo({{"2026-03-10", "null", "0", "-1", "1e300"}, Wednesday, Thursday})
        << ThursdayBar;
    row("tiingo", "a row without a date")
        << 200 << tiingo({Wednesday, {"someday", "1", "2", "3", "4"}, Thursday}) << ThursdayBar;
    row("tiingo", "rows without dates only")
        << 200 << tiingo({{"someday", "171", "172.75", "170.5", "172.1"}}) << unread;

    row("twelvedata", "bars") << 200 << twelveData({Wednesday, Thursday}) << ThursdayBar;
    row("twelvedata", "unknown symbol")
        << 200
        << QByteArray(R"({"code":400,"message":"**symbol** not found: NOSUCH. Please specify it correctly according to API Documentation.","status":"error","meta":{"symbol":"NOSUCH","interval":"1day","exchange":""}})")
        << unknown;
    row("twelvedata", "bad parameter")
        << 200
        << QByteArray(R"({"code":400,"message":"Invalid **interval** provided: 0.99min. Supported intervals: 1min, 5min, 15min, 30min, 45min, 1h, 2h, 4h, 8h, 1day, 1week, 1month","status":"error"})")
        << unread;
    row("twelvedata", "symbol beyond the plan")
        << 200
        << QByteArray(R"({"code":400,"message":"**symbol** ALD is not available with your plan. You may select the appropriate plan at https://twelvedata.com/pricing","status":"error","meta":{"symbol":"ALD:TASE","interval":"1day","exchange":""}})")
        << keyRefused;
    row("twelvedata", "key refused")
        << 200 << QByteArray(R"({"code":401,"message":"**apikey** parameter is incorrect or not specified.","status":"error"})")
        << keyRefused;
    row("twelvedata", "credits of the minute used")
        << 200
        << QByteArray(R"({"code":429,"message":"You have run out of API credits for the current minute. 9 API credits were used, with the current limit being 8. Wait for the next minute or consider switching to a higher tier plan at https://twelvedata.com/pricing","status":"error"})")
        << limit;
    row("twelvedata", "open above the high")
        << 200 << twelveData({Wednesday, {"2026-03-12", "173.00000", "172.75000", "170.50000", "172.10000"}})
        << unread;
    row("twelvedata", "price not a number")
        << 200 << twelveData({Wednesday, {"2026-03-12", "171.00000", "172.75000", "n/a", "172.10000"}})
        << unread;

    row("alphavantage", "bars") << 200 << alphaVantage({Wednesday, Thursday}) << ThursdayBar;
    row("alphavantage", "unknown symbol")
        << 200
        << QByteArray(R"({"Error Message":"Invalid API call. Please retry or visit the documentation (https://www.alphavantage.co/documentation/) for TIME_SERIES_DAILY."})")
        << unknown;
    row("alphavantage", "no key")
        << 200
        << QByteArray(R"({"Error Message":"the parameter apikey is invalid or missing. Please claim your free API key on (https://www.alphavantage.co/support/#api-key). It should take less than 20 seconds."})")
        << keyRefused;
    row("alphavantage", "demo key")
        << 200
        << QByteArray(R"({"Information":"The **demo** API key is for demo purposes only. Please claim your free API key at (https://www.alphavantage.co/support/#api-key) to explore our full API offerings. It takes fewer than 20 seconds."})")
        << keyRefused;
    row("alphavantage", "25 requests a day")
        << 200
        << QByteArray(R"({"Information":"Thank you for using Alpha Vantage! Our standard API rate limit is 25 requests per day. Please subscribe to any of the premium plans at https://www.alphavantage.co/premium/ to instantly remove all daily rate limits."})")
        << limit;
    row("alphavantage", "25 requests a day, naming the key")
        << 200
        << QByteArray(R"({"Information":"We have detected your API key as ABCDEF1234 and our standard API rate limit is 25 requests per day. Please subscribe to any of the premium plans at https://www.alphavantage.co/premium/ to instantly remove all daily rate limits."})")
        << limit;
    row("alphavantage", "calls a minute")
        << 200
        << QByteArray(R"({"Note":"Thank you for using Alpha Vantage! Our standard API call frequency is 5 calls per minute and 500 calls per day. Please visit https://www.alphavantage.co/premium/ if you would like to target a higher API call frequency."})")
        << limit;
    row("alphavantage", "close below the low")
        << 200 << alphaVantage({Wednesday, {"2026-03-12", "171.0000", "172.7500", "170.5000", "170.0000"}})
        << unread;
}

void TestProviders::read()
{
    QFETCH(QString, provider);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    QCOMPARE(shown(QuoteProvider::create(provider)->read(QuoteQuery(QStringLiteral("IBM")), status, body), provider),
             expected);
}

// The symbol in each provider's documented form for its market, the key
// where the provider takes it: in a header, or in the address only where
// nothing else will do. A currency pair is asked for its hours, a crypto
// pair for its days.
void TestProviders::request_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("authorization");

    const QByteArray tiingo("Token k3y");
    const QByteArray twelveData("apikey k3y");
    QTest::newRow("tiingo, class share typed with a blank")
        << "tiingo" << " brk b" << "https://api.tiingo.com/tiingo/daily/BRK-B/prices?startDate=2023-12-03" << tiingo;
    QTest::newRow("tiingo, currency pair")
        << "tiingo" << "eurusd"
        << "https://api.tiingo.com/tiingo/fx/eurusd/prices?startDate=2024-08-09&resampleFreq=1hour" << tiingo;
    QTest::newRow("tiingo, gold") << "tiingo" << "XAU/USD"
                                  << "https://api.tiingo.com/tiingo/fx/xauusd/prices?startDate=2024-08-09&resampleFreq=1hour"
                                  << tiingo;
    QTest::newRow("tiingo, crypto pair")
        << "tiingo" << "btc/usd"
        << "https://api.tiingo.com/tiingo/crypto/prices?tickers=btcusd&startDate=2023-12-03&resampleFreq=1day" << tiingo;

    QTest::newRow("twelvedata, class share typed with a hyphen")
        << "twelvedata" << "bf-b"
        << "https://api.twelvedata.com/time_series?symbol=BF.B&interval=1day&outputsize=592&adjust=splits" << twelveData;
    QTest::newRow("twelvedata, London")
        << "twelvedata" << "vod.l"
        << "https://api.twelvedata.com/time_series?symbol=VOD&mic_code=XLON&interval=1day&outputsize=592&adjust=splits"
        << twelveData;
    QTest::newRow("twelvedata, Tokyo by the exchange group's identifier")
        << "twelvedata" << "7203.T"
        << "https://api.twelvedata.com/time_series?symbol=7203&mic_code=XJPX&interval=1day&outputsize=592&adjust=splits"
        << twelveData;
    QTest::newRow("twelvedata, Mumbai")
        << "twelvedata" << "RELIANCE.NS"
        << "https://api.twelvedata.com/time_series?symbol=RELIANCE&mic_code=XNSE&interval=1day&outputsize=592&adjust=splits"
        << twelveData;
    QTest::newRow("twelvedata, currency pair")
        << "twelvedata" << "USD/JPY"
        << "https://api.twelvedata.com/time_series?symbol=USD%2FJPY&interval=1h&outputsize=5000&timezone=UTC" << twelveData;
    QTest::newRow("twelvedata, crypto pair")
        << "twelvedata" << "ETH-USD"
        << "https://api.twelvedata.com/time_series?symbol=ETH%2FUSD&interval=1day&outputsize=830&timezone=UTC"
        << twelveData;

    QTest::newRow("alphavantage, a suffix no exchange here has, kept")
        << "alphavantage" << "tsco.lon"
        << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&symbol=TSCO.LON&outputsize=compact&apikey=k3y"
        << QByteArray();
    QTest::newRow("alphavantage, class share typed with a slash")
        << "alphavantage" << "BRK/A"
        << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&symbol=BRK-A&outputsize=compact&apikey=k3y"
        << QByteArray();
    QTest::newRow("alphavantage, London")
        << "alphavantage" << "vod.l"
        << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&symbol=VOD.LON&outputsize=compact&apikey=k3y"
        << QByteArray();
    QTest::newRow("alphavantage, Xetra")
        << "alphavantage" << "SAP.DE"
        << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&symbol=SAP.DEX&outputsize=compact&apikey=k3y"
        << QByteArray();
    QTest::newRow("alphavantage, Toronto")
        << "alphavantage" << "shop.to"
        << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&symbol=SHOP.TRT&outputsize=compact&apikey=k3y"
        << QByteArray();
    QTest::newRow("alphavantage, currency pair")
        << "alphavantage" << "EUR/USD"
        << "https://www.alphavantage.co/query?function=FX_INTRADAY&from_symbol=EUR&to_symbol=USD&interval=60min&outputsize=full&apikey=k3y"
        << QByteArray();
    QTest::newRow("alphavantage, crypto pair")
        << "alphavantage" << "BTC/USD"
        << "https://www.alphavantage.co/query?function=DIGITAL_CURRENCY_DAILY&symbol=BTC&market=USD&apikey=k3y"
        << QByteArray();
}

void TestProviders::request()
{
    QFETCH(QString, provider);
    QFETCH(QString, symbol);
    QFETCH(QString, address);
    QFETCH(QByteArray, authorization);

    const QNetworkRequest request = QuoteProvider::create(provider)->request(
        QUrl(), QuoteQuery(symbol), QStringLiteral("k3y"), QDate(2026, 3, 12));
    QCOMPARE(request.url().toString(QUrl::FullyEncoded), address);
    QCOMPARE(request.rawHeader("Authorization"), authorization);
}

void TestProviders::readLive_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *provider, const char *name) -> QTestData & {
        return QTest::addRow("%s: %s", provider, name) << QString::fromLatin1(provider);
    };
    const QStringList both{"IBM", "BRK.A"};
    const QStringList ibm{"IBM"};
    const QString at = QStringLiteral("@2026-03-13T14:42:00.123Z");

    row("tiingo", "reference prices, no exchange agreement")
        << both << 200 << '[' + iexRow("IBM", "null", "173.5") + ',' + iexRow("BRK-A", "null", "735000") + ']'
        << "BRK.A=735000.00/172.40" + at + "|IBM=173.50/172.40" + at;
    row("tiingo", "the last sale where the exchange allows it")
        << ibm << 200 << '[' + iexRow("IBM", "173.52", "173.5") + ']'
        << "IBM=173.52/172.40@2026-03-13T14:41:59.500Z";
    row("tiingo", "an unknown ticker left out")
        << QStringList{"IBM", "NOSUCH"} << 200 << '[' + iexRow("IBM", "null", "173.5") + ']'
        << "IBM=173.50/172.40" + at;
    row("tiingo", "no price at all") << ibm << 200 << '[' + iexRow("IBM", "null", "null") + ']' << "";
    row("tiingo", "a price of zero") << ibm << 200 << '[' + iexRow("IBM", "0", "0") + ']' << "";
    row("tiingo", "invalid token") << both << 401 << QByteArray(R"({"detail":"Invalid token."})")
                                   << invalid(QuoteFailure::KeyRefused);
    row("tiingo", "hourly allocation")
        << both << 429 << QByteArray(R"({"detail":"Error: You have run over your hourly request allocation."})")
        << invalid(QuoteFailure::LimitReached);
    row("tiingo", "daily allocation, plain text with HTTP 200")
        << both << 200 << QByteArray("Error: You have run over your daily request allocation.")
        << invalid(QuoteFailure::LimitReached);
    row("tiingo", "HTTP 500 with a page") << both << 500 << QByteArray("<html><body>Internal error</body></html>")
                                          << invalid(QuoteFailure::BadAnswer);
    row("tiingo", "cut off") << both << 200 << QByteArray(R"([{"ticker":"IBM","tngoLast":17)")
                             << invalid(QuoteFailure::BadAnswer);

    row("tiingo", "currency pairs' mid prices, no open")
        << QStringList{"EUR/USD", "XAU/USD"} << 200
        << QByteArray(R"([{"ticker":"eurusd","quoteTimestamp":"2026-03-13T14:42:00.123456+00:00","bidPrice":1.08510,"bidSize":1000000.0,"askPrice":1.08520,"askSize":1000000.0,"midPrice":1.08515},)"
                      R"({"ticker":"xauusd","quoteTimestamp":"2026-03-13T14:42:00.123456+00:00","bidPrice":null,"bidSize":0.0,"askPrice":null,"askSize":0.0,"midPrice":null}])")
        << "EUR/USD=1.08515" + at;
    row("tiingo", "a crypto pair's day so far, with its open")
        << QStringList{"BTC/USD"} << 200
        << QByteArray(R"([{"ticker":"btcusd","baseCurrency":"btc","quoteCurrency":"usd","priceData":[{"date":"2026-03-13T00:00:00+00:00","open":68000.5,"high":68400,"low":67950,"close":68250.25,"volume":310.5,"volumeNotional":21000000.0,"tradesDone":9000}]}])")
        << "BTC/USD=68250.25/68000.50";
    row("twelvedata", "one symbol, with the session's open and the time of its last price")
        << ibm << 200 << QByteArray(R"({"symbol":"IBM","exchange":"NYSE","mic_code":"XNYS","currency":"USD","datetime":"2026-03-13","open":"172.40000","high":"173.90000","low":"172.20000","close":"173.50000","previous_close":"172.10000","is_market_open":true,"last_quote_at":1773412920})") << "IBM=173.50/172.40@2026-03-13T14:42:00.000Z";
    row("twelvedata", "several, each under its name")
        << both << 200 << QByteArray(R"({"IBM":{"close":"173.50000"},"BRK.A":{"close":"735000.00000"}})")
        << "BRK.A=735000.00|IBM=173.50";
    row("twelvedata", "an unknown one among several")
        << QStringList{"IBM", "NOSUCH"} << 200
        << QByteArray(R"({"IBM":{"close":"173.50000"},"NOSUCH":{"code":400,"message":"**symbol** not found: NOSUCH. Please specify it correctly according to API Documentation.","status":"error"}})")
        << "IBM=173.50";
    row("twelvedata", "one unknown symbol alone")
        << QStringList{"NOSUCH"} << 200
        << QByteArray(R"({"code":400,"message":"**symbol** not found: NOSUCH. Please specify it correctly according to API Documentation.","status":"error"})")
        << "";
    row("twelvedata", "pairs, each under its own name")
        << QStringList{"EUR/USD", "BTC/USD"} << 200
        << QByteArray(R"({"EUR/USD":{"close":"1.08515"},"BTC/USD":{"close":"68250.25000"}})")
        << "BTC/USD=68250.25|EUR/USD=1.08515";
    row("twelvedata", "London stocks under their own codes")
        << QStringList{"VOD.L", "TSCO.L"} << 200 << QByteArray(R"({"VOD":{"close":"72.50000"},"TSCO":{"close":"355.10000"}})")
        << "TSCO.L=355.10|VOD.L=72.50";
    row("twelvedata", "a price that is no number") << ibm << 200 << QByteArray(R"({"close":"n/a"})") << "";
    row("twelvedata", "key refused")
        << both << 200 << QByteArray(R"({"code":401,"message":"**apikey** parameter is incorrect or not specified.","status":"error"})")
        << invalid(QuoteFailure::KeyRefused);
    row("twelvedata", "credits of the minute used")
        << both << 200
        << QByteArray(R"({"code":429,"message":"You have run out of API credits for the current minute. 10 API credits were used, with the current limit being 8.","status":"error"})")
        << invalid(QuoteFailure::LimitReached);
    row("twelvedata", "credits used, said under a symbol")
        << both << 200
        << QByteArray(R"({"IBM":{"close":"173.50000"},"BRK.A":{"code":429,"message":"You have run out of API credits for the current minute.","status":"error"}})")
        << invalid(QuoteFailure::LimitReached);
    row("twelvedata", "HTTP 500 with a page") << both << 500 << QByteArray("<html><body>Internal error</body></html>")
                                              << invalid(QuoteFailure::BadAnswer);
}

void TestProviders::readLive()
{
    QFETCH(QString, provider);
    QFETCH(QStringList, symbols);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    QCOMPARE(liveText(QuoteProvider::create(provider)->readLive(status, body, symbols)), expected);
}

// The symbols split into the requests each provider's live prices take,
// each in its notation; what they spend of the rate limit; Alpha Vantage has
// no live prices to ask for.
void TestProviders::liveRequest_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("credits");

    QTest::newRow("tiingo: one request for each kind, London left out")
        << "tiingo" << ""
        << QStringList{"https://api.tiingo.com/iex/?tickers=IBM,BRK-A",
                       "https://api.tiingo.com/tiingo/fx/top?tickers=eurusd,xauusd",
                       "https://api.tiingo.com/tiingo/crypto/prices?tickers=btcusd&resampleFreq=1day"}
        << QByteArray("Token k3y") << 1;
    QTest::newRow("tiingo, address replaced")
        << "tiingo" << "http://127.0.0.1:8282"
        << QStringList{"http://127.0.0.1:8282/iex/?tickers=IBM,BRK-A",
                       "http://127.0.0.1:8282/tiingo/fx/top?tickers=eurusd,xauusd",
                       "http://127.0.0.1:8282/tiingo/crypto/prices?tickers=btcusd&resampleFreq=1day"}
        << QByteArray("Token k3y") << 1;
    QTest::newRow("twelvedata: US stocks with the pairs, each other exchange alone")
        << "twelvedata" << ""
        << QStringList{"https://api.twelvedata.com/quote?symbol=IBM,BRK.A,EUR%2FUSD,BTC%2FUSD,XAU%2FUSD",
                       "https://api.twelvedata.com/quote?symbol=VOD&mic_code=XLON"}
        << QByteArray("apikey k3y") << 5;
    QTest::newRow("alphavantage") << "alphavantage" << "" << QStringList() << QByteArray() << 0;
}

void TestProviders::liveRequest()
{
    QFETCH(QString, provider);
    QFETCH(QString, base);
    QFETCH(QStringList, addresses);
    QFETCH(QByteArray, authorization);
    QFETCH(int, credits);

    const auto source = QuoteProvider::create(provider);
    QCOMPARE(source->hasLivePrices(), credits > 0);
    if (!source->hasLivePrices())
        return;
    QStringList symbols;
    for (const char *typed : {"ibm", "brk a", "EUR/USD", "vod.l", "btc/usd", "xauusd"})
        symbols << Instrument::fromTyped(QLatin1String(typed)).symbol();
    const QList<QStringList> batches = source->liveBatches(symbols);
    QStringList sent;
    for (const QStringList &batch : batches) {
        const QNetworkRequest request = source->liveRequest(QUrl(base), batch, QStringLiteral("k3y"));
        QCOMPARE(request.rawHeader("Authorization"), authorization);
        sent << request.url().toString(QUrl::FullyEncoded);
    }
    QCOMPARE(sent, addresses);
    QCOMPARE(source->liveCredits(batches.value(0).size()), credits);
}

// Where the chosen provider has no prices of a stock's exchange, the trader
// is told which of the others have; every provider serves US stocks and
// currency and crypto pairs.
void TestProviders::unserved_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("text");

    QTest::newRow("tiingo, London") << "tiingo" << "VOD.L"
                                    << "Tiingo has no London prices; Twelve Data and Alpha Vantage do";
    QTest::newRow("tiingo, Tokyo") << "tiingo" << "7203.T" << "Tiingo has no Tokyo prices; Twelve Data does";
    QTest::newRow("alphavantage, Hong Kong") << "alphavantage" << "0700.HK"
                                             << "Alpha Vantage has no Hong Kong prices; Twelve Data does";
    QTest::newRow("alphavantage, Zurich") << "alphavantage" << "NESN.SW"
                                          << "Alpha Vantage has no Zurich prices; Twelve Data does";
    QTest::newRow("alphavantage, Mumbai") << "alphavantage" << "INFY.NS"
                                          << "Alpha Vantage has no Mumbai prices; Twelve Data does";
    QTest::newRow("alphavantage, Paris") << "alphavantage" << "AIR.PA" << "";
    QTest::newRow("twelvedata, Sydney") << "twelvedata" << "BHP.AX" << "";
    for (const char *provider : {"tiingo", "twelvedata", "alphavantage"}) {
        for (const char *symbol : {"IBM", "BRK.B", "EUR/USD", "XAG/USD", "BTC/USD"})
            QTest::addRow("%s, %s", provider, symbol) << provider << symbol << "";
    }
}

void TestProviders::unserved()
{
    QFETCH(QString, provider);
    QFETCH(QString, symbol);
    QFETCH(QString, text);

    const auto source = QuoteProvider::create(provider);
    const Instrument instrument = Instrument::fromTyped(symbol);
    QCOMPARE(source->unservedText(instrument), text);
    QCOMPARE(source->serves(instrument), text.isEmpty());
}

// A currency pair's hours made into its 17:00-to-17:00 New York sessions,
// whichever cut the provider's daily bars have, and a crypto pair's days,
// all seven of a week. The oldest session of an answer is left out: the
// answer's window may have cut it.
void TestProviders::readSessions_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    struct Case
    {
        const char *name;
        const char *symbol;
        QList<Row> rows;
        const char *expected;
    };
    const QList<Case> cases{
        {"Friday 17:00 ends the week, Sunday 17:00 starts Monday's session, New York on winter time",
         "EUR/USD",
         {{"2026-01-08T21:00", "1.1", "1.101", "1.099", "1.1005"},
          {"2026-01-08T22:00", "1.1005", "1.102", "1.1", "1.1015"},
          {"2026-01-09T21:00", "1.1015", "1.103", "1.098", "1.0985"},
          {"2026-01-09T22:00", "1.0985", "1.099", "1.09", "1.095"},
          {"2026-01-11T21:00", "1.095", "1.096", "1.094", "1.0955"},
          {"2026-01-11T22:00", "1.096", "1.0975", "1.0955", "1.097"},
          {"2026-01-12T21:00", "1.097", "1.099", "1.0965", "1.098"}},
         "2026-01-09|1.1005|1.103|1.098|1.0985, 2026-01-12|1.096|1.099|1.0955|1.098"},
        {"New York onto summer time on Sunday 8 March: the day ends an hour earlier in UTC",
         "EUR/USD",
         {{"2026-03-05T21:00", "1.08", "1.081", "1.079", "1.0805"},
          {"2026-03-05T22:00", "1.0805", "1.082", "1.08", "1.0815"},
          {"2026-03-06T21:00", "1.0815", "1.083", "1.081", "1.0825"},
          {"2026-03-06T22:00", "1.0825", "1.09", "1.07", "1.085"},
          {"2026-03-08T21:00", "1.085", "1.086", "1.084", "1.0855"},
          {"2026-03-09T20:00", "1.0855", "1.087", "1.0845", "1.0865"},
          {"2026-03-09T21:00", "1.0865", "1.0875", "1.086", "1.087"}},
         "2026-03-06|1.0805|1.083|1.08|1.0825, 2026-03-09|1.085|1.087|1.084|1.0865, "
         "2026-03-10|1.0865|1.0875|1.086|1.087"},
        {"New York back to winter time on Sunday 1 November: the day ends an hour later in UTC",
         "USD/JPY",
         {{"2026-10-29T20:00", "151.2", "151.3", "151.1", "151.25"},
          {"2026-10-29T21:00", "151.25", "151.5", "151.2", "151.4"},
          {"2026-10-30T20:00", "151.4", "151.6", "151", "151.1"},
          {"2026-10-30T21:00", "151.1", "152", "150", "151.5"},
          {"2026-11-01T21:00", "151.5", "151.7", "151.4", "151.6"},
          {"2026-11-01T22:00", "151.6", "151.8", "151.55", "151.7"}},
         "2026-10-30|151.25|151.60|151.00|151.10, 2026-11-02|151.60|151.80|151.55|151.70"},
        {"an hour without a price leaves its session without a close",
         "XAU/USD",
         {{"2026-01-08T21:00", "2650", "2651", "2649", "2650.5"},
          {"2026-01-08T22:00", "2650.5", "2655", "2650", "2654"},
          {"2026-01-09T21:00", "2654", "2660", "2652", "null"},
          {"2026-01-11T22:00", "2658", "2662", "2657", "2661"},
          {"2026-01-12T21:00", "2661", "2663", "2659", "2662.25"}},
         "2026-01-09|2650.50|2660.00|2650.00|, 2026-01-12|2658.00|2663.00|2657.00|2662.25"},
        {"crypto: Saturday and Sunday are sessions",
         "BTC/USD",
         {{"2026-03-06", "68000", "68500", "67500", "68250.5"},
          {"2026-03-07", "68250.5", "69000", "68100", "68900"},
          {"2026-03-08", "68900", "69100", "68700", "68800"},
          {"2026-03-09", "68800", "68950", "67900", "68000.25"}},
         "2026-03-06|68000.00|68500.00|67500.00|68250.50, 2026-03-07|68250.50|69000.00|68100.00|68900.00, "
         "2026-03-08|68900.00|69100.00|68700.00|68800.00, 2026-03-09|68800.00|68950.00|67900.00|68000.25"},
    };
    for (const char *provider : {"tiingo", "twelvedata", "alphavantage"}) {
        for (const Case &each : cases) {
            const Instrument::Kind kind = Instrument::fromTyped(QLatin1String(each.symbol)).kind();
            QTest::addRow("%s: %s", provider, each.name)
                << provider << each.symbol << pairAnswer(QLatin1String(provider), kind, each.rows) << each.expected;
        }
    }
    QTest::newRow("tiingo: a crypto pair it does not know") << "tiingo" << "FOO/USD" << QByteArray("[]")
                                                             << invalid(QuoteFailure::UnknownSymbol);
    QTest::newRow("alphavantage: hours beyond a free key")
        << "alphavantage" << "EUR/USD"
        << QByteArray(R"({"Information":"Thank you for using Alpha Vantage! This is a premium endpoint. You may subscribe to any of the premium plans at https://www.alphavantage.co/premium/ to instantly unlock all premium endpoints"})")
        << invalid(QuoteFailure::KeyRefused);
}

void TestProviders::readSessions()
{
    QFETCH(QString, provider);
    QFETCH(QString, symbol);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    QCOMPARE(barsText(QuoteProvider::create(provider)->read(QuoteQuery(symbol), 200, body)), expected);
}

// The stand-in answers each provider's request for every market in the
// provider's own form, with bars on the market's sessions only, up to the
// session of 12 March 2026: no London bar on Boxing Day, none of Xetra on
// Christmas Eve, no currency session on a Saturday or Sunday, crypto's on
// both.
void TestProviders::standInMarkets_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QDate>("closed");
    QTest::addColumn<QDate>("open");

    QTest::newRow("tiingo, New York") << "tiingo" << "IBM" << QDate(2026, 2, 16) << QDate(2026, 2, 17);
    QTest::newRow("tiingo, currency") << "tiingo" << "EUR/USD" << QDate(2026, 3, 8) << QDate(2026, 3, 9);
    QTest::newRow("tiingo, crypto") << "tiingo" << "BTC/USD" << QDate() << QDate(2026, 3, 8);
    QTest::newRow("twelvedata, London") << "twelvedata" << "VOD.L" << QDate(2025, 12, 26) << QDate(2025, 12, 24);
    QTest::newRow("twelvedata, Xetra") << "twelvedata" << "SAP.DE" << QDate(2025, 12, 24) << QDate(2025, 12, 23);
    QTest::newRow("twelvedata, Tokyo") << "twelvedata" << "7203.T" << QDate(2026, 1, 2) << QDate(2026, 1, 5);
    QTest::newRow("twelvedata, gold") << "twelvedata" << "XAU/USD" << QDate(2026, 3, 7) << QDate(2026, 3, 6);
    QTest::newRow("twelvedata, crypto") << "twelvedata" << "ETH/USD" << QDate() << QDate(2026, 3, 7);
    QTest::newRow("alphavantage, London") << "alphavantage" << "VOD.L" << QDate(2025, 12, 26) << QDate(2025, 12, 29);
    QTest::newRow("alphavantage, Toronto") << "alphavantage" << "SHOP.TO" << QDate(2026, 2, 16) << QDate(2026, 2, 17);
    QTest::newRow("alphavantage, currency") << "alphavantage" << "USD/JPY" << QDate(2026, 3, 1) << QDate(2026, 3, 2);
    QTest::newRow("alphavantage, crypto") << "alphavantage" << "BTC/USD" << QDate() << QDate(2026, 3, 1);
}

void TestProviders::standInMarkets()
{
    QFETCH(QString, provider);
    QFETCH(QString, symbol);
    QFETCH(QDate, closed);
    QFETCH(QDate, open);

    const auto source = QuoteProvider::create(provider);
    const QuoteQuery query(symbol);
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(source->request(QUrl(standIn.address()), query,
                                                      QLatin1String(ProviderStandIn::GoodKey), QDate(2026, 3, 12)));
    QTRY_VERIFY(reply->isFinished());
    const QuoteAnswer answer =
        source->read(query, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
    delete reply;

    QCOMPARE(answer.failure, QuoteFailure::None);
    const Market &market = Instrument::fromTyped(symbol).market();
    QDate last;
    QSet<QDate> dates;
    for (const PriceBar &bar : answer.bars) {
        QVERIFY2(bar.isPlausible() && market.isSession(bar.date), qPrintable(barText(QuoteAnswer::of(bar))));
        last = std::max(last, bar.date);
        dates.insert(bar.date);
    }
    QCOMPARE(last, QDate(2026, 3, 12));
    QVERIFY(!dates.contains(closed));
    QVERIFY(dates.contains(open));
}

// Every batch of live prices answered by the stand-in in the provider's own
// form: a price for each symbol the provider serves, with the session's
// open where the provider gives one.
void TestProviders::standInLive_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QStringList>("priced");

    QTest::newRow("tiingo") << "tiingo" << QStringList{"BTC/USD+open", "EUR/USD", "IBM+open", "XAU/USD"};
    QTest::newRow("twelvedata") << "twelvedata"
                                << QStringList{"BTC/USD+open", "EUR/USD+open", "IBM+open", "VOD.L+open", "XAU/USD+open"};
}

void TestProviders::standInLive()
{
    QFETCH(QString, provider);
    QFETCH(QStringList, priced);

    const auto source = QuoteProvider::create(provider);
    QNetworkAccessManager network;
    QStringList got;
    const QStringList symbols{"IBM", "EUR/USD", "VOD.L", "BTC/USD", "XAU/USD"};
    for (const QStringList &batch : source->liveBatches(symbols)) {
        QNetworkReply *reply = network.get(
            source->liveRequest(QUrl(standIn.address()), batch, QLatin1String(ProviderStandIn::GoodKey)));
        QTRY_VERIFY(reply->isFinished());
        const LiveAnswer answer = source->readLive(
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), batch);
        delete reply;
        QCOMPARE(answer.failure, QuoteFailure::None);
        for (auto quote = answer.quotes.cbegin(); quote != answer.quotes.cend(); ++quote)
            got << quote.key() + (quote->open.isNull() ? QString() : QStringLiteral("+open"));
    }
    got.sort();
    QCOMPARE(got, priced);
}

QTEST_GUILESS_MAIN(TestProviders)
#include "tst_providers.moc"

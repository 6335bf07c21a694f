#include "bartext.h"
#include "quotes/exchangecalendar.h"
#include "quotes/periodaggregator.h"
#include "quotes/quoteprovider.h"

#include <QTest>

namespace {

// Noon on Friday 13 March 2026 in New York: the bar a page gets is
// Thursday's, final since Thursday evening.
const QDateTime Noon(QDate(2026, 3, 13), QTime(12, 0), ExchangeCalendar::zone());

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

const Row Wednesday{"2026-03-11", "168.5", "170.25", "167.5", "169.9"};
const Row Thursday{"2026-03-12", "171", "172.75", "170.5", "172.1"};
const char ThursdayBar[] = "2026-03-12|171.00|172.75|170.50|172.10";

// "BRK.A=735000.00|IBM=173.50@2026-03-13T14:42:00.123Z": each symbol's live
// price, with its time in UTC where the provider gives one; or the failure.
QString liveText(const LiveAnswer &answer)
{
    if (answer.failure != QuoteFailure::None)
        return invalid(answer.failure);
    QStringList quotes;
    for (auto quote = answer.quotes.cbegin(); quote != answer.quotes.cend(); ++quote) {
        const QDateTime time = quote->time.toUTC();
        quotes << quote.key() + QLatin1Char('=') + quote->price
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
QString shown(const QuoteAnswer &read)
{
    if (read.failure != QuoteFailure::None)
        return barText(read);
    return barText(PeriodAggregator(QuoteQuery::Daily, ExchangeCalendar()).bar(read.bars, Noon));
}

}

// Each provider's answer reader against the service's own answers: its
// error bodies as it sends them, its rows with splits, and rows no session
// can have.
class TestProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void request_data();
    void request();
    void readLive_data();
    void readLive();
    void liveRequest_data();
    void liveRequest();
};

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

    QCOMPARE(shown(QuoteProvider::create(provider)->read(status, body)), expected);
}

// The symbol in the provider's notation, the key where the provider takes
// it: in a header, or in the address only where nothing else will do.
void TestProviders::request_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("authorization");

    QTest::newRow("tiingo, class share typed with a blank")
        << "tiingo" << " brk b" << "https://api.tiingo.com/tiingo/daily/BRK-B/prices?startDate=2023-12-03"
        << QByteArray("Token k3y");
    QTest::newRow("tiingo, exchange suffix of one letter")
        << "tiingo" << "vod.l" << "https://api.tiingo.com/tiingo/daily/VOD.L/prices?startDate=2023-12-03"
        << QByteArray("Token k3y");
    QTest::newRow("twelvedata, class share typed with a hyphen")
        << "twelvedata" << "bf-b"
        << "https://api.twelvedata.com/time_series?symbol=BF.B&interval=1day&outputsize=592&adjust=splits"
        << QByteArray("apikey k3y");
    QTest::newRow("alphavantage, exchange suffix")
        << "alphavantage" << "tsco.lon"
        << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&symbol=TSCO.LON&outputsize=compact&apikey=k3y"
        << QByteArray();
    QTest::newRow("alphavantage, class share typed with a slash")
        << "alphavantage" << "BRK/A"
        << "https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&symbol=BRK-A&outputsize=compact&apikey=k3y"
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
        << "BRK.A=735000.00" + at + "|IBM=173.50" + at;
    row("tiingo", "the last sale where the exchange allows it")
        << ibm << 200 << '[' + iexRow("IBM", "173.52", "173.5") + ']'
        << "IBM=173.52@2026-03-13T14:41:59.500Z";
    row("tiingo", "an unknown ticker left out")
        << QStringList{"IBM", "NOSUCH"} << 200 << '[' + iexRow("IBM", "null", "173.5") + ']'
        << "IBM=173.50" + at;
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

    row("twelvedata", "one symbol") << ibm << 200 << QByteArray(R"({"price":"173.50000"})") << "IBM=173.50";
    row("twelvedata", "several, each under its name")
        << both << 200 << QByteArray(R"({"IBM":{"price":"173.50000"},"BRK.A":{"price":"735000.00000"}})")
        << "BRK.A=735000.00|IBM=173.50";
    row("twelvedata", "an unknown one among several")
        << QStringList{"IBM", "NOSUCH"} << 200
        << QByteArray(R"({"IBM":{"price":"173.50000"},"NOSUCH":{"code":400,"message":"**symbol** not found: NOSUCH. Please specify it correctly according to API Documentation.","status":"error"}})")
        << "IBM=173.50";
    row("twelvedata", "one unknown symbol alone")
        << QStringList{"NOSUCH"} << 200
        << QByteArray(R"({"code":400,"message":"**symbol** not found: NOSUCH. Please specify it correctly according to API Documentation.","status":"error"})")
        << "";
    row("twelvedata", "a price that is no number") << ibm << 200 << QByteArray(R"({"price":"n/a"})") << "";
    row("twelvedata", "key refused")
        << both << 200 << QByteArray(R"({"code":401,"message":"**apikey** parameter is incorrect or not specified.","status":"error"})")
        << invalid(QuoteFailure::KeyRefused);
    row("twelvedata", "credits of the minute used")
        << both << 200
        << QByteArray(R"({"code":429,"message":"You have run out of API credits for the current minute. 10 API credits were used, with the current limit being 8.","status":"error"})")
        << invalid(QuoteFailure::LimitReached);
    row("twelvedata", "credits used, said under a symbol")
        << both << 200
        << QByteArray(R"({"IBM":{"price":"173.50000"},"BRK.A":{"code":429,"message":"You have run out of API credits for the current minute.","status":"error"}})")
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

// One request for all symbols, in the provider's notation; what it spends
// of the rate limit; Alpha Vantage has no live prices to ask for.
void TestProviders::liveRequest_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("credits");

    QTest::newRow("tiingo") << "tiingo" << "" << "https://api.tiingo.com/iex/?tickers=IBM,BRK-A,VOD.L"
                            << QByteArray("Token k3y") << 1;
    QTest::newRow("tiingo, address replaced") << "tiingo" << "http://127.0.0.1:8282"
                                              << "http://127.0.0.1:8282/iex/?tickers=IBM,BRK-A,VOD.L"
                                              << QByteArray("Token k3y") << 1;
    QTest::newRow("twelvedata") << "twelvedata" << "" << "https://api.twelvedata.com/price?symbol=IBM,BRK.A,VOD.L"
                                << QByteArray("apikey k3y") << 3;
    QTest::newRow("alphavantage") << "alphavantage" << "" << "" << QByteArray() << 0;
}

void TestProviders::liveRequest()
{
    QFETCH(QString, provider);
    QFETCH(QString, base);
    QFETCH(QString, address);
    QFETCH(QByteArray, authorization);
    QFETCH(int, credits);

    const auto source = QuoteProvider::create(provider);
    QCOMPARE(source->hasLivePrices(), credits > 0);
    if (!source->hasLivePrices())
        return;
    const QStringList symbols{QuoteQuery::normalised(QStringLiteral("ibm")), QuoteQuery::normalised(QStringLiteral("brk a")),
                              QuoteQuery::normalised(QStringLiteral("vod.l"))};
    const QNetworkRequest request = source->liveRequest(QUrl(base), symbols, QStringLiteral("k3y"));
    QCOMPARE(request.url().toString(QUrl::FullyEncoded), address);
    QCOMPARE(request.rawHeader("Authorization"), authorization);
    QCOMPARE(source->liveCredits(symbols.size()), credits);
}

QTEST_GUILESS_MAIN(TestProviders)
#include "tst_providers.moc"

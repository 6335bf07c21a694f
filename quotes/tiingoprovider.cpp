#include "quotes/tiingoprovider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

namespace {

// What Tiingo's words say went wrong. The ticker it quotes is left out:
// "Ticker 'TOKEN' not found" is about a symbol, not a key.
QuoteFailure messageFailure(QString message)
{
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    const QString text = message.remove(quoted).toLower();
    if (text.contains(QLatin1String("not found")))
        return QuoteFailure::UnknownSymbol;
    if (text.contains(QLatin1String("allocation")) || text.contains(QLatin1String("run over")))
        return QuoteFailure::LimitReached;
    if (text.contains(QLatin1String("token")))
        return QuoteFailure::KeyRefused;
    return QuoteFailure::BadAnswer;
}

// An answer that is no list of rows says what went wrong: in its words,
// else by its status.
QuoteFailure errorOf(QuoteFailure byStatus, const QJsonDocument &document, const QByteArray &body)
{
    const QString message = document.isObject()
                                ? document.object().value(QLatin1String("detail")).toString()
                                : QString::fromUtf8(body.left(200));
    const QuoteFailure failure = messageFailure(message);
    return failure == QuoteFailure::BadAnswer && byStatus != QuoteFailure::None ? byStatus : failure;
}

bool newer(const QJsonObject &a, const QJsonObject &b)
{
    return a.value(QLatin1String("date")).toString() > b.value(QLatin1String("date")).toString();
}

// Its end-of-day prices are of US stocks only.
bool isUsStock(const Instrument &instrument)
{
    return instrument.kind() == Instrument::Stock && instrument.exchange() == ExchangeHours::NewYork;
}

// A currency or crypto pair is named by its codes run together in small
// letters ("eurusd", "btcusd"); a stock's class share by a hyphen ("BRK-B").
QString tickerOf(const Instrument &instrument)
{
    return instrument.kind() == Instrument::Stock ? QuoteQuery(instrument.symbol()).ticker('-')
                                                  : (instrument.base() + instrument.quote()).toLower();
}

// An answer holds at most about 10,000 rows: the hours of some 580 days of
// a currency pair, at 120 a week.
const int CurrencyHistoryDays = 580;

// The rows of the one pair a crypto answer is asked for.
QJsonArray cryptoRows(const QJsonArray &answer)
{
    return answer.first().toObject().value(QLatin1String("priceData")).toArray();
}

}

QString TiingoProvider::id() const { return QStringLiteral("tiingo"); }
QString TiingoProvider::name() const { return QStringLiteral("Tiingo"); }
QUrl TiingoProvider::address() const { return QUrl(QStringLiteral("https://api.tiingo.com")); }
QUrl TiingoProvider::keyPage() const
{
    return QUrl(QStringLiteral("https://www.tiingo.com/account/api/token"));
}

// Free tier: 50 requests an hour, 1,000 a day.
RateLimit TiingoProvider::rateLimit() const { return {50, 3600 * 1000}; }
RateLimit TiingoProvider::dailyLimit() const { return {1000, 24 * 3600 * 1000}; }

bool TiingoProvider::serves(const Instrument &instrument) const
{
    return instrument.kind() != Instrument::Stock || isUsStock(instrument);
}

// A stock's end-of-day prices, a currency pair's hours (its daily bars end
// at 00:00 UTC), a crypto pair's UTC days.
QNetworkRequest TiingoProvider::request(const QUrl &base, const QuoteQuery &query,
                                        const QString &key, const QDate &today) const
{
    const Instrument &instrument = query.instrument();
    const QString ticker = QuoteQuery::encoded(tickerOf(instrument));
    QUrlQuery parameters;
    QString path;
    int days = HistoryDays;
    switch (instrument.kind()) {
    case Instrument::Stock:
        path = QStringLiteral("/tiingo/daily/%1/prices").arg(ticker);
        break;
    case Instrument::Currency:
        path = QStringLiteral("/tiingo/fx/%1/prices").arg(ticker);
        days = CurrencyHistoryDays;
        break;
    case Instrument::Crypto:
        path = QStringLiteral("/tiingo/crypto/prices");
        parameters.addQueryItem(QStringLiteral("tickers"), ticker);
        break;
    }
    parameters.addQueryItem(QStringLiteral("startDate"), today.addDays(-days).toString(Qt::ISODate));
    if (instrument.kind() != Instrument::Stock) {
        parameters.addQueryItem(QStringLiteral("resampleFreq"),
                                instrument.kind() == Instrument::Currency ? QStringLiteral("1hour")
                                                                          : QStringLiteral("1day"));
    }
    QUrl url = endpoint(base, address(), path);
    url.setQuery(parameters);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Token " + key.toUtf8());
    return request;
}

// Errors come as {"detail": "..."}, some limits as plain text, with HTTP 200
// as often as not. A stock's prices are raw, each row's splitFactor the
// split that took effect that day; a crypto answer is a list with the
// asked pair's rows under "priceData".
QuoteAnswer TiingoProvider::read(const QuoteQuery &query, int httpStatus, const QByteArray &body) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return QuoteAnswer::failed(errorOf(statusFailure(httpStatus), document, body));
    if (statusFailure(httpStatus) != QuoteFailure::None)
        return QuoteAnswer::failed(statusFailure(httpStatus));

    const QJsonArray array = document.array();
    switch (query.instrument().kind()) {
    case Instrument::Currency: {
        QList<Hour> hours;
        for (const QJsonValue &row : array) {
            const QJsonObject hour = row.toObject();
            hours.append({timeOf(hour.value(QLatin1String("date")).toString()), barOf(QDate(), hour)});
        }
        return answerOf(sessionsOf(hours, query.instrument().market()));
    }
    case Instrument::Crypto: {
        QList<PriceBar> bars;
        const QJsonArray days = cryptoRows(array);
        for (const QJsonValue &row : days)
            bars.append(barOf(dateOf(row.toObject().value(QLatin1String("date")).toString()), row.toObject()));
        return answerOf(bars);
    }
    case Instrument::Stock: break;
    }

    // Newest first, so that each row is divided by the splits after it.
    QList<QJsonObject> rows;
    for (const QJsonValue &row : array)
        rows.append(row.toObject());
    std::sort(rows.begin(), rows.end(), newer);
    QList<PriceBar> bars;
    double laterSplits = 1;
    for (const QJsonObject &day : qAsConst(rows)) {
        bars.append(barOf(dateOf(day.value(QLatin1String("date")).toString()), day, laterSplits));
        const double split = day.value(QLatin1String("splitFactor")).toDouble(1);
        if (split > 0 && qIsFinite(split))
            laterSplits *= split;
    }
    return answerOf(bars);
}

bool TiingoProvider::hasLivePrices() const
{
    return true;
}

// One request for each kind: stocks, currency pairs, crypto pairs.
QList<QStringList> TiingoProvider::liveBatches(const QStringList &symbols) const
{
    return batchesBy(symbols, [this](const Instrument &instrument) {
        return serves(instrument) ? QString::number(instrument.kind()) : QString();
    });
}

// A stock's IEX top of book, a currency pair's top of book, a crypto pair's
// day so far; one request for all of one kind, however many.
QNetworkRequest TiingoProvider::liveRequest(const QUrl &base, const QStringList &symbols,
                                            const QString &key) const
{
    QStringList tickers;
    for (const QString &symbol : symbols)
        tickers << tickerOf(Instrument::fromTyped(symbol));
    QUrl url;
    switch (Instrument::fromTyped(symbols.value(0)).kind()) {
    case Instrument::Stock: url = endpoint(base, address(), QStringLiteral("/iex/")); break;
    case Instrument::Currency: url = endpoint(base, address(), QStringLiteral("/tiingo/fx/top")); break;
    case Instrument::Crypto:
        url = endpoint(base, address(), QStringLiteral("/tiingo/crypto/prices"));
        url.setQuery(QStringLiteral("resampleFreq=1day"));
        break;
    }
    return listRequest(url, QStringLiteral("tickers"), tickers, "Token " + key.toUtf8());
}

// A list with a row for each ticker it knows. At IEX "last" is the last
// sale, null without an exchange agreement, "tngoLast" Tiingo's reference
// price, there either way, and "open" the session's; a currency pair's is
// the mid price; a crypto pair's the close of its day so far, under
// "priceData", and that day's open.
LiveAnswer TiingoProvider::readLive(int httpStatus, const QByteArray &body,
                                    const QStringList &symbols) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return LiveAnswer::failed(errorOf(statusFailure(httpStatus), document, body));
    if (statusFailure(httpStatus) != QuoteFailure::None)
        return LiveAnswer::failed(statusFailure(httpStatus));

    LiveAnswer answer;
    const int kind = Instrument::fromTyped(symbols.value(0)).kind();
    const QJsonArray rows = document.array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString ticker = row.value(QLatin1String("ticker")).toString();
        const LiveQuote quote = liveQuoteOf(kind, row);
        for (const QString &symbol : symbols) {
            if (!quote.price.isNull()
                && tickerOf(Instrument::fromTyped(symbol)).compare(ticker, Qt::CaseInsensitive) == 0)
                answer.quotes.insert(symbol, quote);
        }
    }
    return answer;
}

LiveQuote TiingoProvider::liveQuoteOf(int kind, const QJsonObject &row)
{
    switch (kind) {
    case Instrument::Currency:
        return {livePrice(row.value(QLatin1String("midPrice"))),
                timeOf(row.value(QLatin1String("quoteTimestamp")).toString()), QString()};
    case Instrument::Crypto: {
        const QJsonObject day = row.value(QLatin1String("priceData")).toArray().last().toObject();
        return {livePrice(day.value(QLatin1String("close"))), QDateTime(),
                livePrice(day.value(QLatin1String("open")))};
    }
    default: break;
    }
    const QString last = livePrice(row.value(QLatin1String("last")));
    const QString price = last.isNull() ? livePrice(row.value(QLatin1String("tngoLast"))) : last;
    const QString time = row.value(QLatin1String(last.isNull() ? "timestamp" : "lastSaleTimestamp")).toString();
    return {price, timeOf(time), livePrice(row.value(QLatin1String("open")))};
}

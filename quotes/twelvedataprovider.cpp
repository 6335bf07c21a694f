#include "quotes/twelvedataprovider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// Code 400 is any parameter Twelve Data cannot use; only its words tell an
// unknown symbol ("**symbol** not found: X") from the others.
QuoteFailure badParameter(const QString &message)
{
    if (message.contains(QLatin1String("not found"), Qt::CaseInsensitive))
        return QuoteFailure::UnknownSymbol;
    if (message.contains(QLatin1String("with your plan"), Qt::CaseInsensitive))
        return QuoteFailure::KeyRefused;
    return QuoteFailure::BadAnswer;
}

bool isError(const QJsonObject &object)
{
    return object.value(QLatin1String("status")).toString() == QLatin1String("error");
}

// An error object's failure; byCode is what its code says as an HTTP status.
QuoteFailure errorOf(const QJsonObject &error, QuoteFailure byCode)
{
    const QuoteFailure failure = error.value(QLatin1String("code")).toInt() == 400
                                     ? badParameter(error.value(QLatin1String("message")).toString())
                                     : byCode;
    return failure == QuoteFailure::None ? QuoteFailure::BadAnswer : failure;
}

int codeOf(const QJsonObject &error)
{
    return error.value(QLatin1String("code")).toInt();
}

// The exchange a stock is asked at, by its market identifier: Tokyo's is
// the Japan Exchange Group's. Nothing for US stocks, asked by ticker alone.
QString micOf(const Instrument &instrument)
{
    if (instrument.kind() != Instrument::Stock || instrument.exchange() == ExchangeHours::NewYork)
        return QString();
    const ExchangeHours::Exchange exchange = *instrument.exchange();
    return exchange == ExchangeHours::Tokyo ? QStringLiteral("XJPX") : ExchangeHours::mic(exchange);
}

// A US class share's letter after a dot ("BRK.B"), another exchange's stock
// by its own code ("VOD"), a pair as written ("EUR/USD").
QString symbolOf(const Instrument &instrument)
{
    if (instrument.kind() != Instrument::Stock)
        return instrument.symbol();
    return micOf(instrument).isNull() ? QuoteQuery(instrument.symbol()).ticker('.') : instrument.ticker();
}

// The newest 5,000 hours, all an answer holds: some 41 weeks of a currency pair.
const int MaxOutputSize = 5000;

}

QString TwelveDataProvider::id() const { return QStringLiteral("twelvedata"); }
QString TwelveDataProvider::name() const { return QStringLiteral("Twelve Data"); }
QUrl TwelveDataProvider::address() const
{
    return QUrl(QStringLiteral("https://api.twelvedata.com"));
}
QUrl TwelveDataProvider::keyPage() const
{
    return QUrl(QStringLiteral("https://twelvedata.com/register"));
}

// Free tier: 8 credits a minute, 800 a day.
RateLimit TwelveDataProvider::rateLimit() const { return {8, 60 * 1000}; }
RateLimit TwelveDataProvider::dailyLimit() const { return {800, 24 * 3600 * 1000}; }

bool TwelveDataProvider::serves(const Instrument &) const
{
    return true;
}

// Counted in bars: a stock's sessions, five in seven days; a currency
// pair's hours (its daily bars end at 00:00 UTC); a crypto pair's UTC days.
QNetworkRequest TwelveDataProvider::request(const QUrl &base, const QuoteQuery &query,
                                            const QString &key, const QDate &) const
{
    const Instrument &instrument = query.instrument();
    QUrl url = endpoint(base, address(), QStringLiteral("/time_series"));
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("symbol"), QuoteQuery::encoded(symbolOf(instrument)));
    if (!micOf(instrument).isNull())
        parameters.addQueryItem(QStringLiteral("mic_code"), micOf(instrument));
    switch (instrument.kind()) {
    case Instrument::Stock:
        parameters.addQueryItem(QStringLiteral("interval"), QStringLiteral("1day"));
        parameters.addQueryItem(QStringLiteral("outputsize"), QString::number(HistoryDays * 5 / 7));
        // Split-adjusted, not dividend-adjusted: its default today, asked
        // for so that a change of default cannot mix splits back in.
        parameters.addQueryItem(QStringLiteral("adjust"), QStringLiteral("splits"));
        break;
    case Instrument::Currency:
        parameters.addQueryItem(QStringLiteral("interval"), QStringLiteral("1h"));
        parameters.addQueryItem(QStringLiteral("outputsize"), QString::number(MaxOutputSize));
        parameters.addQueryItem(QStringLiteral("timezone"), QStringLiteral("UTC"));
        break;
    case Instrument::Crypto:
        parameters.addQueryItem(QStringLiteral("interval"), QStringLiteral("1day"));
        parameters.addQueryItem(QStringLiteral("outputsize"), QString::number(HistoryDays));
        parameters.addQueryItem(QStringLiteral("timezone"), QStringLiteral("UTC"));
        break;
    }
    url.setQuery(parameters);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "apikey " + key.toUtf8());
    return request;
}

// Errors come as {"code", "message", "status": "error"}, mostly with HTTP 200.
QuoteAnswer TwelveDataProvider::read(const QuoteQuery &query, int httpStatus, const QByteArray &body) const
{
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    if (isError(root))
        return QuoteAnswer::failed(errorOf(root, statusFailure(codeOf(root))));
    if (statusFailure(httpStatus) != QuoteFailure::None)
        return QuoteAnswer::failed(statusFailure(httpStatus));
    if (!root.value(QLatin1String("values")).isArray())
        return QuoteAnswer::failed(QuoteFailure::BadAnswer);

    const QJsonArray rows = root.value(QLatin1String("values")).toArray();
    if (query.instrument().kind() == Instrument::Currency) {
        QList<Hour> hours;
        for (const QJsonValue &row : rows) {
            const QJsonObject hour = row.toObject();
            hours.append({utcTimeOf(hour.value(QLatin1String("datetime")).toString()), barOf(QDate(), hour)});
        }
        return answerOf(sessionsOf(hours, query.instrument().market()));
    }
    QList<PriceBar> bars;
    for (const QJsonValue &row : rows) {
        const QJsonObject day = row.toObject();
        bars.append(barOf(dateOf(day.value(QLatin1String("datetime")).toString()), day));
    }
    return answerOf(bars);
}

bool TwelveDataProvider::hasLivePrices() const
{
    return true;
}

bool TwelveDataProvider::chargesLivePerSymbol() const
{
    return true;
}

// US stocks and pairs together, each other exchange's stocks on their own:
// a request names one exchange.
QList<QStringList> TwelveDataProvider::liveBatches(const QStringList &symbols) const
{
    return batchesBy(symbols, [](const Instrument &instrument) {
        const QString mic = micOf(instrument);
        return mic.isNull() ? QStringLiteral("") : mic;
    });
}

QNetworkRequest TwelveDataProvider::liveRequest(const QUrl &base, const QStringList &symbols,
                                                const QString &key) const
{
    QStringList tickers;
    for (const QString &symbol : symbols)
        tickers << symbolOf(Instrument::fromTyped(symbol));
    QUrl url = endpoint(base, address(), QStringLiteral("/quote"));
    const QString mic = micOf(Instrument::fromTyped(symbols.value(0)));
    if (!mic.isNull())
        url.setQuery(QStringLiteral("mic_code=") + mic);
    return listRequest(url, QStringLiteral("symbol"), tickers, "apikey " + key.toUtf8());
}

// The quote of the day under way: its "close" the last price, its "open"
// the session's, "last_quote_at" when the last price was taken (seconds
// since 1970). One symbol answers its quote; several an object with one such
// answer, or an error, under each symbol. A symbol it does not know is no
// failure of the request: that symbol just has no price.
LiveAnswer TwelveDataProvider::readLive(int httpStatus, const QByteArray &body,
                                        const QStringList &symbols) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject root = document.object();
    if (!document.isObject())
        return LiveAnswer::failed(statusFailure(httpStatus) == QuoteFailure::None ? QuoteFailure::BadAnswer
                                                                                  : statusFailure(httpStatus));
    LiveAnswer answer;
    if (isError(root)) {
        const QuoteFailure failure = errorOf(root, statusFailure(codeOf(root)));
        return failure == QuoteFailure::UnknownSymbol ? answer : LiveAnswer::failed(failure);
    }
    for (const QString &symbol : symbols) {
        const QJsonObject one = symbols.size() == 1 ? root : root.value(symbolOf(Instrument::fromTyped(symbol))).toObject();
        if (isError(one)) {
            const QuoteFailure failure = errorOf(one, statusFailure(codeOf(one)));
            if (failure != QuoteFailure::UnknownSymbol)
                return LiveAnswer::failed(failure);
            continue;
        }
        const QString price = livePrice(one.value(QLatin1String("close")));
        const QJsonValue taken = one.value(QLatin1String("last_quote_at"));
        if (!price.isNull()) {
            answer.quotes.insert(symbol, {price,
                                          taken.isDouble() ? QDateTime::fromSecsSinceEpoch(qint64(taken.toDouble()), Qt::UTC)
                                                           : QDateTime(),
                                          livePrice(one.value(QLatin1String("open")))});
        }
    }
    if (answer.quotes.isEmpty() && statusFailure(httpStatus) != QuoteFailure::None)
        return LiveAnswer::failed(statusFailure(httpStatus));
    return answer;
}

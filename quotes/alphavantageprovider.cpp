#include "quotes/alphavantageprovider.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

const char *const PriceNames[] = {"1. open", "2. high", "3. low", "4. close"};

// Its notices: rate limits (per second, minute or day), or a key that cannot
// have the prices (the demo key, an invalid key, a premium endpoint).
QuoteFailure noticeFailure(const QString &notice)
{
    if (notice.contains(QLatin1String("limit"), Qt::CaseInsensitive)
        || notice.contains(QLatin1String("frequency"), Qt::CaseInsensitive))
        return QuoteFailure::LimitReached;
    if (notice.contains(QLatin1String("API key"), Qt::CaseInsensitive)
        || notice.contains(QLatin1String("premium"), Qt::CaseInsensitive))
        return QuoteFailure::KeyRefused;
    return QuoteFailure::BadAnswer;
}

// The suffix of a stock of another exchange it has prices of ("TSCO.LON");
// null where it has none.
QString suffixOf(ExchangeHours::Exchange exchange)
{
    switch (exchange) {
    case ExchangeHours::London: return QStringLiteral("LON");
    case ExchangeHours::Xetra: return QStringLiteral("DEX");
    case ExchangeHours::Paris: return QStringLiteral("PAR");
    case ExchangeHours::Amsterdam: return QStringLiteral("AMS");
    case ExchangeHours::Toronto: return QStringLiteral("TRT");
    default: return QString();
    }
}

// A US class share's letter after a hyphen ("BRK-A"), another exchange's
// stock with its suffix ("VOD.LON"); one of an exchange it has no prices of
// as written, for it to say it knows no such symbol.
QString stockSymbolOf(const Instrument &instrument)
{
    const ExchangeHours::Exchange exchange = instrument.exchange().value_or(ExchangeHours::NewYork);
    if (exchange == ExchangeHours::NewYork)
        return QuoteQuery(instrument.symbol()).ticker('-');
    const QString suffix = suffixOf(exchange);
    return suffix.isNull() ? instrument.symbol() : instrument.ticker() + QLatin1Char('.') + suffix;
}

// Where an answer keeps its rows: a stock's days, a currency pair's hours
// (its daily bars end at 00:00 UTC), a crypto pair's UTC days.
QString seriesOf(Instrument::Kind kind)
{
    switch (kind) {
    case Instrument::Currency: return QStringLiteral("Time Series FX (60min)");
    case Instrument::Crypto: return QStringLiteral("Time Series (Digital Currency Daily)");
    default: return QStringLiteral("Time Series (Daily)");
    }
}

}

QString AlphaVantageProvider::id() const { return QStringLiteral("alphavantage"); }
QString AlphaVantageProvider::name() const { return QStringLiteral("Alpha Vantage"); }
QUrl AlphaVantageProvider::address() const
{
    return QUrl(QStringLiteral("https://www.alphavantage.co"));
}
QUrl AlphaVantageProvider::keyPage() const
{
    return QUrl(QStringLiteral("https://www.alphavantage.co/support/#api-key"));
}

// Free tier: about one request a second, 25 a day.
RateLimit AlphaVantageProvider::rateLimit() const { return {1, 1000}; }
RateLimit AlphaVantageProvider::dailyLimit() const { return {25, 24 * 3600 * 1000}; }

QString AlphaVantageProvider::note() const
{
    return QCoreApplication::translate("QuoteProvider",
                                       "Its free daily prices are not adjusted for splits.");
}

bool AlphaVantageProvider::serves(const Instrument &instrument) const
{
    return instrument.kind() != Instrument::Stock || instrument.exchange() == ExchangeHours::NewYork
           || !suffixOf(*instrument.exchange()).isNull();
}

QNetworkRequest AlphaVantageProvider::request(const QUrl &base, const QuoteQuery &query,
                                              const QString &key, const QDate &) const
{
    const Instrument &instrument = query.instrument();
    QUrl url = endpoint(base, address(), QStringLiteral("/query"));
    QUrlQuery parameters;
    switch (instrument.kind()) {
    case Instrument::Stock:
        parameters.addQueryItem(QStringLiteral("function"), QStringLiteral("TIME_SERIES_DAILY"));
        parameters.addQueryItem(QStringLiteral("symbol"), QuoteQuery::encoded(stockSymbolOf(instrument)));
        // The latest 100 sessions, all its free tier gives: a record of 99
        // days, about 19 weeks or 3 months.
        parameters.addQueryItem(QStringLiteral("outputsize"), QStringLiteral("compact"));
        break;
    case Instrument::Currency:
        parameters.addQueryItem(QStringLiteral("function"), QStringLiteral("FX_INTRADAY"));
        parameters.addQueryItem(QStringLiteral("from_symbol"), instrument.base());
        parameters.addQueryItem(QStringLiteral("to_symbol"), instrument.quote());
        parameters.addQueryItem(QStringLiteral("interval"), QStringLiteral("60min"));
        parameters.addQueryItem(QStringLiteral("outputsize"), QStringLiteral("full"));
        break;
    case Instrument::Crypto:
        parameters.addQueryItem(QStringLiteral("function"), QStringLiteral("DIGITAL_CURRENCY_DAILY"));
        parameters.addQueryItem(QStringLiteral("symbol"), instrument.base());
        parameters.addQueryItem(QStringLiteral("market"), instrument.quote());
        break;
    }
    // The only place it takes the key; no message ever shows the address.
    parameters.addQueryItem(QStringLiteral("apikey"), QuoteQuery::encoded(key));
    url.setQuery(parameters);
    return QNetworkRequest(url);
}

// Every answer comes with HTTP 200: an unknown symbol as "Error Message",
// limits and key notices as "Information" or "Note". Prices are as traded.
QuoteAnswer AlphaVantageProvider::read(const QuoteQuery &query, int httpStatus, const QByteArray &body) const
{
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    const QString error = root.value(QLatin1String("Error Message")).toString();
    if (!error.isEmpty()) {
        return QuoteAnswer::failed(error.contains(QLatin1String("apikey"), Qt::CaseInsensitive)
                                       ? QuoteFailure::KeyRefused
                                       : QuoteFailure::UnknownSymbol);
    }
    const QString information = root.value(QLatin1String("Information")).toString()
                                + root.value(QLatin1String("Note")).toString();
    if (!information.isEmpty())
        return QuoteAnswer::failed(noticeFailure(information));
    if (statusFailure(httpStatus) != QuoteFailure::None)
        return QuoteAnswer::failed(statusFailure(httpStatus));
    const Instrument::Kind kind = query.instrument().kind();
    const QJsonValue series = root.value(seriesOf(kind));
    if (!series.isObject())
        return QuoteAnswer::failed(QuoteFailure::BadAnswer);

    const QJsonObject days = series.toObject();
    if (kind == Instrument::Currency) {
        QList<Hour> hours;
        for (auto hour = days.begin(); hour != days.end(); ++hour)
            hours.append({utcTimeOf(hour.key()), barOf(QDate(), hour.value().toObject(), PriceNames)});
        return answerOf(sessionsOf(hours, query.instrument().market()));
    }
    QList<PriceBar> bars;
    for (auto day = days.begin(); day != days.end(); ++day) {
        bars.append(barOf(QDate::fromString(day.key(), Qt::ISODate), day.value().toObject(),
                          PriceNames));
    }
    return answerOf(bars);
}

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

QNetworkRequest AlphaVantageProvider::request(const QUrl &base, const QuoteQuery &query,
                                              const QString &key, const QDate &) const
{
    QUrl url = endpoint(base, address(), QStringLiteral("/query"));
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("function"), QStringLiteral("TIME_SERIES_DAILY"));
    parameters.addQueryItem(QStringLiteral("symbol"), QuoteQuery::encoded(query.ticker('-')));
    // The latest 100 sessions, all its free tier gives: a record of 99 days,
    // about 19 weeks or 3 months.
    parameters.addQueryItem(QStringLiteral("outputsize"), QStringLiteral("compact"));
    // The only place it takes the key; no message ever shows the address.
    parameters.addQueryItem(QStringLiteral("apikey"), QuoteQuery::encoded(key));
    url.setQuery(parameters);
    return QNetworkRequest(url);
}

// Every answer comes with HTTP 200: an unknown symbol as "Error Message",
// limits and key notices as "Information" or "Note". Prices are as traded.
QuoteAnswer AlphaVantageProvider::read(int httpStatus, const QByteArray &body) const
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
    const QJsonValue series = root.value(QLatin1String("Time Series (Daily)"));
    if (!series.isObject())
        return QuoteAnswer::failed(QuoteFailure::BadAnswer);

    QList<PriceBar> bars;
    const QJsonObject days = series.toObject();
    for (auto day = days.begin(); day != days.end(); ++day) {
        bars.append(barOf(QDate::fromString(day.key(), Qt::ISODate), day.value().toObject(),
                          PriceNames));
    }
    return answerOf(bars);
}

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

// Free tier: 8 requests a minute.
RateLimit TwelveDataProvider::rateLimit() const { return {8, 60 * 1000}; }

QNetworkRequest TwelveDataProvider::request(const QUrl &base, const QuoteQuery &query,
                                            const QString &key, const QDate &) const
{
    QUrl url = endpoint(base, address(), QStringLiteral("/time_series"));
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("symbol"), QuoteQuery::encoded(query.ticker('.')));
    parameters.addQueryItem(QStringLiteral("interval"), QStringLiteral("1day"));
    // Counted in sessions: five in seven days.
    parameters.addQueryItem(QStringLiteral("outputsize"), QString::number(HistoryDays * 5 / 7));
    // Split-adjusted, not dividend-adjusted: its default today, asked for
    // so that a change of default cannot mix splits back in.
    parameters.addQueryItem(QStringLiteral("adjust"), QStringLiteral("splits"));
    url.setQuery(parameters);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "apikey " + key.toUtf8());
    return request;
}

// Errors come as {"code", "message", "status": "error"}, mostly with HTTP 200.
QuoteAnswer TwelveDataProvider::read(int httpStatus, const QByteArray &body) const
{
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    if (root.value(QLatin1String("status")).toString() == QLatin1String("error")) {
        const int code = root.value(QLatin1String("code")).toInt();
        const QuoteFailure failure = code == 400
                                         ? badParameter(root.value(QLatin1String("message")).toString())
                                         : statusFailure(code);
        return QuoteAnswer::failed(failure == QuoteFailure::None ? QuoteFailure::BadAnswer : failure);
    }
    if (statusFailure(httpStatus) != QuoteFailure::None)
        return QuoteAnswer::failed(statusFailure(httpStatus));
    if (!root.value(QLatin1String("values")).isArray())
        return QuoteAnswer::failed(QuoteFailure::BadAnswer);

    QList<PriceBar> bars;
    const QJsonArray rows = root.value(QLatin1String("values")).toArray();
    for (const QJsonValue &row : rows) {
        const QJsonObject day = row.toObject();
        bars.append(barOf(dateOf(day.value(QLatin1String("datetime")).toString()), day));
    }
    return answerOf(bars);
}

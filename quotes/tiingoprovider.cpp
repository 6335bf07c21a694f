#include "quotes/tiingoprovider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

QuoteFailure detailFailure(const QString &detail)
{
    const QString text = detail.toLower();
    if (text.contains(QLatin1String("token")))
        return QuoteFailure::KeyRefused;
    if (text.contains(QLatin1String("not found")))
        return QuoteFailure::UnknownSymbol;
    if (text.contains(QLatin1String("limit")) || text.contains(QLatin1String("allocation")))
        return QuoteFailure::LimitReached;
    return QuoteFailure::BadAnswer;
}

}

QString TiingoProvider::id() const { return QStringLiteral("tiingo"); }
QString TiingoProvider::name() const { return QStringLiteral("Tiingo"); }
QUrl TiingoProvider::address() const { return QUrl(QStringLiteral("https://api.tiingo.com")); }
QUrl TiingoProvider::keyPage() const
{
    return QUrl(QStringLiteral("https://www.tiingo.com/account/api/token"));
}

// Free tier: 50 requests an hour.
RateLimit TiingoProvider::rateLimit() const { return {50, 3600 * 1000}; }

QNetworkRequest TiingoProvider::request(const QUrl &base, const QuoteQuery &query,
                                        const QString &key, const QDate &today) const
{
    QUrl url = endpoint(base, address(),
                        QStringLiteral("/tiingo/daily/%1/prices").arg(encoded(ticker(query.symbol(), '-'))));
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("startDate"),
                            today.addDays(-HistoryDays).toString(Qt::ISODate));
    parameters.addQueryItem(QStringLiteral("token"), encoded(key));
    url.setQuery(parameters);
    return QNetworkRequest(url);
}

QuoteAnswer TiingoProvider::read(int httpStatus, const QByteArray &body) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        // {"detail": "..."} says what went wrong, better than the status.
        QuoteFailure failure = detailFailure(document.object().value(QLatin1String("detail")).toString());
        if (failure == QuoteFailure::BadAnswer && statusFailure(httpStatus) != QuoteFailure::None)
            failure = statusFailure(httpStatus);
        return QuoteAnswer::failed(failure);
    }
    if (statusFailure(httpStatus) != QuoteFailure::None)
        return QuoteAnswer::failed(statusFailure(httpStatus));
    if (!document.isArray())
        return QuoteAnswer::failed(QuoteFailure::BadAnswer);

    QList<PriceBar> bars;
    const QJsonArray rows = document.array();
    for (const QJsonValue &row : rows) {
        const QJsonObject day = row.toObject();
        bars.append(barOf(dateOf(day.value(QLatin1String("date")).toString()), day));
    }
    return answerOf(bars);
}

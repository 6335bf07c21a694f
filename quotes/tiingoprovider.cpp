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
                        QStringLiteral("/tiingo/daily/%1/prices").arg(QuoteQuery::encoded(query.ticker('-'))));
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("startDate"),
                            today.addDays(-HistoryDays).toString(Qt::ISODate));
    url.setQuery(parameters);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Token " + key.toUtf8());
    return request;
}

// Errors come as {"detail": "..."}, some limits as plain text, with HTTP 200
// as often as not. Prices are raw; each row's splitFactor is the split that
// took effect that day.
QuoteAnswer TiingoProvider::read(int httpStatus, const QByteArray &body) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return QuoteAnswer::failed(errorOf(statusFailure(httpStatus), document, body));
    if (statusFailure(httpStatus) != QuoteFailure::None)
        return QuoteAnswer::failed(statusFailure(httpStatus));

    // Newest first, so that each row is divided by the splits after it.
    QList<QJsonObject> rows;
    const QJsonArray array = document.array();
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

// IEX's top of book: one request for all symbols, however many.
QNetworkRequest TiingoProvider::liveRequest(const QUrl &base, const QStringList &symbols,
                                            const QString &key) const
{
    return listRequest(endpoint(base, address(), QStringLiteral("/iex/")), QStringLiteral("tickers"),
                       symbols, '-', "Token " + key.toUtf8());
}

// A list with a row for each ticker it knows. "last" is IEX's last sale,
// null without an exchange agreement; "tngoLast" is Tiingo's reference
// price, there either way.
LiveAnswer TiingoProvider::readLive(int httpStatus, const QByteArray &body,
                                    const QStringList &symbols) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return LiveAnswer::failed(errorOf(statusFailure(httpStatus), document, body));
    if (statusFailure(httpStatus) != QuoteFailure::None)
        return LiveAnswer::failed(statusFailure(httpStatus));

    LiveAnswer answer;
    const QJsonArray rows = document.array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString ticker = row.value(QLatin1String("ticker")).toString().toUpper();
        const QString last = livePrice(row.value(QLatin1String("last")));
        const QString price = last.isNull() ? livePrice(row.value(QLatin1String("tngoLast"))) : last;
        const QString time = row.value(QLatin1String(last.isNull() ? "timestamp" : "lastSaleTimestamp")).toString();
        for (const QString &symbol : symbols) {
            if (!price.isNull() && QuoteQuery(symbol).ticker('-') == ticker)
                answer.quotes.insert(symbol, {price, timeOf(time)});
        }
    }
    return answer;
}

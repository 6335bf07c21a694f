#include "quotes/quoteprovider.h"

#include "quotes/alphavantageprovider.h"
#include "quotes/tiingoprovider.h"
#include "quotes/twelvedataprovider.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace {

// A price as plain decimal text, or a null string when it is none.
QString priceText(const QJsonValue &value, double divisor)
{
    double number = 0;
    bool ok = false;
    if (value.isDouble()) {
        number = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        number = value.toString().toDouble(&ok);
    }
    number /= divisor;
    if (!ok || !qIsFinite(number))
        return QString();
    // Providers send 123.4500 or 123.45000 for 123.45; two places at least,
    // as prices are written.
    QString text = QString::number(number, 'f', 6);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
}

}

std::unique_ptr<QuoteProvider> QuoteProvider::create(const QString &id)
{
    if (id == QLatin1String("tiingo"))
        return std::make_unique<TiingoProvider>();
    if (id == QLatin1String("twelvedata"))
        return std::make_unique<TwelveDataProvider>();
    if (id == QLatin1String("alphavantage"))
        return std::make_unique<AlphaVantageProvider>();
    return nullptr;
}

QStringList QuoteProvider::ids()
{
    return {QStringLiteral("tiingo"), QStringLiteral("twelvedata"),
            QStringLiteral("alphavantage")};
}

QString QuoteProvider::note() const
{
    return QString();
}

bool QuoteProvider::hasLivePrices() const
{
    return false;
}

bool QuoteProvider::chargesLivePerSymbol() const
{
    return false;
}

int QuoteProvider::liveCredits(int symbols) const
{
    return chargesLivePerSymbol() ? symbols : 1;
}

QNetworkRequest QuoteProvider::liveRequest(const QUrl &, const QStringList &, const QString &) const
{
    return QNetworkRequest();
}

LiveAnswer QuoteProvider::readLive(int, const QByteArray &, const QStringList &) const
{
    return LiveAnswer::failed(QuoteFailure::BadAnswer);
}

QNetworkRequest QuoteProvider::listRequest(QUrl url, const QString &parameter,
                                           const QStringList &symbols, QChar separator,
                                           const QByteArray &authorization)
{
    QStringList tickers;
    for (const QString &symbol : symbols)
        tickers << QuoteQuery::encoded(QuoteQuery(symbol).ticker(separator));
    url.setQuery(parameter + QLatin1Char('=') + tickers.join(QLatin1Char(',')));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", authorization);
    return request;
}

QString QuoteProvider::livePrice(const QJsonValue &value)
{
    const QString text = priceText(value, 1);
    return text.toDouble() > 0 ? text : QString();
}

// Fractions beyond milliseconds are dropped: the date parser takes no more.
QDateTime QuoteProvider::timeOf(const QString &text)
{
    static const QRegularExpression fraction(QStringLiteral("(\\.\\d{1,3})\\d*"));
    QString trimmed = text;
    trimmed.replace(fraction, QStringLiteral("\\1"));
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs);
}

QUrl QuoteProvider::endpoint(const QUrl &base, const QUrl &address, const QString &path)
{
    QUrl url = base.isValid() && !base.host().isEmpty() ? base : address;
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

QDate QuoteProvider::dateOf(const QString &text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

PriceBar QuoteProvider::barOf(const QDate &date, const QJsonObject &row,
                              const char *const names[4], double divisor)
{
    return {date, priceText(row.value(QLatin1String(names[0])), divisor),
            priceText(row.value(QLatin1String(names[1])), divisor),
            priceText(row.value(QLatin1String(names[2])), divisor),
            priceText(row.value(QLatin1String(names[3])), divisor)};
}

PriceBar QuoteProvider::barOf(const QDate &date, const QJsonObject &row, double divisor)
{
    static const char *const names[] = {"open", "high", "low", "close"};
    return barOf(date, row, names, divisor);
}

QuoteAnswer QuoteProvider::answerOf(const QList<PriceBar> &rows)
{
    if (rows.isEmpty())
        return QuoteAnswer::failed(QuoteFailure::UnknownSymbol);
    QuoteAnswer answer;
    for (const PriceBar &row : rows) {
        if (row.date.isValid())
            answer.bars.append(row);
    }
    if (answer.bars.isEmpty())
        answer.failure = QuoteFailure::BadAnswer;
    return answer;
}

QuoteFailure QuoteProvider::statusFailure(int httpStatus)
{
    switch (httpStatus) {
    case 401:
    case 403: return QuoteFailure::KeyRefused;
    case 404: return QuoteFailure::UnknownSymbol;
    case 429: return QuoteFailure::LimitReached;
    default: return httpStatus >= 200 && httpStatus < 300 ? QuoteFailure::None
                                                            : QuoteFailure::BadAnswer;
    }
}

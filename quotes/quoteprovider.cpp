#include "quotes/quoteprovider.h"

#include "quotes/alphavantageprovider.h"
#include "quotes/tiingoprovider.h"
#include "quotes/twelvedataprovider.h"

#include <QJsonObject>
#include <QJsonValue>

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

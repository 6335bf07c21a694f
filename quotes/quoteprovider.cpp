#include "quotes/quoteprovider.h"

#include "quotes/alphavantageprovider.h"
#include "quotes/tiingoprovider.h"
#include "quotes/twelvedataprovider.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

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

QUrl QuoteProvider::endpoint(const QUrl &base, const QUrl &address, const QString &path)
{
    QUrl url = base.isValid() && !base.host().isEmpty() ? base : address;
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

QString QuoteProvider::encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), "."));
}

QString QuoteProvider::ticker(const QString &symbol, QChar separator)
{
    static const QRegularExpression classShare(QStringLiteral("^([A-Za-z0-9]+)[ .\\-/]([A-Za-z])$"));
    const QString trimmed = symbol.trimmed().toUpper();
    const QRegularExpressionMatch match = classShare.match(trimmed);
    if (!match.hasMatch())
        return trimmed;
    return match.captured(1) + separator + match.captured(2);
}

QString QuoteProvider::priceText(const QJsonValue &value)
{
    double number = 0;
    bool ok = false;
    if (value.isDouble()) {
        number = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        number = value.toString().toDouble(&ok);
    }
    if (!ok || !qIsFinite(number))
        return QString();
    // Providers send 123.4500 or 123.45000 for 123.45; two places at least,
    // as prices are written.
    QString text = QString::number(number, 'f', 6);
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
}

QDate QuoteProvider::dateOf(const QString &text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

PriceBar QuoteProvider::barOf(const QDate &date, const QJsonObject &row,
                              const char *const names[4])
{
    return {date, priceText(row.value(QLatin1String(names[0]))),
            priceText(row.value(QLatin1String(names[1]))),
            priceText(row.value(QLatin1String(names[2]))),
            priceText(row.value(QLatin1String(names[3])))};
}

PriceBar QuoteProvider::barOf(const QDate &date, const QJsonObject &row)
{
    static const char *const names[] = {"open", "high", "low", "close"};
    return barOf(date, row, names);
}

QuoteAnswer QuoteProvider::answerOf(const QList<PriceBar> &bars, const QTimeZone &zone)
{
    for (const PriceBar &bar : bars) {
        if (!bar.date.isValid() || bar.open.isNull() || bar.high.isNull() || bar.low.isNull()
            || bar.close.isNull())
            return QuoteAnswer::failed(QuoteFailure::BadAnswer);
    }
    if (bars.isEmpty())
        return QuoteAnswer::failed(QuoteFailure::UnknownSymbol);
    QuoteAnswer answer;
    answer.bars = bars;
    answer.zone = zone;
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

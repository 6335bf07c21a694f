#include "quotes/quoteprovider.h"

#include "quotes/alphavantageprovider.h"
#include "quotes/market.h"
#include "quotes/tiingoprovider.h"
#include "quotes/twelvedataprovider.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>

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

// Of two prices written as text, the larger (or the smaller).
const QString &extreme(const QString &a, const QString &b, bool larger)
{
    return (b.toDouble() > a.toDouble()) == larger ? b : a;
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

QString QuoteProvider::unservedText(const Instrument &instrument) const
{
    if (serves(instrument) || !instrument.exchange())
        return QString();
    QStringList others;
    for (const QString &other : ids()) {
        const auto provider = create(other);
        if (other != id() && provider->serves(instrument))
            others << provider->name();
    }
    const QString market = ExchangeHours::name(*instrument.exchange());
    if (others.size() > 1) {
        return QCoreApplication::translate("QuoteProvider", "%1 has no %2 prices; %3 and %4 do")
            .arg(name(), market, others.at(0), others.at(1));
    }
    return QCoreApplication::translate("QuoteProvider", "%1 has no %2 prices; %3 does")
        .arg(name(), market, others.value(0));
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

QList<QStringList> QuoteProvider::liveBatches(const QStringList &) const
{
    return {};
}

QList<QStringList> QuoteProvider::batchesBy(const QStringList &symbols,
                                            const std::function<QString(const Instrument &)> &key)
{
    QStringList keys;
    QList<QStringList> batches;
    for (const QString &symbol : symbols) {
        const QString batch = key(Instrument::fromTyped(symbol));
        if (batch.isNull())
            continue;
        if (!keys.contains(batch)) {
            keys << batch;
            batches.append(QStringList());
        }
        batches[keys.indexOf(batch)] << symbol;
    }
    return batches;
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
                                           const QStringList &tickers, const QByteArray &authorization)
{
    QStringList encoded;
    for (const QString &ticker : tickers)
        encoded << QuoteQuery::encoded(ticker);
    const QString others = url.query(QUrl::FullyEncoded);
    url.setQuery(parameter + QLatin1Char('=') + encoded.join(QLatin1Char(','))
                 + (others.isEmpty() ? QString() : QLatin1Char('&') + others));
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

QDateTime QuoteProvider::utcTimeOf(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    time.setTimeSpec(Qt::UTC);
    return time;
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

QList<PriceBar> QuoteProvider::sessionsOf(QList<Hour> hours, const Market &market)
{
    std::sort(hours.begin(), hours.end(),
              [](const Hour &a, const Hour &b) { return a.start < b.start; });
    QList<PriceBar> sessions;
    for (const Hour &hour : qAsConst(hours)) {
        const QDate session = market.today(hour.start);
        if (!market.isSession(session))
            continue;
        PriceBar prices = hour.prices;
        prices.date = session;
        if (sessions.isEmpty() || sessions.last().date != session) {
            sessions.append(prices);
        } else {
            PriceBar &bar = sessions.last();
            bar.high = extreme(bar.high, prices.high, true);
            bar.low = extreme(bar.low, prices.low, false);
            bar.close = bar.close.isNull() ? QString() : prices.close;
        }
        if (!prices.isPlausible())
            sessions.last().close = QString();
    }
    if (!sessions.isEmpty())
        sessions.removeFirst();
    return sessions;
}

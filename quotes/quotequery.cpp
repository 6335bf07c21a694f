#include "quotes/quotequery.h"

#include "quotes/periodaggregator.h"

const char QuoteQuery::ServiceHost[] = "query.tallowick.example";
const char QuoteQuery::ServicePath[] = "/v1/public/yql";
const QList<QuoteQuery::Period> QuoteQuery::Periods = {Daily, Weekly, Monthly};

namespace {

const QTime ExchangeClose(16, 0);
const char SymbolStart[] = "?s=";
// The statement's period, "&g=d\"", where its symbol ends.
const char PeriodStart[] = "&g=";
const char PeriodLetters[] = "dwm";

// Undoes the script engine's escape(): %XX is a Latin-1 character, %uXXXX a
// UTF-16 unit.
QString unescape(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        bool ok = false;
        if (text.at(i) == QLatin1Char('%') && text.mid(i + 1, 1) == QLatin1String("u")) {
            const ushort unit = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok && text.mid(i + 2, 4).size() == 4) {
                out += QChar(unit);
                i += 5;
                continue;
            }
        } else if (text.at(i) == QLatin1Char('%')) {
            const ushort byte = text.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok && text.mid(i + 1, 2).size() == 2) {
                out += QChar(byte);
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// The statement as the page wrote it, one level of escaping taken off. The
// raw query is split before decoding: the symbol's own '&' is still %26.
QString statementOf(const QUrl &url)
{
    const QStringList parameters = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString &parameter : parameters) {
        if (parameter.startsWith(QLatin1String("q=")))
            return unescape(parameter.mid(2));
    }
    return QString();
}

bool isWeekend(const QDate &date)
{
    return date.dayOfWeek() >= Qt::Saturday;
}

}

QuoteQuery::QuoteQuery(const QString &symbol, Period period)
    : sym(symbol)
    , per(period)
{
}

bool QuoteQuery::isQuoteRequest(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String(ServiceHost)
           && url.path() == QLatin1String(ServicePath);
}

std::optional<QuoteQuery> QuoteQuery::fromRequest(const QUrl &url)
{
    if (!isQuoteRequest(url))
        return std::nullopt;
    const QString statement = statementOf(url);
    const int start = statement.indexOf(QLatin1String(SymbolStart));
    int end = -1;
    Period period = Daily;
    for (const Period candidate : Periods) {
        const QString ending = QLatin1String(PeriodStart) + QLatin1Char(PeriodLetters[candidate])
                               + QLatin1Char('"');
        const int at = statement.lastIndexOf(ending);
        if (at > end) {
            end = at;
            period = candidate;
        }
    }
    if (start < 0 || end < start + 3)
        return std::nullopt;
    const int symbolStart = start + int(qstrlen(SymbolStart));
    return QuoteQuery(statement.mid(symbolStart, end - symbolStart), period);
}

QString QuoteQuery::periodName() const
{
    switch (per) {
    case Weekly: return QStringLiteral("weekly");
    case Monthly: return QStringLiteral("monthly");
    default: return QStringLiteral("daily");
    }
}

std::optional<PriceBar> QuoteQuery::pick(const QList<PriceBar> &bars, const QDateTime &now,
                                         const QTimeZone &exchangeZone) const
{
    const QDateTime local = now.toTimeZone(exchangeZone);
    std::optional<PriceBar> newest;
    for (const PriceBar &bar : bars) {
        const bool complete = bar.date < local.date()
                              || (bar.date == local.date() && local.time() >= ExchangeClose);
        if (complete && (!newest || bar.date > newest->date))
            newest = bar;
    }
    return newest;
}

QDate QuoteQuery::lastClosedSession(const QDateTime &now) const
{
    if (per != Daily)
        return PeriodAggregator(per, defaultExchangeZone()).lastEnded(now);
    const QDateTime local = now.toTimeZone(defaultExchangeZone());
    QDate session = local.date();
    if (local.time() < ExchangeClose)
        session = session.addDays(-1);
    while (isWeekend(session))
        session = session.addDays(-1);
    return session;
}

QTime QuoteQuery::closingTime()
{
    return ExchangeClose;
}

QTimeZone QuoteQuery::defaultExchangeZone()
{
    return QTimeZone(QByteArrayLiteral("America/New_York"));
}

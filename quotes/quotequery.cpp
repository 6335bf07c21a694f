#include "quotes/quotequery.h"

#include "core/scripttext.h"

#include <QRegularExpression>
#include <QUrlQuery>

const char QuoteQuery::ServiceHost[] = "query.tallowick.example";
const char QuoteQuery::ServicePath[] = "/v1/public/yql";
const QList<QuoteQuery::Period> QuoteQuery::Periods = {Daily, Weekly, Monthly};

namespace {

const char SymbolStart[] = "?s=";
// The statement's period, "&g=d\"", where its symbol ends.
const char PeriodStart[] = "&g=";
const char PeriodLetters[] = "dwm";

// The statement as the page wrote it, one level of escaping taken off. The
// raw query is split before decoding: the symbol's own '&' is still %26.
QString statementOf(const QUrl &url)
{
    const QStringList parameters = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    for (const QString &parameter : parameters) {
        if (parameter.startsWith(QLatin1String("q=")))
            return ScriptText::unescape(parameter.mid(2));
    }
    return QString();
}

// The symbol with a class share's separator made separator; any other
// symbol as it is.
QString classSeparated(const QString &symbol, QChar separator)
{
    static const QRegularExpression classShare(QStringLiteral("^([A-Z0-9]+)[ .\\-/]([A-E])$"));
    const QRegularExpressionMatch match = classShare.match(symbol);
    return match.hasMatch() ? match.captured(1) + separator + match.captured(2) : symbol;
}

}

QuoteQuery::QuoteQuery(const Instrument &instrument, Period period, Content content)
    : what(instrument)
    , per(period)
    , wanted(content)
{
}

QuoteQuery::QuoteQuery(const QString &typed, Period period, Content content)
    : QuoteQuery(Instrument::fromTyped(typed), period, content)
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
    const bool record = QUrlQuery(url).queryItemValue(QStringLiteral("record")) == QLatin1String("1");
    return QuoteQuery(statement.mid(symbolStart, end - symbolStart), period,
                      record ? WithHistory : BarOnly);
}

QString QuoteQuery::periodName() const
{
    switch (per) {
    case Weekly: return QStringLiteral("weekly");
    case Monthly: return QStringLiteral("monthly");
    default: return QStringLiteral("daily");
    }
}

QString QuoteQuery::ticker(QChar separator) const
{
    return classSeparated(what.symbol(), separator);
}


QString QuoteQuery::encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), "."));
}

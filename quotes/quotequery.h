#ifndef QUOTEQUERY_H
#define QUOTEQUERY_H

#include "quotes/quoteanswer.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

// What a page asks the quote service for, read back out of its request, and
// which of a provider's daily bars answers a day (PeriodAggregator makes the
// weeks and months).
class QuoteQuery
{
public:
    // The statement's final "&g=d", "&g=w" or "&g=m".
    enum Period { Daily, Weekly, Monthly };
    static const QList<Period> Periods;

    // The host and path the pages send their quote requests to.
    static const char ServiceHost[];
    static const char ServicePath[];

    static bool isQuoteRequest(const QUrl &url);

    // The symbol is everything between "?s=" and the statement's final
    // "&g=d\"" (or w, m), so symbols holding '&', blanks or quotes survive.
    // Nothing when the statement is not a quote query.
    static std::optional<QuoteQuery> fromRequest(const QUrl &url);

    QuoteQuery(const QString &symbol = QString(), Period period = Daily);

    QString symbol() const { return sym; }
    Period period() const { return per; }
    // Names the period in cache entries.
    QString periodName() const;

    // The newest daily bar that is complete at now. A bar of the current
    // session in the exchange's zone counts only once the exchange has closed.
    std::optional<PriceBar> pick(const QList<PriceBar> &bars, const QDateTime &now,
                                 const QTimeZone &exchangeZone) const;

    // The newest session that has closed at now (weekends skipped), or the
    // last weekday of the newest week or month that has ended: a cached
    // answer stays good until this moves on.
    QDate lastClosedSession(const QDateTime &now) const;

    static QTimeZone defaultExchangeZone();
    // When the exchange's session ends, in its own zone.
    static QTime closingTime();

private:
    QString sym;
    Period per;
};

#endif // QUOTEQUERY_H

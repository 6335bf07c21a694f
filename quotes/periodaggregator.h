#ifndef PERIODAGGREGATOR_H
#define PERIODAGGREGATOR_H

#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

// The bar of a day, a week or a month made of a provider's daily bars, as
// traders take it: the first session's open, the highest high, the lowest
// low, the last session's close, dated by its last session. Weeks run Monday
// to Sunday and months are calendar months, both in the exchange's zone;
// sessions missing for holidays simply are not there.
class PeriodAggregator
{
public:
    PeriodAggregator(QuoteQuery::Period period, const QTimeZone &exchangeZone);

    // The bar of the newest period that has ended at now (for a day: the
    // newest complete session). Fails with ShortHistory when the daily bars
    // do not reach back before that period's start, as its first sessions
    // might be missing.
    QuoteAnswer bar(QList<PriceBar> daily, const QDateTime &now) const;

    // The last weekday of the newest week or month that has ended at now: a
    // period ends once its last weekday's session has closed.
    QDate lastEnded(const QDateTime &now) const;

private:
    QDate start(const QDate &day) const;
    QDate lastDay(const QDate &day) const;
    QDate lastWeekday(const QDate &day) const;

    QuoteQuery::Period period;
    QTimeZone zone;
};

#endif // PERIODAGGREGATOR_H

#include "quotes/periodaggregator.h"

#include <algorithm>

namespace {

bool earlier(const PriceBar &a, const PriceBar &b)
{
    return a.date < b.date;
}

// Prices are compared as numbers: as text "99.50" would top "102.25".
double price(const QString &text)
{
    return text.toDouble();
}

}

PeriodAggregator::PeriodAggregator(QuoteQuery::Period period, const QTimeZone &exchangeZone)
    : period(period)
    , zone(exchangeZone)
{
}

QDate PeriodAggregator::start(const QDate &day) const
{
    if (period == QuoteQuery::Monthly)
        return QDate(day.year(), day.month(), 1);
    return day.addDays(1 - day.dayOfWeek());
}

QDate PeriodAggregator::lastDay(const QDate &day) const
{
    if (period == QuoteQuery::Monthly)
        return QDate(day.year(), day.month(), day.daysInMonth());
    return start(day).addDays(6);
}

QDate PeriodAggregator::lastWeekday(const QDate &day) const
{
    QDate last = lastDay(day);
    while (last.dayOfWeek() >= Qt::Saturday)
        last = last.addDays(-1);
    return last;
}

QDate PeriodAggregator::lastEnded(const QDateTime &now) const
{
    const QDateTime local = now.toTimeZone(zone);
    const QDate close = lastWeekday(local.date());
    if (local.date() > close || (local.date() == close && local.time() >= QuoteQuery::closingTime()))
        return close;
    return lastWeekday(start(local.date()).addDays(-1));
}

QuoteAnswer PeriodAggregator::bar(QList<PriceBar> daily, const QDateTime &now) const
{
    if (period == QuoteQuery::Daily) {
        const std::optional<PriceBar> session = QuoteQuery().pick(daily, now, zone);
        return session ? QuoteAnswer::of(*session) : QuoteAnswer::failed(QuoteFailure::UnknownSymbol);
    }

    std::sort(daily.begin(), daily.end(), earlier);
    // The newest period that has ended and holds a session: a symbol no
    // longer traded still gets its last week, as it gets its last day.
    const QDate ended = lastDay(lastEnded(now));
    auto last = std::upper_bound(daily.cbegin(), daily.cend(), PriceBar{ended, {}, {}, {}, {}},
                                 earlier);
    if (last == daily.cbegin())
        return QuoteAnswer::failed(QuoteFailure::UnknownSymbol);
    const QDate first = start((last - 1)->date);
    auto session = std::lower_bound(daily.cbegin(), last, PriceBar{first, {}, {}, {}, {}}, earlier);
    if (session == daily.cbegin())
        return QuoteAnswer::failed(QuoteFailure::ShortHistory);

    PriceBar whole = *session;
    for (++session; session != last; ++session) {
        if (price(session->high) > price(whole.high))
            whole.high = session->high;
        if (price(session->low) < price(whole.low))
            whole.low = session->low;
        whole.close = session->close;
        whole.date = session->date;
    }
    return QuoteAnswer::of(whole);
}

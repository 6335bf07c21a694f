#include "quotes/periodaggregator.h"

#include <algorithm>

namespace {

bool earlier(const PriceBar &a, const PriceBar &b)
{
    return a.date < b.date;
}

PriceBar dated(const QDate &date)
{
    return PriceBar{date, {}, {}, {}, {}};
}

// Prices are compared as numbers: as text "99.50" would top "102.25".
double price(const QString &text)
{
    return text.toDouble();
}

}

PeriodAggregator::PeriodAggregator(QuoteQuery::Period period, const ExchangeCalendar &calendar)
    : period(period)
    , calendar(calendar)
{
}

QDate PeriodAggregator::start(const QDate &day) const
{
    switch (period) {
    case QuoteQuery::Weekly: return day.addDays(1 - day.dayOfWeek());
    case QuoteQuery::Monthly: return QDate(day.year(), day.month(), 1);
    default: return day;
    }
}

QDate PeriodAggregator::lastDay(const QDate &day) const
{
    switch (period) {
    case QuoteQuery::Weekly: return start(day).addDays(6);
    case QuoteQuery::Monthly: return QDate(day.year(), day.month(), day.daysInMonth());
    default: return day;
    }
}

QDate PeriodAggregator::lastSession(const QDate &day) const
{
    return ExchangeCalendar::sessionOnOrBefore(lastDay(day));
}

QDate PeriodAggregator::lastEnded(const QDateTime &now) const
{
    const QDate today = ExchangeCalendar::today(now);
    const QDate last = lastSession(today);
    if (ExchangeCalendar::closeOf(last) <= now)
        return last;
    return lastSession(start(today).addDays(-1));
}

QList<PriceBar>::const_iterator PeriodAggregator::wholeEnd(const QList<PriceBar> &daily,
                                                             const QDateTime &now) const
{
    const QDate ended = lastEnded(now);
    // Bars after it are of sessions still forming, or not yet due.
    auto last = std::upper_bound(daily.cbegin(), daily.cend(), dated(ended), earlier);
    // A period without its last session is not whole: the one before stands
    // in until the provider has that session. A symbol no longer traded
    // still gets its last period, as it gets its last day.
    if (period != QuoteQuery::Daily && last != daily.cbegin() && (last - 1)->date < ended
        && start((last - 1)->date) == start(ended))
        last = std::lower_bound(daily.cbegin(), last, dated(start(ended)), earlier);
    return last;
}

QuoteAnswer PeriodAggregator::bar(QList<PriceBar> daily, const QDateTime &now) const
{
    std::sort(daily.begin(), daily.end(), earlier);
    const QDate ended = lastEnded(now);
    if (daily.isEmpty() || daily.first().date > ended)
        return QuoteAnswer::failed(QuoteFailure::UnknownSymbol);
    QuoteAnswer answer = made(daily.cbegin(), wholeEnd(daily, now));
    if (answer.failure == QuoteFailure::None)
        settle(answer, ended, now);
    return answer;
}

QList<PriceBar> PeriodAggregator::bars(QList<PriceBar> daily, const QDateTime &now) const
{
    std::sort(daily.begin(), daily.end(), earlier);
    const auto last = wholeEnd(daily, now);
    QList<PriceBar> whole;
    for (auto first = daily.cbegin(); first != last;) {
        const auto next = std::upper_bound(first, last, dated(lastDay(first->date)), earlier);
        const QuoteAnswer answer = made(daily.cbegin(), next);
        if (answer.failure == QuoteFailure::None)
            whole.append(answer.bars.first());
        else if (answer.failure == QuoteFailure::BadAnswer)
            whole.append(dated((next - 1)->date));
        first = next;
    }
    return whole;
}

QuoteAnswer PeriodAggregator::made(QList<PriceBar>::const_iterator first,
                                   QList<PriceBar>::const_iterator last) const
{
    if (first == last)
        return QuoteAnswer::failed(QuoteFailure::ShortHistory);
    auto session = period == QuoteQuery::Daily
                       ? last - 1
                       : std::lower_bound(first, last, dated(start((last - 1)->date)), earlier);
    if (period != QuoteQuery::Daily && session == first)
        return QuoteAnswer::failed(QuoteFailure::ShortHistory);
    if (!std::all_of(session, last, [](const PriceBar &bar) { return bar.isPlausible(); }))
        return QuoteAnswer::failed(QuoteFailure::BadAnswer);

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

void PeriodAggregator::settle(QuoteAnswer &answer, const QDate &ended, const QDateTime &now) const
{
    const QDateTime published = calendar.publicationOf(ended);
    // A newer period's bar can exist once that period's last session closes.
    const QDateTime next = ExchangeCalendar::closeOf(
        lastSession(ExchangeCalendar::sessionAfter(lastDay(ended))));
    answer.provisional = answer.bars.first().date != ended || now < published;
    if (!answer.provisional)
        answer.until = next;
    else
        answer.until = std::min(now.addSecs(ExchangeCalendar::ProvisionalSecs),
                                now < published ? published : next);
}

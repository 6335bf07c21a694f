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

// One bar of the sorted daily bars [first, last): the first session's open,
// the highest high, the lowest low, the last session's close, dated by the
// last session. Where a session has prices none can have, so has the bar:
// it keeps its date and no price.
PriceBar merged(QList<PriceBar>::const_iterator first, QList<PriceBar>::const_iterator last)
{
    if (!std::all_of(first, last, [](const PriceBar &bar) { return bar.isPlausible(); }))
        return dated((last - 1)->date);
    PriceBar whole = *first;
    for (++first; first != last; ++first) {
        if (price(first->high) > price(whole.high))
            whole.high = first->high;
        if (price(first->low) < price(whole.low))
            whole.low = first->low;
        whole.close = first->close;
        whole.date = first->date;
    }
    return whole;
}

}

PeriodAggregator::PeriodAggregator(QuoteQuery::Period period, const Market &market,
                                   const QString &providerId)
    : period(period)
    , market(market)
    , providerId(providerId)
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
    return market.sessionOnOrBefore(lastDay(day));
}

QDate PeriodAggregator::lastEnded(const QDateTime &now) const
{
    const QDate today = market.today(now);
    const QDate last = lastSession(today);
    if (market.closeOf(last) <= now)
        return last;
    return lastSession(start(today).addDays(-1));
}

QDate PeriodAggregator::comingFirst(const QDateTime &now) const
{
    return market.sessionAfter(lastEnded(now));
}

PeriodAggregator::OpenSource PeriodAggregator::openSource(const QDateTime &now) const
{
    const QDate first = comingFirst(now);
    if (now < market.openingOf(first))
        return NotOpened;
    return first == market.today(now) && market.stateAt(now) != Market::Closed ? LiveOpen : DailyBarOpen;
}

QString PeriodAggregator::comingOpen(const QList<PriceBar> &daily, const QDateTime &now) const
{
    const QDate first = comingFirst(now);
    const auto session = std::find_if(daily.cbegin(), daily.cend(),
                                      [&first](const PriceBar &bar) { return bar.date == first; });
    return session == daily.cend() ? QString() : session->open;
}

QuoteAnswer PeriodAggregator::bar(QList<PriceBar> daily, const QDateTime &now) const
{
    std::sort(daily.begin(), daily.end(), earlier);
    const QDate ended = lastEnded(now);
    // Bars after it are of sessions still forming, or not yet due.
    auto last = std::upper_bound(daily.cbegin(), daily.cend(), dated(ended), earlier);
    if (last == daily.cbegin())
        return QuoteAnswer::failed(QuoteFailure::UnknownSymbol);
    // A period without its last session is not whole: the one before stands
    // in until the provider has that session. A symbol no longer traded
    // still gets its last period, as it gets its last day.
    if (period != QuoteQuery::Daily && (last - 1)->date < ended
        && start((last - 1)->date) == start(ended))
        last = std::lower_bound(daily.cbegin(), last, dated(start(ended)), earlier);

    QuoteAnswer answer = made(daily.cbegin(), last);
    if (answer.failure == QuoteFailure::None) {
        settle(answer, ended, now);
        answer.history = history(daily.cbegin(), last);
    }
    return answer;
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
    const PriceBar whole = merged(session, last);
    return whole.isPlausible() ? QuoteAnswer::of(whole) : QuoteAnswer::failed(QuoteFailure::BadAnswer);
}

QList<PriceBar> PeriodAggregator::history(QList<PriceBar>::const_iterator first,
                                          QList<PriceBar>::const_iterator last) const
{
    QList<PriceBar> bars;
    for (auto session = first; session != last;) {
        const auto end = std::upper_bound(session, last, dated(lastDay(session->date)), earlier);
        if (period == QuoteQuery::Daily || session != first)
            bars.append(merged(session, end));
        session = end;
    }
    return bars;
}

void PeriodAggregator::settle(QuoteAnswer &answer, const QDate &ended, const QDateTime &now) const
{
    const QDateTime published = market.publicationOf(ended, providerId);
    // A newer period's bar can exist once that period's last session closes.
    const QDateTime next = market.closeOf(
        lastSession(market.sessionAfter(lastDay(ended))));
    answer.provisional = answer.bars.first().date != ended || now < published;
    if (!answer.provisional)
        answer.until = next;
    else
        answer.until = std::min(now.addSecs(Market::ProvisionalSecs),
                                now < published ? published : next);
}

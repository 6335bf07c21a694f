#ifndef PERIODAGGREGATOR_H
#define PERIODAGGREGATOR_H

#include "quotes/market.h"
#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

// The bar of a day, a week or a month made of a provider's daily bars, as
// traders take it: the first session's open, the highest high, the lowest
// low, the last session's close, dated by its last session. Weeks run Monday
// to Sunday and months are calendar months of the market's session dates (a
// currency week opens on Sunday evening with Monday's session); sessions
// missing for holidays simply are not there.
class PeriodAggregator
{
public:
    // market outlives the aggregator; providerId names whose bars they are.
    PeriodAggregator(QuoteQuery::Period period, const Market &market, const QString &providerId);

    // The bar of the newest period that has ended at now, with until when it
    // stands. A bar of a session still forming is never used. Until the
    // provider publishes the period's last session the bar is provisional:
    // made with that session when the provider has it, otherwise the period
    // before stands in. Fails with ShortHistory when the daily bars do not
    // reach back before that period's start, as its first sessions might be
    // missing, and with BadAnswer when a session it needs has implausible
    // prices. The answer's history holds the bars of the whole periods up to
    // that one.
    QuoteAnswer bar(QList<PriceBar> daily, const QDateTime &now) const;

    // The last session of the newest period that has ended at now: a period
    // ends when its last session closes.
    QDate lastEnded(const QDateTime &now) const;

    // Where the open of the coming period (the one after the newest that
    // has ended, which the levels drawn at now are for) comes from: its
    // first session's open, not to be had before that session opens; the
    // live quote's while that session trades; its daily bar's after that.
    enum OpenSource { NotOpened, LiveOpen, DailyBarOpen };
    OpenSource openSource(const QDateTime &now) const;
    // The coming period's first session.
    QDate comingFirst(const QDateTime &now) const;
    // The coming period's open among daily bars; empty where they do not
    // hold its first session.
    QString comingOpen(const QList<PriceBar> &daily, const QDateTime &now) const;

private:
    QDate start(const QDate &day) const;
    QDate lastDay(const QDate &day) const;
    // The last session of the period that holds day.
    QDate lastSession(const QDate &day) const;
    // The bar of the newest period among sorted daily bars [first, last).
    QuoteAnswer made(QList<PriceBar>::const_iterator first,
                     QList<PriceBar>::const_iterator last) const;
    // The bar of each whole period among sorted daily bars [first, last),
    // oldest first. The first period is whole only where a session before
    // its start shows that none of its own is missing.
    QList<PriceBar> history(QList<PriceBar>::const_iterator first,
                            QList<PriceBar>::const_iterator last) const;
    // Whether the bar made for the period ending with ended is final at
    // now, and until when it stands.
    void settle(QuoteAnswer &answer, const QDate &ended, const QDateTime &now) const;

    QuoteQuery::Period period;
    const Market &market;
    QString providerId;
};

#endif // PERIODAGGREGATOR_H

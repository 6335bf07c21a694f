#ifndef CHARTGEOMETRY_H
#define CHARTGEOMETRY_H

#include "board/pivotlevel.h"
#include "quotes/quoteanswer.h"

#include <QDate>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QtMath>

#include <functional>

// One session of the chart, a day, a week or a month: its prices and the
// levels it started with.
struct ChartSession
{
    QDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    // From the session before it; none for the first of a history and for
    // one after a gap.
    PivotLevels levels;

    bool rising() const { return close >= open; }
    // The levels its range took in: low <= level <= high.
    PivotLevels reached() const;
};

// What a chart shows: the sessions, oldest first, the levels of the session
// to come, and the live price where there is one.
struct ChartHistory
{
    using LevelsOf = std::function<PivotLevels(const PriceBar &)>;

    QList<ChartSession> sessions;
    PivotLevels coming;
    double live = qQNaN();
    // The decimals the instrument's prices are written with.
    int decimals = 3;

    // From a period's bars, oldest first (see PeriodAggregator::bars()),
    // each session's levels from the bar before it. A bar that is not
    // plausible is a gap: no session, and none after it with its levels.
    static ChartHistory of(const QList<PriceBar> &bars, const LevelsOf &levelsOf);
    // The levels of the session after session, the coming ones after the last.
    const PivotLevels &levelsAfter(int session) const;
};

struct ChartCandle
{
    int session = 0;
    // Open to close.
    QRectF body;
    // High to low.
    QLineF wick;
    bool rising = true;
};

// A level drawn across a session, or the next session's to the right edge.
struct ChartSegment
{
    PivotLevel level;
    QLineF line;
};

// Where a history's sessions and levels lie in the chart's plot area at a
// zoom (sessions across) and scroll (the newest sessions left out at the
// right). Each session has a slot of equal width; after the last one shown,
// the next session's levels reach to the right edge over NextSlots slots.
// Prices run up the plot over the range of the sessions shown and the
// levels of the next one, with a little room above and below; levels of a
// shown session outside that range (a split the provider did not adjust
// for, say) are left out rather than squeezing the candles.
class ChartGeometry
{
public:
    static const int MinZoom = 20;
    static const int MaxZoom = 250;
    static const int DefaultZoom = 60;
    static const int NextSlots = 4;

    ChartGeometry(const ChartHistory &history, const QRectF &plot, int zoom, int scroll);

    // Both kept within their bounds.
    int zoom() const { return sessionsAcross; }
    int scroll() const { return back; }
    // The sessions shown: [first(), end()).
    int first() const { return firstShown; }
    int end() const { return endShown; }
    const QRectF &plot() const { return area; }
    double slotWidth() const { return slot; }
    // The left edge of session's slot; end() gives where the next session's
    // levels begin.
    double x(int session) const;
    double y(double price) const;
    double low() const { return bottom; }
    double high() const { return top; }
    // The session shown at x, or -1.
    int sessionAt(double x) const;

    QList<ChartCandle> candles() const;
    QList<ChartSegment> segments() const;
    // The levels of the session after the last one shown: the coming
    // session's when nothing is scrolled back.
    QList<ChartSegment> nextLevels() const;
    // The live price, shown with the coming session only.
    bool showsLive() const;

    // A round step for price ticks at least minimum apart (1, 2 or 5 times a
    // power of ten), and the decimals it needs.
    static double tickStep(double minimum);
    static int tickDecimals(double step);

private:
    ChartSegment segment(const PivotLevel &level, double left, double right) const;

    ChartHistory history;
    QRectF area;
    int sessionsAcross = DefaultZoom;
    int back = 0;
    int firstShown = 0;
    int endShown = 0;
    double slot = 1;
    double bottom = 0;
    double top = 1;
};

#endif // CHARTGEOMETRY_H

#include "chart/chartgeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Room above the highest price and below the lowest, as a share of the range.
const double Room = 1.0 / 16;

double number(const QString &price)
{
    return price.toDouble();
}

}

PivotLevels ChartSession::reached() const
{
    PivotLevels taken;
    for (const PivotLevel &level : levels) {
        if (low <= level.value && level.value <= high)
            taken.append(level);
    }
    return taken;
}

ChartHistory ChartHistory::of(const QList<PriceBar> &bars, const LevelsOf &levelsOf)
{
    ChartHistory history;
    const PriceBar *before = nullptr;
    for (const PriceBar &bar : bars) {
        if (bar.isPlausible()) {
            ChartSession session{bar.date, number(bar.open), number(bar.high), number(bar.low),
                                 number(bar.close), {}};
            if (before)
                session.levels = levelsOf(*before);
            history.sessions.append(session);
            before = &bar;
        } else {
            before = nullptr;
        }
    }
    if (before)
        history.coming = levelsOf(*before);
    return history;
}

const PivotLevels &ChartHistory::levelsAfter(int session) const
{
    return session + 1 < sessions.size() ? sessions.at(session + 1).levels : coming;
}

ChartGeometry::ChartGeometry(const ChartHistory &history, const QRectF &plot, int zoom, int scroll)
    : history(history)
    , area(plot)
    , sessionsAcross(std::clamp(zoom, MinZoom, MaxZoom))
{
    const int count = history.sessions.size();
    const int shown = std::min(sessionsAcross, count);
    back = std::clamp(scroll, 0, count - shown);
    endShown = count - back;
    firstShown = endShown - shown;
    slot = area.width() / (shown + NextSlots);

    std::vector<double> prices;
    for (int i = firstShown; i < endShown; ++i) {
        prices.push_back(history.sessions.at(i).low);
        prices.push_back(history.sessions.at(i).high);
    }
    for (const PivotLevel &level : history.levelsAfter(endShown - 1))
        prices.push_back(level.value);
    if (showsLive())
        prices.push_back(history.live);
    if (prices.empty())
        return;
    const auto [lowest, highest] = std::minmax_element(prices.begin(), prices.end());
    // A flat range still gets a scale: a hundredth of the price.
    const double span = std::max(*highest - *lowest, std::max(std::abs(*highest), 1.0) / 100);
    bottom = *lowest - span * Room;
    top = *highest + span * Room;
}

double ChartGeometry::x(int session) const
{
    return area.left() + (session - firstShown) * slot;
}

double ChartGeometry::y(double price) const
{
    return area.bottom() - (price - bottom) / (top - bottom) * area.height();
}

int ChartGeometry::sessionAt(double at) const
{
    if (at < area.left())
        return -1;
    const int session = firstShown + int((at - area.left()) / slot);
    return session < endShown ? session : -1;
}

QList<ChartCandle> ChartGeometry::candles() const
{
    QList<ChartCandle> made;
    const double margin = slot / 5;
    for (int i = firstShown; i < endShown; ++i) {
        const ChartSession &session = history.sessions.at(i);
        const double centre = x(i) + slot / 2;
        const QRectF body(QPointF(x(i) + margin, y(std::max(session.open, session.close))),
                          QPointF(x(i + 1) - margin, y(std::min(session.open, session.close))));
        made.append({i, body, QLineF(centre, y(session.high), centre, y(session.low)),
                     session.rising()});
    }
    return made;
}

ChartSegment ChartGeometry::segment(const PivotLevel &level, double left, double right) const
{
    return {level, QLineF(left, y(level.value), right, y(level.value))};
}

QList<ChartSegment> ChartGeometry::segments() const
{
    QList<ChartSegment> made;
    for (int i = firstShown; i < endShown; ++i) {
        for (const PivotLevel &level : history.sessions.at(i).levels) {
            if (bottom <= level.value && level.value <= top)
                made.append(segment(level, x(i), x(i + 1)));
        }
    }
    return made;
}

QList<ChartSegment> ChartGeometry::nextLevels() const
{
    QList<ChartSegment> made;
    if (endShown == firstShown)
        return made;
    for (const PivotLevel &level : history.levelsAfter(endShown - 1))
        made.append(segment(level, x(endShown), area.right()));
    return made;
}

bool ChartGeometry::showsLive() const
{
    return back == 0 && std::isfinite(history.live);
}

double ChartGeometry::tickStep(double minimum)
{
    const double power = std::pow(10.0, std::floor(std::log10(minimum)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= minimum)
            return factor * power;
    }
    return 10 * power;
}

int ChartGeometry::tickDecimals(double step)
{
    return std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
}

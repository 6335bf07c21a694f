#include "quotes/levelrecord.h"

#include "quotes/market.h"

#include <QtNumeric>

namespace {

// A session's prices as numbers; the texts are those the page reads.
struct Session
{
    double open = 0, high = 0, low = 0, close = 0;

    static Session of(const PriceBar &bar)
    {
        return {bar.open.toDouble(), bar.high.toDouble(), bar.low.toDouble(), bar.close.toDouble()};
    }

    bool reaches(double level) const { return low <= level && level <= high; }
    // Opened and closed on one side of the level, never at it.
    bool holds(double level) const
    {
        return (open < level && close < level) || (open > level && close > level);
    }
};

}

int LevelRecord::longest(QuoteQuery::Period period)
{
    switch (period) {
    case QuoteQuery::Weekly: return 52;
    case QuoteQuery::Monthly: return 24;
    default: return 250;
    }
}

// Newest first, until there are enough; each bar is read once.
LevelRecord::Window LevelRecord::window(const QList<PriceBar> &history, const QuoteQuery &query)
{
    const QuoteQuery::Period period = query.period();
    Window counted;
    counted.period = period;
    bool later = !history.isEmpty() && history.last().isPlausible();
    for (int t = history.size() - 1; t >= 1 && counted.sessions.size() < longest(period); --t) {
        const bool plausible = history.at(t - 1).isPlausible();
        if (later && plausible) {
            counted.sessions.prepend(history.at(t));
            counted.before.prepend(history.at(t - 1));
        }
        later = plausible;
    }
    if (!counted.before.isEmpty())
        counted.first = query.instrument().market().sessionAfter(counted.before.first().date);
    return counted;
}

LevelRecord::LevelRecord(const QList<PriceBar> &history, const QuoteQuery &query,
                         const LevelSource &levelsOf)
    : LevelRecord(window(history, query), levelsOf)
{
}

LevelRecord::LevelRecord(const Window &window, const LevelSource &levelsOf)
    : LevelRecord(window, window.sessions.isEmpty() ? LevelSeries() : levelsOf(window.before))
{
}

LevelRecord::LevelRecord(const Window &window, const LevelSeries &series)
    : per(window.period)
    , counted(window.sessions.size())
    , from(window.first)
{
    if (counted == 0)
        return;
    to = window.sessions.last().date;
    QVector<Session> tried;
    tried.reserve(counted);
    for (const PriceBar &session : window.sessions)
        tried.append(Session::of(session));
    const int width = series.keys.size();
    for (int k = 0; k < width; ++k) {
        Level level{series.keys.at(k)};
        bool drawn = false;
        for (int i = 0; i < counted; ++i) {
            const double value = series.values.value(i * width + k, qQNaN());
            drawn = drawn || !qIsNaN(value);
            if (!tried.at(i).reaches(value))
                continue;
            ++level.reached;
            level.held += tried.at(i).holds(value) ? 1 : 0;
        }
        if (drawn)
            figures.append(level);
    }
}

const LevelRecord::Level *LevelRecord::find(const QString &key) const
{
    for (const Level &level : figures) {
        if (level.key == key)
            return &level;
    }
    return nullptr;
}

QString LevelRecord::reached(const QString &key) const
{
    const Level *level = find(key);
    return level ? percent(level->reached, counted) : QString();
}

QString LevelRecord::held(const QString &key) const
{
    const Level *level = find(key);
    return level ? percent(level->held, level->reached) : QString();
}

// In whole tenths of a percent, so that no binary fraction moves a half.
QString LevelRecord::percent(int count, int all)
{
    if (all <= 0)
        return QString();
    const qint64 tenths = (2000 * qint64(count) + all) / (2 * qint64(all));
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

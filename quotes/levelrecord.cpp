#include "quotes/levelrecord.h"

#include "quotes/market.h"

#include <QtNumeric>

namespace {

bool reaches(const LevelRecord::Prices &session, double level)
{
    return session.low <= level && level <= session.high;
}

// Opened and closed on one side of the level, never at it.
bool holds(const LevelRecord::Prices &session, double level)
{
    return (session.open < level && session.close < level)
           || (session.open > level && session.close > level);
}

}

LevelRecord::Prices LevelRecord::Prices::of(const PriceBar &bar)
{
    return {PriceBar::number(bar.open), PriceBar::number(bar.high), PriceBar::number(bar.low),
            PriceBar::number(bar.close)};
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
QStringList LevelRecord::Window::opens() const
{
    QStringList all;
    all.reserve(sessions.size());
    for (const PriceBar &session : sessions)
        all << session.open;
    return all;
}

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
    counted.beforePrices.reserve(counted.before.size());
    for (const PriceBar &bar : qAsConst(counted.before))
        counted.beforePrices.append(Prices::of(bar));
    counted.sessionPrices.reserve(counted.sessions.size());
    for (const PriceBar &bar : qAsConst(counted.sessions))
        counted.sessionPrices.append(Prices::of(bar));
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
    : LevelRecord(window, window.sessions.isEmpty() ? LevelSeries() : levelsOf(window))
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
    const int width = series.keys.size();
    const int pivot = series.keys.indexOf(QStringLiteral("P"));
    const QVector<Prices> &tried = window.sessionPrices;
    QVector<OpenClass> opened;
    opened.reserve(counted);
    for (int i = 0; i < counted; ++i) {
        const double p = pivot < 0 ? qQNaN() : series.values.value(i * width + pivot, qQNaN());
        opened.append(classOf(tried.at(i).open, window.beforePrices.at(i), p));
        if (opened.last() != Unclassed)
            ++given[opened.last()];
    }
    for (int k = 0; k < width; ++k) {
        Level level{series.keys.at(k)};
        bool drawn = false;
        for (int i = 0; i < counted; ++i) {
            const double value = series.values.value(i * width + k, qQNaN());
            drawn = drawn || !qIsNaN(value);
            if (!reaches(tried.at(i), value))
                continue;
            const int held = holds(tried.at(i), value) ? 1 : 0;
            ++level.reached;
            level.held += held;
            if (opened.at(i) != Unclassed) {
                ++level.givenReached[opened.at(i)];
                level.givenHeld[opened.at(i)] += held;
            }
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
    // Written straight: the pages' records ask for thousands of these.
    QString text = QString::number(tenths / 10);
    text += QLatin1Char('.');
    text += QLatin1Char(char('0' + tenths % 10));
    return text;
}

LevelRecord::OpenClass LevelRecord::classOf(double open, const PriceBar &before, double pivot)
{
    return classOf(open, Prices::of(before), pivot);
}

LevelRecord::OpenClass LevelRecord::classOf(double open, const Prices &before, double pivot)
{
    if (qIsNaN(open) || qIsNaN(pivot))
        return Unclassed;
    if (open > before.high)
        return AboveHigh;
    if (open < before.low)
        return BelowLow;
    return open >= pivot ? Upper : Lower;
}

QString LevelRecord::className(OpenClass openClass)
{
    switch (openClass) {
    case AboveHigh: return QStringLiteral("above-high");
    case Upper: return QStringLiteral("upper");
    case Lower: return QStringLiteral("lower");
    case BelowLow: return QStringLiteral("below-low");
    default: return QString();
    }
}

int LevelRecord::givenSessions(OpenClass openClass) const
{
    return openClass == Unclassed ? 0 : given[openClass];
}

QString LevelRecord::givenReached(const QString &key, OpenClass openClass) const
{
    const Level *level = find(key);
    return level && openClass != Unclassed ? percent(level->givenReached[openClass], given[openClass])
                                           : QString();
}

QString LevelRecord::givenHeld(const QString &key, OpenClass openClass) const
{
    const Level *level = find(key);
    return level && openClass != Unclassed
               ? percent(level->givenHeld[openClass], level->givenReached[openClass])
               : QString();
}

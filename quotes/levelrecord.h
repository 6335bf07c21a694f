#ifndef LEVELRECORD_H
#define LEVELRECORD_H

#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>

// The levels a pivot method drew from each of several bars: for bar i,
// values[i * keys.size() + k] is the level keys[k] ("R1"), NaN where the
// method drew none. Keys from the highest resistance down.
struct LevelSeries
{
    QStringList keys;
    QVector<double> values;
};

// How often each level of a pivot method was reached, and held, over a
// stock's last sessions of a period. The levels drawn from each session are
// tried against the session after it: a level was reached when that
// session's range holds it, and held when the session also closed on the
// side it opened on; a session that opened exactly at the level never held
// it. The sessions counted are the last ones that have a session before
// them, at most longest(period); a session whose prices none can have is
// not counted, nor is the one after it.
//
// The same figures are kept for the sessions that opened alike: a session
// opened above the high of the one before, in its upper part (from the
// pivot drawn for it up to that high), in its lower part (from that low up
// to under the pivot) or below its low. Given where the coming session
// opened, the record of that class is the one that speaks for it.
class LevelRecord
{
public:
    enum OpenClass { AboveHigh, Upper, Lower, BelowLow, Unclassed };
    static const int OpenClasses = Unclassed;
    // Fewer sessions of a class than this are few: their figures say little.
    static const int FewSessions = 20;

    // A bar's prices as numbers; the texts are those the page reads.
    struct Prices
    {
        double open = 0, high = 0, low = 0, close = 0;

        static Prices of(const PriceBar &bar);
    };

    // The sessions a record of a period counts in a history, oldest first,
    // and the bar before each, whose levels are tried against it: the same
    // for every method.
    struct Window
    {
        QuoteQuery::Period period = QuoteQuery::Daily;
        QList<PriceBar> before;
        QList<PriceBar> sessions;
        // Their prices, read once for all the methods.
        QVector<Prices> beforePrices;
        QVector<Prices> sessionPrices;
        // The first session of the first period counted.
        QDate first;

        // Each session's open, as the methods that take it read it.
        QStringList opens() const;
    };

    // The levels a method draws from each of the window's bars before.
    using LevelSource = std::function<LevelSeries(const Window &window)>;

    struct Level
    {
        QString key;
        int reached = 0;
        int held = 0;
        // The same, of the sessions of each class.
        int givenReached[OpenClasses] = {};
        int givenHeld[OpenClasses] = {};
    };

    // About a year: 250 days, 52 weeks or 24 months.
    static int longest(QuoteQuery::Period period);

    // history: the period's bars of the query's instrument, oldest first,
    // the newest the one the levels shown come from (see
    // QuoteAnswer::history).
    static Window window(const QList<PriceBar> &history, const QuoteQuery &query);

    LevelRecord() = default;
    LevelRecord(const QList<PriceBar> &history, const QuoteQuery &query,
                const LevelSource &levelsOf);
    // levels: those the method drew from each of the window's bars before.
    LevelRecord(const Window &window, const LevelSeries &levels);

    QuoteQuery::Period period() const { return per; }
    // How many sessions were counted; none at all for a history without two
    // sessions in a row that have prices.
    int sessions() const { return counted; }
    // The first session of the first period counted and the last of the
    // last; null when none was.
    QDate first() const { return from; }
    QDate last() const { return to; }
    // Each level the method drew, from the highest down.
    QList<Level> levels() const { return figures; }

    // The shares of the sessions, as the record writes them: reached of
    // sessions(), held of those reached; empty where there is none.
    QString reached(const QString &key) const;
    QString held(const QString &key) const;

    // count in percent of all, to one decimal, halves rounded away from
    // zero ("51.2"); empty when all is 0.
    static QString percent(int count, int all);

    // Where a session with this open opened, against the session before it
    // and the pivot drawn for it; Unclassed where either is not a number.
    static OpenClass classOf(double open, const PriceBar &before, double pivot);
    static OpenClass classOf(double open, const Prices &before, double pivot);
    // As the command line writes it: "above-high", "upper", "lower",
    // "below-low"; empty for Unclassed.
    static QString className(OpenClass openClass);

    // How many of the sessions counted opened so.
    int givenSessions(OpenClass openClass) const;
    bool fewGiven(OpenClass openClass) const { return givenSessions(openClass) < FewSessions; }
    // The shares of those sessions, as reached() and held() of them.
    QString givenReached(const QString &key, OpenClass openClass) const;
    QString givenHeld(const QString &key, OpenClass openClass) const;

private:
    LevelRecord(const Window &window, const LevelSource &levelsOf);
    const Level *find(const QString &key) const;

    QuoteQuery::Period per = QuoteQuery::Daily;
    int counted = 0;
    QDate from;
    QDate to;
    QList<Level> figures;
    int given[OpenClasses] = {};
};

#endif // LEVELRECORD_H

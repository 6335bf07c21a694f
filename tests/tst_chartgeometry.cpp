/*
 * Tests the chart layout arithmetic with QtTest data-driven slots: each *_data slot fills a table,
 * and its partner fetches one row at a time. A row names a history built from text bars by
 * ChartHistory::of with plainLevels, lays it out with ChartGeometry in a given rectangle, zoom and
 * scroll, and compares a text rendering of what was placed. The helpers reduce everything to short
 * strings, such as runs of session numbers, "x,y" points and "key x1-x2 at y" segments. Each level
 * equals a plain price of the bar before, so every expected position can be worked out by hand.
 */
#include "chart/chartgeometry.h"

#include <QTest>

namespace {

// A bar as "MM-dd open high low close" in 2026, or "MM-dd gap" for one with
// implausible prices.
PriceBar bar(const QString &text)
{
    // Splits on single spaces and joins the first word to "2026-" to parse an ISO date, so "03-02"
    // becomes 2 March 2026; the prices stay text, as PriceBar holds them.
    const QStringList parts = text.split(QLatin1Char(' '));
    const QDate date = QDate::fromString(QStringLiteral("2026-") + parts.at(0), Qt::ISODate);
    // A gap bar gets open 5, high 4, low 6, close 5, so its high lies below its low; sessions_data
    // expects the history to drop it and leave the next session without levels.
    if (parts.at(1) == QLatin1String("gap"))
        return {date, QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("5")};
    return {date, parts.at(1), parts.at(2), parts.at(3), parts.at(4)};
}

// One bar per text, kept in the given order, which is the order ChartHistory::of receives them in.
QList<PriceBar> bars(const QStringList &texts)
{
    QList<PriceBar> made;
    for (const QString &text : texts)
        made << bar(text);
    return made;
}

// Levels anyone can check by eye: First Resistance at the bar's high, the
// pivot at its close, First Support at its low; each level's text names
// the bar it comes from.
PivotLevels plainLevels(const PriceBar &bar)
{
    // The month-day becomes each level's text, which sessions() reads back through the first level
    // to tell which bar the levels came from.
    const QString from = bar.date.toString(QStringLiteral("MM-dd"));
    // The order R1, P, S1 matters: sessions() reads levels.first(), and the placement strings list
    // segments in this order.
    return {{QStringLiteral("R1"), QStringLiteral("First Resistance"), bar.high.toDouble(), from},
            {QStringLiteral("P"), QStringLiteral("Pivot"), bar.close.toDouble(), from},
            {QStringLiteral("S1"), QStringLiteral("First Support"), bar.low.toDouble(), from}};
}

// Six sessions, rising and falling, 100 to 116: with the next session's
// levels the scale runs from 99 to 117.
const QStringList Six = {"03-02 104 108 100 106", "03-03 106 110 104 105", "03-04 105 112 103 111",
                         "03-05 111 116 109 110", "03-06 110 113 107 112", "03-09 112 114 108 109"};

// count sessions one after another on weekdays from 5 January 2026, made by
// price(i): open, high, low, close.
QList<PriceBar> series(int count, const std::function<QList<double>(int)> &price)
{
    QList<PriceBar> made;
    QDate day(2026, 1, 5);
    for (int i = 0; i < count; ++i) {
        // price(i) must return at least four values, and only the first four are read.
        const QList<double> p = price(i);
        made << PriceBar{day, QString::number(p[0]), QString::number(p[1]), QString::number(p[2]),
                         QString::number(p[3])};
        // Adds one day, or three from a Friday (dayOfWeek 5), so no session falls on a weekend.
        day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
    }
    return made;
}

// The histories the tables name.
ChartHistory history(const QString &name, double live = qQNaN())
{
    // A name other than the three below leaves the list empty.
    QList<PriceBar> made;
    if (name == QLatin1String("six"))
        made = bars(Six);
    // 300 sessions, each a point above the one before.
    if (name == QLatin1String("ramp"))
        made = series(300, [](int i) { return QList<double>{100.0 + i, 103.0 + i, 98.0 + i, 101.0 + i}; });
    // Twelve sessions near 120, then twenty near 60: a two-for-one split
    // that the provider did not adjust for, as Alpha Vantage's free series.
    if (name == QLatin1String("split"))
        made = series(32, [](int i) {
            return i < 12 ? QList<double>{119, 122, 118, 121} : QList<double>{59.5, 61, 59, 60.5};
        });
    // The tables below expect each session's levels to come from plainLevels of the bar before it.
    ChartHistory chart = ChartHistory::of(made, plainLevels);
    // NaN means no live price; placement expects the geometry to hide it then.
    chart.live = live;
    return chart;
}

QString number(double value)
{
    // Ten significant digits print values such as 132.125 and 55.0625 exactly and whole numbers
    // without a decimal point, so the tables can compare text.
    return QString::number(value, 'g', 10);
}

// Runs of consecutive numbers, as "1-5,7".
QString spans(QList<int> numbers)
{
    // Sorting and dropping duplicates come first because each session's three level segments each
    // add its number; for example {3,1,2,2,7} becomes 1,2,3,7 and then "1-3,7".
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList runs;
    for (int i = 0; i < numbers.size();) {
        int j = i;
        // Extends j while the next number is one more, so j ends on the last number of the run.
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        runs << (i == j ? QString::number(numbers[i])
                        : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]));
        // Resumes after the run; an empty list gives an empty string.
        i = j + 1;
    }
    return runs.join(QLatin1Char(','));
}

QString point(const QPointF &p)
{
    return number(p.x()) + QLatin1Char(',') + number(p.y());
}

QString drawn(const QList<ChartSegment> &segments)
{
    QStringList lines;
    for (const ChartSegment &s : segments) {
        // Only y1 is printed because level segments are expected to be horizontal; x1-x2 is the
        // span they cover.
        lines << QStringLiteral("%1 %2-%3 at %4")
                     .arg(s.level.key, number(s.line.x1()), number(s.line.x2()), number(s.line.y1()));
    }
    return lines.join(QStringLiteral(", "));
}

// One thing the geometry places, as text: "candle N", "levels N" (the
// segments across session N), "next", "live P" (the live price P), "at X"
// (the session there).
QString placed(const ChartGeometry &geometry, const QString &item)
{
    const QStringList words = item.split(QLatin1Char(' '));
    // Looks a candle up by its session number, not its position in candles(), because scrolling
    // shifts which sessions are listed.
    if (words.first() == QLatin1String("candle")) {
        for (const ChartCandle &c : geometry.candles()) {
            if (c.session == words.at(1).toInt())
                return QStringLiteral("%1 body %2 %3 wick %4 %5")
                    .arg(c.rising ? "rising" : "falling", point(c.body.topLeft()), point(c.body.bottomRight()),
                         point(c.wick.p1()), point(c.wick.p2()));
        }
        return QStringLiteral("none");
    }
    if (words.first() == QLatin1String("levels")) {
        QList<ChartSegment> across;
        for (const ChartSegment &s : geometry.segments()) {
            // A segment is across session N when the session under its midpoint is N; the
            // placement rows expect -1 over the coming session's slots, so its segments are left
            // out.
            if (geometry.sessionAt(s.line.center().x()) == words.at(1).toInt())
                across << s;
        }
        return drawn(across);
    }
    if (words.first() == QLatin1String("next"))
        return drawn(geometry.nextLevels());
    if (words.first() == QLatin1String("live"))
        return geometry.showsLive() ? QStringLiteral("at ") + number(geometry.y(words.at(1).toDouble()))
                                    : QStringLiteral("hidden");
    // Any other word reads the second word as an x coordinate and gives the session there, or -1.
    return QString::number(geometry.sessionAt(words.at(1).toDouble()));
}

}

class TestChartGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shown_data();
    void shown();
    void placement_data();
    void placement();
    void sessions_data();
    void sessions();
    void reached_data();
    void reached();
    void ticks_data();
    void ticks();
};

// Which sessions a history, zoom and scroll show, which of them have their
// levels drawn, whose levels come next, and the price range.
void TestChartGeometry::shown_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("levelled");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("range");

    // Six sessions fit in zoom 60; session 0 has no bar before it, so only 1-5 have levels. The
    // range 100..116, widened by a sixteenth of its span (1) on each side, gives 99..117.
    QTest::newRow("shorter than the zoom: all of it, the first without levels")
        << "six" << 60 << 0 << "0-5" << "1-5" << "114/109/108" << "99..117";
    // Sessions 240-299 trade from 338 to 402, and 64/16 = 4 pads that to 334..406; session 239's
    // S1 at 337, drawn across 240, does not widen it. Next come bar 299's high 402, close 400 and
    // low 397.
    QTest::newRow("the default zoom: the newest 60")
        << "ramp" << 60 << 0 << "240-299" << "240-299" << "402/400/397" << "334..406";
    QTest::newRow("scrolled back: the session after the last shown comes next")
        << "ramp" << 60 << 10 << "230-289" << "230-289" << "392/390/387" << "324..396";
    // Scroll clamps to 240 (300 - 60), so sessions 0-59 show, and next come bar 59's 162/160/157.
    QTest::newRow("scrolled past the oldest: it stands at the left edge, without levels")
        << "ramp" << 60 << 1000 << "0-59" << "1-59" << "162/160/157" << "94..166";
    QTest::newRow("scrolled forward past the newest: the newest")
        << "ramp" << 60 << -5 << "240-299" << "240-299" << "402/400/397" << "334..406";
    // Zoom clamps to 20, giving sessions 280-299 from 378 to 402, padded by 24/16 = 1.5.
    QTest::newRow("zoomed in below 20: 20")
        << "ramp" << 5 << 0 << "280-299" << "280-299" << "402/400/397" << "376.5..403.5";
    QTest::newRow("zoomed out beyond 250: 250")
        << "ramp" << 1000 << 0 << "50-299" << "50-299" << "402/400/397" << "132.125..417.875";
    QTest::newRow("split inside: the levels before it drawn over the session after")
        << "split" << 24 << 0 << "8-31" << "8-31" << "61/60.5/59" << "55.0625..125.9375";
    // Session 12's levels come from bar 11 near 120, outside the 58.875..61.125 scale, so no
    // segment is expected across 12 and the levelled sessions start at 13.
    QTest::newRow("split at the left edge: the levels from before it off the scale")
        << "split" << 20 << 0 << "12-31" << "13-31" << "61/60.5/59" << "58.875..61.125";
}

void TestChartGeometry::shown()
{
    QFETCH(QString, history);
    QFETCH(int, zoom);
    QFETCH(int, scroll);
    QFETCH(QString, shown);
    QFETCH(QString, levelled);
    QFETCH(QString, next);
    QFETCH(QString, range);

    // Positions are not checked here, only which sessions and values are placed in the 800 by 400
    // plot.
    const ChartGeometry geometry(::history(history), QRectF(0, 0, 800, 400), zoom, scroll);
    QList<int> candles;
    for (const ChartCandle &candle : geometry.candles())
        candles << candle.session;
    QCOMPARE(spans(candles), shown);
    // end() is one past the last shown session, so first()..end()-1 must give the same run as the
    // candles.
    QCOMPARE(QStringLiteral("%1-%2").arg(geometry.first()).arg(geometry.end() - 1), shown);
    QList<int> across;
    // A session's three segments collapse to one number in spans().
    for (const ChartSegment &segment : geometry.segments())
        across << geometry.sessionAt(segment.line.center().x());
    QCOMPARE(spans(across), levelled);
    QStringList values;
    for (const ChartSegment &segment : geometry.nextLevels())
        values << number(segment.level.value);
    QCOMPARE(values.join(QLatin1Char('/')), next);
    QCOMPARE(number(geometry.low()) + QStringLiteral("..") + number(geometry.high()), range);
}

// Where things lie in a plot at (20, 10), 100 wide and 90 high. With the
// six sessions, they and the next session's four slots make ten slots of
// 10; the scale from 99 to 117 gives 5 a point, so a price p lies at
// 10 + (117 - p) * 5.
void TestChartGeometry::placement_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<double>("live");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");

    const double none = qQNaN();
    QTest::newRow("rising candle: open below close")
        << "six" << none << 0 << "candle 0" << "rising body 22,65 28,75 wick 25,55 25,95";
    QTest::newRow("falling candle")
        << "six" << none << 0 << "candle 1" << "falling body 32,65 38,70 wick 35,45 35,75";
    QTest::newRow("first session: no levels") << "six" << none << 0 << "levels 0" << "";
    // Bar 0's high 108, close 106 and low 100 map to 55, 65 and 95 across slot 1, from x 30 to 40.
    QTest::newRow("levels across a session, from the one before")
        << "six" << none << 0 << "levels 1" << "R1 30-40 at 55, P 30-40 at 65, S1 30-40 at 95";
    // Bar 03-09's 114, 109 and 108 give 25, 50 and 55 across the four slots from 80 to 120.
    QTest::newRow("the coming session's levels, to the right edge")
        << "six" << none << 0 << "next" << "R1 80-120 at 25, P 80-120 at 50, S1 80-120 at 55";
    QTest::newRow("session under x") << "six" << none << 0 << "at 35" << "1";
    // Slot 0 covers x from 20 up to 30, so 29.9 still falls in it.
    QTest::newRow("session under x, at its slot's right end") << "six" << none << 0 << "at 29.9" << "0";
    QTest::newRow("no session over the coming one's levels") << "six" << none << 0 << "at 80" << "-1";
    QTest::newRow("no session left of the plot") << "six" << none << 0 << "at 19" << "-1";
    QTest::newRow("no live price") << "six" << none << 0 << "live 115" << "hidden";
    // 10 + (117 - 115) * 5 = 20; 115 lies inside the range, so the scale stays 99..117.
    QTest::newRow("live price") << "six" << 115.0 << 0 << "live 115" << "at 20";
    // The scale then runs from 98.125 to 131.875.
    QTest::newRow("live price above the sessions: the scale takes it in")
        << "six" << 130.0 << 0 << "live 130" << "at 15";
    // A live price is expected only while the newest session is shown; scroll 1 hides it even
    // though 400 lies inside the shown range.
    QTest::newRow("live price, scrolled back: not with an older session")
        << "ramp" << 400.0 << 1 << "live 400" << "hidden";
}

void TestChartGeometry::placement()
{
    QFETCH(QString, history);
    QFETCH(double, live);
    QFETCH(int, scroll);
    QFETCH(QString, item);
    QFETCH(QString, expected);

    const ChartGeometry geometry(::history(history, live), QRectF(20, 10, 100, 90),
                                 ChartGeometry::DefaultZoom, scroll);
    QCOMPARE(placed(geometry, item), expected);
}

// Sessions from a period's bars: levels from the bar before, none after a gap.
void TestChartGeometry::sessions_data()
{
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<QString>("expected");

    // 03-02 has nothing before it; each later session and the coming one take the text of the bar
    // before, read from its R1.
    QTest::newRow("each from the bar before")
        << QStringList{Six.mid(0, 3)} << "03-02 none, 03-03 from 03-02, 03-04 from 03-03; next from 03-04";
    // The gap bar is missing from the sessions, and 03-04 gets no levels because the bar before it
    // is the gap.
    QTest::newRow("a gap: the session after it has none")
        << QStringList{Six.at(0), "03-03 gap", Six.at(2), Six.at(3)}
        << "03-02 none, 03-04 none, 03-05 from 03-04; next from 03-05";
    QTest::newRow("a gap last: no levels to come")
        << QStringList{Six.at(0), Six.at(1), "03-04 gap"} << "03-02 none, 03-03 from 03-02; next none";
    // No bars give no sessions and no coming levels, so the join is empty before "; next".
    QTest::newRow("no bars") << QStringList() << "; next none";
}

void TestChartGeometry::sessions()
{
    QFETCH(QStringList, bars);
    QFETCH(QString, expected);

    const auto from = [](const PivotLevels &levels) {
        // first() is R1, whose text plainLevels sets to its bar's month-day.
        return levels.isEmpty() ? QStringLiteral("none") : QStringLiteral("from ") + levels.first().text;
    };
    const ChartHistory chart = ChartHistory::of(::bars(bars), plainLevels);
    QStringList seen;
    for (const ChartSession &session : chart.sessions)
        seen << session.date.toString(QStringLiteral("MM-dd ")) + from(session.levels);
    QCOMPARE(seen.join(QStringLiteral(", ")) + QStringLiteral("; next ") + from(chart.coming), expected);
}

void TestChartGeometry::reached_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<bool>("reached");

    // The session runs from the low 100 to the high 110; both ends count as reached, and a
    // hundredth outside does not.
    QTest::newRow("at the low") << 100.0 << true;
    QTest::newRow("at the high") << 110.0 << true;
    QTest::newRow("between") << 104.5 << true;
    QTest::newRow("just below the low") << 99.99 << false;
    QTest::newRow("just above the high") << 110.01 << false;
}

void TestChartGeometry::reached()
{
    QFETCH(double, level);
    QFETCH(bool, reached);

    // Unlike PriceBar, these prices are numbers; the empty braces are the levels, set on the next
    // line.
    ChartSession session{QDate(2026, 3, 2), 102, 110, 100, 108, {}};
    session.levels = {{QStringLiteral("R1"), QStringLiteral("First Resistance"), level, QString()}};
    // reached() is expected to return the level when it lies within the session's low to high, and
    // nothing otherwise.
    QCOMPARE(session.reached().size(), reached ? 1 : 0);
}

void TestChartGeometry::ticks_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");

    // tickStep is expected to pick the smallest of 1, 2 or 5 times a power of ten that is not
    // below the minimum: 0.25 goes to 0.5, 12 to 20, and an exact 0.1 stays.
    QTest::newRow("0.03: 0.05") << 0.03 << 0.05 << 2;
    QTest::newRow("0.1: 0.1") << 0.1 << 0.1 << 1;
    QTest::newRow("0.25: 0.5") << 0.25 << 0.5 << 1;
    QTest::newRow("0.7: 1") << 0.7 << 1.0 << 0;
    QTest::newRow("3: 5") << 3.0 << 5.0 << 0;
    QTest::newRow("5.5: 10") << 5.5 << 10.0 << 0;
    QTest::newRow("12: 20") << 12.0 << 20.0 << 0;
}

void TestChartGeometry::ticks()
{
    QFETCH(double, minimum);
    QFETCH(double, step);
    QFETCH(int, decimals);

    QCOMPARE(ChartGeometry::tickStep(minimum), step);
    // Decimals are those needed to print the step: 0.05 needs 2, 0.5 needs one, whole steps none.
    QCOMPARE(ChartGeometry::tickDecimals(step), decimals);
}

// The geometry needs no widgets, so the GUI-less main with a core application is enough.
QTEST_GUILESS_MAIN(TestChartGeometry)
#include "tst_chartgeometry.moc"

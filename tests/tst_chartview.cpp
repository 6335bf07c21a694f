/*
 * Drives a ChartView holding 300 generated daily sessions with synthetic key, wheel, drag, hover
 * and leave events, then checks the zoom, scroll and marked session it ends with. A second test
 * renders the view into an image at device pixel ratios 1 and 2. It checks pixel by pixel that a
 * falling candle's body and the coming First Resistance band fill whole device pixels. Both tests
 * read positions back from view.layout() instead of fixed coordinates.
 */
#include "chart/chartview.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>

namespace {

// 300 sessions a point apart, odd ones falling; each session's levels are
// the high, close and low of the one before.
ChartHistory history()
{
    QList<PriceBar> bars;
    // Adds a day, or three after a Friday, so sessions fall on weekdays only.
    QDate day(2025, 1, 6);
    for (int i = 0; i < 300; ++i) {
        const double open = 100 + i;
        // Odd i closes a point below its open, so session 299, the newest, is falling, which
        // sharp() relies on when it takes candles().last().
        const double close = i % 2 ? open - 1 : open + 1;
        bars << PriceBar{day, QString::number(open), QString::number(open + 3), QString::number(open - 3),
                         QString::number(close)};
        day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
    }
    // Unlike the geometry test's plainLevels, each level's text is the price string itself.
    return ChartHistory::of(bars, [](const PriceBar &bar) {
        return PivotLevels{{QStringLiteral("R1"), QStringLiteral("First Resistance"), bar.high.toDouble(), bar.high},
                           {QStringLiteral("P"), QStringLiteral("Pivot"), bar.close.toDouble(), bar.close},
                           {QStringLiteral("S1"), QStringLiteral("First Support"), bar.low.toDouble(), bar.low}};
    });
}

QStringList times(int count, const QString &step)
{
    QStringList steps;
    for (int i = 0; i < count; ++i)
        steps << step;
    return steps;
}

QPoint at(const ChartView &view, int session)
{
    const ChartGeometry geometry = view.layout();
    // Aims at the middle of the session's slot at half the widget's height, rounded to a pixel, so
    // a hover there lands inside that slot.
    return QPoint(qRound(geometry.x(session) + geometry.slotWidth() / 2), view.height() / 2);
}

// QTest moves the pointer without the buttons held.
void move(ChartView &view, const QPoint &to, Qt::MouseButtons held)
{
    // Qt::NoButton is the button that changed and the held buttons go in the buttons argument,
    // which a move during a drag needs.
    QMouseEvent event(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// One step of what a person does: "key +", "wheel 120", "drag 10" (slots to
// the right), "hover N" (over session N), "leave".
void act(ChartView &view, const QString &step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    const QString &what = words.at(0);
    if (what == QLatin1String("key")) {
        // QKeySequence parses names such as "+", "Left" and "PgUp", and its first key is the one
        // clicked.
        const QKeySequence key(words.at(1));
        QTest::keyClick(&view, Qt::Key(key[0]));
    } else if (what == QLatin1String("wheel")) {
        // The wheel is turned at the centre, and 120 is one notch of angle delta, positive upward;
        // the rows expect one notch to take zoom 60 to 48 upward and to 75 downward.
        const QPoint middle = view.rect().center();
        QWheelEvent wheel(middle, view.mapToGlobal(middle), QPoint(), QPoint(0, words.at(1).toInt()),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
    } else if (what == QLatin1String("drag")) {
        const QPoint from = view.rect().center();
        // Converts slots to pixels with the current slot width, so "drag 10" moves by ten
        // sessions; a positive count moves right and brings older sessions in.
        const QPoint to = from + QPoint(qRound(words.at(1).toInt() * view.layout().slotWidth()), 0);
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
        move(view, to, Qt::LeftButton);
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, to);
    } else if (what == QLatin1String("hover")) {
        move(view, at(view, words.at(1).toInt()), Qt::NoButton);
    } else if (what == QLatin1String("leave")) {
        QEvent leave(QEvent::Leave);
        // A bare Leave event; the rows expect it to clear a cursor set by hovering but not one set
        // by keys.
        QCoreApplication::sendEvent(&view, &leave);
    }
}

}

// The chart's keys, wheel and mouse, and its drawing on whole pixels.
class TestChartView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handling_data();
    void handling();
    void sharp_data();
    void sharp();
};

void TestChartView::handling_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<int>("marked");

    // A markedSession of -1 means no cursor, and scroll counts sessions back from the newest.
    QTest::newRow("as opened: the newest 60, no cursor") << QStringList() << 60 << 0 << -1;
    QTest::newRow("+ draws nearer") << QStringList{"key +"} << 48 << 0 << -1;
    QTest::newRow("- draws back") << QStringList{"key -"} << 75 << 0 << -1;
    // Twelve presses are more than enough to reach the limit from 60, so this row checks the
    // clamp.
    QTest::newRow("+ stops at 20") << times(12, QStringLiteral("key +")) << 20 << 0 << -1;
    QTest::newRow("- stops at 250") << times(12, QStringLiteral("key -")) << 250 << 0 << -1;
    QTest::newRow("wheel up draws nearer") << QStringList{"wheel 120"} << 48 << 0 << -1;
    QTest::newRow("wheel down draws back") << QStringList{"wheel -120"} << 75 << 0 << -1;
    QTest::newRow("left: the cursor on the newest") << QStringList{"key Left"} << 60 << 0 << 299;
    QTest::newRow("left, left") << QStringList{"key Left", "key Left"} << 60 << 0 << 298;
    QTest::newRow("right beyond the newest: stays") << QStringList{"key Left", "key Right"} << 60 << 0 << 299;
    // The first Left marks 299, and sixty presses walk down to 240, the oldest of the 60 shown;
    // the sixty-first moves to 239 and scrolls by one.
    QTest::newRow("left past the oldest shown: scrolls along")
        << times(61, QStringLiteral("key Left")) << 60 << 1 << 239;
    // Home scrolls to 240, which is 300 minus the 60 shown, putting session 0 at the left edge.
    QTest::newRow("home: the oldest, scrolled to") << QStringList{"key Home"} << 60 << 240 << 0;
    QTest::newRow("home, end: the newest again") << QStringList{"key Home", "key End"} << 60 << 0 << 299;
    // Page up moves back by the zoom of 60 sessions; six pages would reach 360, which clamps to
    // 240.
    QTest::newRow("page up: a screen back") << QStringList{"key PgUp"} << 60 << 60 << -1;
    QTest::newRow("page up past the oldest: stops there")
        << times(6, QStringLiteral("key PgUp")) << 60 << 240 << -1;
    QTest::newRow("page up, page down") << QStringList{"key PgUp", "key PgDown"} << 60 << 0 << -1;
    QTest::newRow("dragging right brings older sessions in") << QStringList{"drag 10"} << 60 << 10 << -1;
    // Ten right and then thirty left would leave scroll at -20, which clamps to 0.
    QTest::newRow("dragging left past the newest: stops there")
        << QStringList{"drag 10", "drag -30"} << 60 << 0 << -1;
    QTest::newRow("pointing at a session") << QStringList{"hover 250"} << 60 << 0 << 250;
    QTest::newRow("pointer gone: no cursor") << QStringList{"hover 250", "leave"} << 60 << 0 << -1;
    QTest::newRow("the keyboard's cursor stays when the pointer goes")
        << QStringList{"key Left", "leave"} << 60 << 0 << 299;
}

void TestChartView::handling()
{
    QFETCH(QStringList, steps);
    QFETCH(int, zoom);
    QFETCH(int, scroll);
    QFETCH(int, marked);

    ChartView view;
    view.resize(900, 400);
    view.setHistory(history(), QuoteQuery::Daily);
    view.show();
    // Waits until the window is exposed so the key and mouse events reach a shown widget.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const QString &step : steps)
        act(view, step);
    QCOMPARE(view.zoom(), zoom);
    QCOMPARE(view.scroll(), scroll);
    QCOMPARE(view.markedSession(), marked);
}

void TestChartView::sharp_data()
{
    QTest::addColumn<qreal>("scale");

    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
}

// A falling candle's body is the text colour to its edge, and the coming
// session's First Resistance a band of the level's colour two logical
// pixels high, with nothing blended above or below it: no edge falls
// between pixels.
void TestChartView::sharp()
{
    QFETCH(qreal, scale);

    ChartView view;
    view.resize(900, 400);
    view.setHistory(history(), QuoteQuery::Daily);
    // The image is sized in device pixels; setDevicePixelRatio lets the view paint in logical
    // coordinates scaled by this factor.
    QImage image(view.size() * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    view.render(&image);
    // Maps a logical rectangle to device pixels, so (10,20 4x6) at 2x becomes (20,40 8x12).
    const auto device = [scale](const QRect &r) {
        return QRect(r.topLeft() * scale, r.size() * scale);
    };
    const ChartGeometry geometry = view.layout();

    const QRgb ink = view.palette().color(QPalette::Text).rgb();
    const ChartCandle falling = geometry.candles().last();
    QVERIFY(!falling.rising);
    // Every body pixel must equal the text colour exactly, and an antialiased edge blending with
    // the background would fail.
    const QRect body = device(ChartView::bodyRect(falling));
    for (int y = body.top(); y <= body.bottom(); ++y) {
        for (int x = body.left(); x <= body.right(); ++x)
            QCOMPARE(image.pixel(x, y), ink);
    }

    const ChartSegment r1 = geometry.nextLevels().first();
    QCOMPARE(r1.level.key, QStringLiteral("R1"));
    const QRect band = device(ChartView::bandRect(r1));
    const QRgb orange = QColor(0xFF, 0x99, 0x00).rgb();
    const QRgb paper = view.palette().color(QPalette::Base).rgb();
    // Samples one column down the band's middle, from two device pixels above it to two below.
    const int column = band.center().x();
    QStringList seen;
    for (int y = band.top() - 2; y <= band.bottom() + 2; ++y) {
        const QRgb pixel = image.pixel(column, y);
        // Other colours are recorded by name, so a blended edge shows as a hex value in the failed
        // comparison.
        seen << (pixel == orange ? QStringLiteral("R1") : pixel == paper ? QStringLiteral("-")
                                                                         : QColor(pixel).name());
    }
    QStringList expected{QStringLiteral("-"), QStringLiteral("-")};
    // Two background pixels on each side of a band two logical pixels tall: 2 rows at 1x and 4 at
    // 2x.
    expected << times(int(2 * scale), QStringLiteral("R1")) << QStringLiteral("-") << QStringLiteral("-");
    QCOMPARE(seen, expected);
}

// QTEST_MAIN is used because the view is a widget and needs a GUI application.
QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"

// Where the level chart draws a session, for the end-to-end scripts: it
// opens the chart as the program does, with the quote source of its
// environment (settings and TALLOWICK_QUOTES_URL), off screen, at the
// window size the program's chart has, and answers from the chart's own
// geometry.
//
//   e2e_chartprobe WIDTHxHEIGHT SYMBOL METHOD PERIOD SESSION LEVEL
//
// prints, in the window's coordinates (logical pixels):
//   x y width height   the chart
//   x y                a pixel inside the body of the candle of SESSION
//                      (YYYY-MM-DD), followed by "rising" or "falling"
//   x y                a pixel of the segment of level LEVEL ("R1") across
//                      that session, clear of its candle
//
// It keeps settings, so give it a copy of the program's. Exits with 1 and a
// message on stderr when the chart has no such session or level.

#include "app/highdpi.h"
#include "board/levelwatch.h"
#include "chart/chartview.h"
#include "chart/levelchart.h"
#include "quotes/quoteservice.h"

#include <QApplication>
#include <QTest>
#include <QTextStream>

int main(int argc, char **argv)
{
    HighDpi::enable();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 6) {
        err << "usage: e2e_chartprobe WIDTHxHEIGHT SYMBOL METHOD PERIOD SESSION LEVEL" << Qt::endl;
        return 2;
    }
    QuoteService quotes;
    quotes.load();
    LevelWatch watch(&quotes);
    LevelChart window(&quotes, &watch);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    const QStringList size = args.at(0).split(QLatin1Char('x'));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.open(args.at(1), args.at(2), args.at(3));

    auto *chart = window.findChild<ChartView *>();
    const QDate date = QDate::fromString(args.at(4), Qt::ISODate);
    int session = -1;
    const bool shown = QTest::qWaitFor([&] {
        const auto &sessions = chart->history().sessions;
        for (int i = 0; i < sessions.size(); ++i) {
            if (sessions.at(i).date == date)
                session = i;
        }
        return session >= 0;
    }, 15000);
    if (!shown) {
        err << "the chart has no session " << args.at(4) << Qt::endl;
        return 1;
    }
    QTest::qWait(100);

    const ChartGeometry geometry = chart->layout();
    const QPoint origin = chart->mapTo(&window, QPoint(0, 0));
    out << origin.x() << ' ' << origin.y() << ' ' << chart->width() << ' ' << chart->height() << Qt::endl;
    for (const ChartCandle &candle : geometry.candles()) {
        if (candle.session != session)
            continue;
        const QPoint centre = ChartView::bodyRect(candle).center() + origin;
        out << centre.x() << ' ' << centre.y() << ' ' << (candle.rising ? "rising" : "falling") << Qt::endl;
    }
    for (const ChartSegment &segment : geometry.segments()) {
        if (segment.level.key != args.at(5) || geometry.sessionAt(segment.line.center().x()) != session)
            continue;
        const QPoint start = ChartView::bandRect(segment).topLeft() + origin;
        out << start.x() << ' ' << start.y() << Qt::endl;
        return 0;
    }
    err << "no segment of " << args.at(5) << " across " << args.at(4) << Qt::endl;
    return 1;
}

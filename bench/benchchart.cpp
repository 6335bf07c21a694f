// The level chart's painting as the number of sessions shown grows: one
// full paint of 60 sessions (the default) and of 250 (the most), each with
// every level of the method with the most (Traditional, eleven), at 1x and
// 2x. Printed as the 250-session figure's ratio to the 60-session one of
// the same run, divided by 250/60: no higher than 1 means the cost grows no
// faster than the sessions. One paint of 250 should fit in a 60 Hz frame.

#include "besttime.h"
#include "board/pivotscript.h"
#include "chart/chartview.h"

#include <QApplication>
#include <QImage>
#include <QTextStream>
#include <QtMath>

#include <algorithm>

namespace {

const int Sessions[] = {60, 250};
const double FrameMs = 1000.0 / 60;


// A year and a half of daily bars wandering around 150, each session's
// levels Traditional's from the one before.
ChartHistory history(const PivotScript &script)
{
    QList<PriceBar> bars;
    QDate day(2025, 1, 6);
    double close = 150;
    for (int i = 0; i < 400; ++i) {
        const double open = close + 1.5 * qSin(i * 0.7);
        close = open + 2.5 * qCos(i * 1.3);
        const double high = std::max(open, close) + 1 + qAbs(qSin(i * 0.3));
        const double low = std::min(open, close) - 1 - qAbs(qCos(i * 0.2));
        bars << PriceBar{day, QString::number(open, 'f', 2), QString::number(high, 'f', 2),
                         QString::number(low, 'f', 2), QString::number(close, 'f', 2)};
        day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
    }
    ChartHistory made = ChartHistory::of(bars, [&script](const PriceBar &bar) {
        return script.levels(QStringLiteral("traditional"), bar, 3);
    });
    made.live = close;
    return made;
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const PivotScript script;
    ChartView view;
    // The chart's size in the window as it first opens.
    view.resize(838, 540);
    view.setHistory(history(script), QuoteQuery::Daily);

    QTextStream out(stdout);
    out << "Level chart: one full paint (expected: ratio/(n/60) no higher than 1, "
           "and 250 sessions within a 60 Hz frame, "
        << QString::number(FrameMs, 'f', 1) << " ms)\n";
    for (const qreal scale : {1.0, 2.0}) {
        QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        double costs[2];
        for (int i = 0; i < 2; ++i) {
            view.setZoom(Sessions[i]);
            costs[i] = bestMicroseconds([&] { view.render(&image); });
        }
        const double ratio = costs[1] / costs[0];
        out << QStringLiteral("  %1x: 60 sessions %2 ms, 250 sessions %3 ms  ratio %4  ratio/(n/60) %5  "
                              "within a frame: %6\n")
                   .arg(scale)
                   .arg(costs[0] / 1000, 0, 'f', 2)
                   .arg(costs[1] / 1000, 0, 'f', 2)
                   .arg(ratio, 0, 'f', 2)
                   .arg(ratio / (250.0 / 60), 0, 'f', 2)
                   .arg(costs[1] / 1000 <= FrameMs ? "yes" : "no");
    }
    return 0;
}

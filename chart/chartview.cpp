#include "chart/chartview.h"

#include "board/ladderdelegate.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The board's colour for a price.
const QColor LiveColour(0x00, 0x99, 0xCC);

const int Margin = 8;
// Gap between a label and what it labels.
const int Gap = 6;
const int Swatch = 10;
// Zooming by a wheel step or a key shows this many times more or fewer sessions.
const double ZoomStep = 1.25;

QRect snapped(const QRectF &area)
{
    const int left = qRound(area.left());
    const int top = qRound(area.top());
    return QRect(left, top, std::max(1, qRound(area.right()) - left),
                 std::max(1, qRound(area.bottom()) - top));
}

QString levelLabel(const PivotLevel &level)
{
    return level.name + QLatin1Char(' ') + level.text;
}

QString liveLabel(double price, int decimals)
{
    return ChartView::tr("Last %1").arg(price, 0, 'f', decimals);
}

}

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
    , colours(LadderDelegate::pageColours())
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

QSize ChartView::sizeHint() const
{
    return QSize(900, 480);
}

void ChartView::setHistory(const ChartHistory &history, QuoteQuery::Period newPeriod)
{
    const double live = shown.live;
    shown = history;
    shown.live = live;
    period = newPeriod;
    back = 0;
    marked = -1;
    faint.clear();
    update();
    Q_EMIT markMoved(marked);
}

void ChartView::setFaded(const QVector<bool> &sessions)
{
    faint = sessions;
    update();
}

void ChartView::setLive(double price)
{
    shown.live = price;
    update();
}

void ChartView::setTitle(const QString &text)
{
    title = text;
    update();
}

void ChartView::setZoom(int sessions)
{
    const int zoom = std::clamp(sessions, ChartGeometry::MinZoom, ChartGeometry::MaxZoom);
    if (zoom == across)
        return;
    across = zoom;
    back = layout().scroll();
    update();
    Q_EMIT zoomChanged(across);
}

void ChartView::setScroll(int sessions)
{
    back = ChartGeometry(shown, QRectF(), across, sessions).scroll();
    update();
}

QRect ChartView::bodyRect(const ChartCandle &candle)
{
    return snapped(candle.body);
}

// Two pixels high on the level, one pixel short of the slot's end, so that
// the steps from one session to the next show.
QRect ChartView::bandRect(const ChartSegment &segment)
{
    const int left = qRound(segment.line.x1());
    return QRect(left, qRound(segment.line.y1()) - 1,
                 std::max(1, qRound(segment.line.x2()) - left - 1), 2);
}

double ChartView::tickStep(const ChartGeometry &geometry) const
{
    const double pixels = 2.5 * fontMetrics().height();
    const double height = std::max(geometry.plot().height(), 1.0);
    return ChartGeometry::tickStep((geometry.high() - geometry.low()) * pixels / height);
}

QStringList ChartView::rightLabels(const ChartGeometry &geometry) const
{
    QStringList labels;
    for (const ChartSegment &segment : geometry.nextLevels())
        labels << levelLabel(segment.level);
    if (geometry.showsLive())
        labels << liveLabel(shown.live, shown.decimals);
    return labels;
}

// The price axis at the left is as wide as its widest number; the labels of
// the next session's levels at the right as the widest of them. Neither
// changes the price range, which the sessions shown decide.
ChartGeometry ChartView::layout() const
{
    const QFontMetrics metrics = fontMetrics();
    const QRectF inner = QRectF(rect()).adjusted(Margin, Margin + metrics.height() + Gap, -Margin,
                                                 -(Margin + metrics.height() + Gap));
    const ChartGeometry rough(shown, inner, across, back);
    const int decimals = ChartGeometry::tickDecimals(tickStep(rough));
    int axis = 0;
    for (const double price : {rough.low(), rough.high()})
        axis = std::max(axis, metrics.horizontalAdvance(QString::number(price, 'f', decimals)));
    int labels = 0;
    for (const QString &label : rightLabels(rough))
        labels = std::max(labels, metrics.horizontalAdvance(label));
    const double right = labels ? labels + Swatch + 2 * Gap : 0;
    return ChartGeometry(shown, inner.adjusted(axis + Gap, 0, -right, 0), across, back);
}

QString ChartView::dateText(const QDate &date, const QDate &labelledBefore) const
{
    const QLocale english = QLocale::c();
    if (period == QuoteQuery::Monthly)
        return english.toString(date, QStringLiteral("MMM yyyy"));
    if (!labelledBefore.isValid() || labelledBefore.year() != date.year())
        return english.toString(date, QStringLiteral("d MMM yyyy"));
    return english.toString(date, QStringLiteral("d MMM"));
}

void ChartView::paintAxes(QPainter &painter, const ChartGeometry &geometry) const
{
    const QRect plot = snapped(geometry.plot());
    const QFontMetrics metrics = fontMetrics();
    QColor grid = palette().color(QPalette::Mid);
    grid.setAlpha(90);
    painter.setPen(palette().color(QPalette::Text));

    const double step = tickStep(geometry);
    const int decimals = ChartGeometry::tickDecimals(step);
    for (double price = std::ceil(geometry.low() / step) * step; price <= geometry.high();
         price += step) {
        const int y = qRound(geometry.y(price));
        painter.fillRect(QRect(plot.left(), y, plot.width(), 1), grid);
        const QRect label(0, y - metrics.height() / 2, plot.left() - Gap, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(price, 'f', decimals));
    }

    // Dates at every step-th session counted from the oldest, so that they
    // stay on their sessions while the chart scrolls.
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("30 May 2026")) + 2 * Gap;
    const int every = std::max(1, int(std::ceil(dateWidth / geometry.slotWidth())));
    QDate before;
    for (int i = geometry.first(); i < geometry.end(); ++i) {
        if (i % every)
            continue;
        const QDate date = shown.sessions.at(i).date;
        const int x = qRound(geometry.x(i) + geometry.slotWidth() / 2);
        painter.fillRect(QRect(x, plot.top(), 1, plot.height()), grid);
        painter.drawText(QRect(x - dateWidth / 2, plot.bottom() + Gap, dateWidth, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, dateText(date, before));
        before = date;
    }
    painter.fillRect(QRect(plot.left(), plot.top(), 1, plot.height()), palette().color(QPalette::Mid));
    painter.fillRect(QRect(plot.left(), plot.bottom(), plot.width(), 1), palette().color(QPalette::Mid));
}

void ChartView::paintMark(QPainter &painter, const ChartGeometry &geometry) const
{
    if (!showMark || marked < geometry.first() || marked >= geometry.end())
        return;
    QColor band = palette().color(QPalette::Highlight);
    band.setAlpha(60);
    const QRect plot = snapped(geometry.plot());
    painter.fillRect(QRect(qRound(geometry.x(marked)), plot.top(),
                           std::max(1, qRound(geometry.slotWidth())), plot.height()),
                     band);
}

// Levels first, candles over them: where a candle covers a level the
// candle is what shows, and the level shows on either side of it.
void ChartView::paintSessions(QPainter &painter, const ChartGeometry &geometry) const
{
    for (const ChartSegment &segment : geometry.segments())
        painter.fillRect(bandRect(segment), colours.value(segment.level.key));

    const QColor ink = palette().color(QPalette::Text);
    const QColor paper = palette().color(QPalette::Base);
    for (const ChartCandle &candle : geometry.candles()) {
        painter.setOpacity(faint.value(candle.session) ? 0.2 : 1.0);
        const QLineF &wick = candle.wick;
        const int top = qRound(wick.y1());
        painter.fillRect(QRect(int(std::floor(wick.x1())), top, 1, std::max(1, qRound(wick.y2()) - top)), ink);
        const QRect body = bodyRect(candle);
        if (!candle.rising) {
            painter.fillRect(body, ink);
        } else if (body.width() < 3 || body.height() < 3) {
            // Too small to be hollow: grey tells it from a falling one.
            painter.fillRect(body, palette().color(QPalette::Mid));
        } else {
            painter.fillRect(body, ink);
            painter.fillRect(body.adjusted(1, 1, -1, -1), paper);
        }
    }
    painter.setOpacity(1.0);
}

// The next session's levels to the right edge, and their labels beyond it,
// top to bottom, moved apart where they would overlap.
void ChartView::paintNext(QPainter &painter, const ChartGeometry &geometry) const
{
    struct Label
    {
        double y;
        QColor colour;
        QString text;
    };
    QList<Label> labels;
    for (const ChartSegment &segment : geometry.nextLevels()) {
        const QColor colour = colours.value(segment.level.key);
        const QRect band = bandRect(segment);
        painter.fillRect(band.adjusted(0, 0, 1, 0), colour);
        labels.append({segment.line.y1(), colour, levelLabel(segment.level)});
    }
    if (geometry.showsLive()) {
        const QRect plot = snapped(geometry.plot());
        painter.fillRect(QRect(plot.left(), qRound(geometry.y(shown.live)), plot.width(), 1), LiveColour);
        labels.append({geometry.y(shown.live), LiveColour, liveLabel(shown.live, shown.decimals)});
    }
    std::sort(labels.begin(), labels.end(), [](const Label &a, const Label &b) { return a.y < b.y; });

    const int line = fontMetrics().height();
    const int left = qRound(geometry.plot().right()) + Gap;
    QList<int> tops;
    int next = 0;
    for (const Label &label : labels) {
        tops << std::max(qRound(label.y) - line / 2, next);
        next = tops.last() + line;
    }
    // Labels pushed below the chart move up together.
    const int overflow = next - (height() - Margin);
    for (int &top : tops)
        top -= std::max(0, overflow);

    painter.setPen(palette().color(QPalette::Text));
    for (int i = 0; i < labels.size(); ++i) {
        const QRect swatch(left, tops[i] + (line - Swatch) / 2, Swatch, Swatch);
        painter.fillRect(swatch, palette().color(QPalette::Text));
        painter.fillRect(swatch.adjusted(1, 1, -1, -1), labels[i].colour);
        painter.drawText(QRect(swatch.right() + Gap, tops[i], width(), line),
                         Qt::AlignLeft | Qt::AlignVCenter, labels[i].text);
    }
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(Margin, Margin, width() - 2 * Margin, fontMetrics().height()),
                     Qt::AlignLeft | Qt::AlignTop, title);
    const ChartGeometry geometry = layout();
    // No scale without a session to measure it by.
    if (geometry.end() == geometry.first())
        return;
    paintMark(painter, geometry);
    paintAxes(painter, geometry);
    paintSessions(painter, geometry);
    paintNext(painter, geometry);
}

QPixmap ChartView::picture()
{
    showMark = false;
    const QPixmap shot = grab();
    showMark = true;
    return shot;
}

void ChartView::zoomBy(double factor)
{
    const int now = std::min(across, int(shown.sessions.size()));
    int wanted = qRound(now * factor);
    if (wanted == now)
        wanted += factor > 1 ? 1 : -1;
    setZoom(std::clamp(wanted, ChartGeometry::MinZoom, ChartGeometry::MaxZoom));
}

void ChartView::mark(int session, bool scrollTo)
{
    if (scrollTo && !shown.sessions.isEmpty()) {
        session = std::clamp(session, 0, int(shown.sessions.size()) - 1);
        const ChartGeometry geometry = layout();
        if (session < geometry.first())
            setScroll(back + geometry.first() - session);
        else if (session >= geometry.end())
            setScroll(back - (session - geometry.end() + 1));
    }
    if (session == marked)
        return;
    marked = session;
    update();
    Q_EMIT markMoved(marked);
}

void ChartView::wheelEvent(QWheelEvent *event)
{
    // Up draws nearer: fewer sessions.
    zoomBy(std::pow(ZoomStep, -event->angleDelta().y() / 120.0));
    event->accept();
}

void ChartView::keyPressEvent(QKeyEvent *event)
{
    const ChartGeometry geometry = layout();
    const int newest = geometry.end() - 1;
    markedByPointer = false;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1 / ZoomStep);
        break;
    case Qt::Key_Minus:
        zoomBy(ZoomStep);
        break;
    case Qt::Key_Left:
        mark(marked < 0 ? newest : marked - 1, true);
        break;
    case Qt::Key_Right:
        mark(marked < 0 ? newest : marked + 1, true);
        break;
    case Qt::Key_Home:
        mark(0, true);
        break;
    case Qt::Key_End:
        mark(shown.sessions.size() - 1, true);
        break;
    case Qt::Key_PageUp:
        setScroll(back + (geometry.end() - geometry.first()));
        break;
    case Qt::Key_PageDown:
        setScroll(back - (geometry.end() - geometry.first()));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragFrom = event->pos();
    dragBack = back;
    setCursor(Qt::ClosedHandCursor);
}

// Dragging to the right brings older sessions in, as paper pulled along.
void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    const ChartGeometry geometry = layout();
    if (dragFrom && geometry.slotWidth() > 0) {
        setScroll(dragBack + qRound((event->pos().x() - dragFrom->x()) / geometry.slotWidth()));
        return;
    }
    markedByPointer = true;
    mark(geometry.sessionAt(event->pos().x()), false);
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    dragFrom.reset();
    unsetCursor();
}

void ChartView::leaveEvent(QEvent *event)
{
    if (markedByPointer)
        mark(-1, false);
    QWidget::leaveEvent(event);
}

#ifndef CHARTVIEW_H
#define CHARTVIEW_H

#include "chart/chartgeometry.h"
#include "quotes/quotequery.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <optional>

// The level chart itself: the sessions as candles, each with the levels it
// started with across it, the next session's levels to the right edge with
// their names and values, the live price, and the price and date axes, in
// the desktop's palette. Everything is drawn on whole logical pixels, so it
// stays sharp at 1x and 2x.
//
// The wheel, + and - zoom; dragging, Page Up and Page Down scroll; pointing
// at a session, or the arrow keys, Home and End, put the cursor on one.
class ChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ChartView(QWidget *parent = nullptr);

    // A new history, scrolled to its newest session, without a cursor.
    void setHistory(const ChartHistory &history, QuoteQuery::Period period);
    // NaN for none.
    void setLive(double price);
    // Written at the top, so that a saved picture says what it shows.
    void setTitle(const QString &title);
    // The sessions, by index, whose candles are drawn faint; none by a new
    // history.
    void setFaded(const QVector<bool> &sessions);
    const QVector<bool> &faded() const { return faint; }
    const ChartHistory &history() const { return shown; }

    int zoom() const { return across; }
    void setZoom(int sessions);
    int scroll() const { return back; }
    void setScroll(int sessions);
    // The session under the cursor, or -1.
    int markedSession() const { return marked; }

    // Where everything lies at the widget's present size.
    ChartGeometry layout() const;
    // The pixels painted for a candle's body and for a level's segment.
    static QRect bodyRect(const ChartCandle &candle);
    static QRect bandRect(const ChartSegment &segment);
    // The chart as shown, without the cursor, at the screen's scale.
    QPixmap picture();

    QSize sizeHint() const override;

Q_SIGNALS:
    void markMoved(int session);
    void zoomChanged(int sessions);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // What the level labels at the right edge say, and the live price's.
    QStringList rightLabels(const ChartGeometry &geometry) const;
    double tickStep(const ChartGeometry &geometry) const;
    QString dateText(const QDate &date, const QDate &labelledBefore) const;

    void paintAxes(QPainter &painter, const ChartGeometry &geometry) const;
    void paintMark(QPainter &painter, const ChartGeometry &geometry) const;
    void paintSessions(QPainter &painter, const ChartGeometry &geometry) const;
    void paintNext(QPainter &painter, const ChartGeometry &geometry) const;

    void zoomBy(double factor);
    // Moves the cursor to session, scrolling it into view when asked.
    void mark(int session, bool scrollTo);

    ChartHistory shown;
    QuoteQuery::Period period = QuoteQuery::Daily;
    QString title;
    int across = ChartGeometry::DefaultZoom;
    int back = 0;
    int marked = -1;
    bool markedByPointer = false;
    bool showMark = true;
    std::optional<QPoint> dragFrom;
    int dragBack = 0;
    QHash<QString, QColor> colours;
    QVector<bool> faint;
};

#endif // CHARTVIEW_H

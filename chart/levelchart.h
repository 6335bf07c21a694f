#ifndef LEVELCHART_H
#define LEVELCHART_H

#include "board/pivotscript.h"
#include "chart/chartgeometry.h"
#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

#include <QColor>
#include <QHash>
#include <QScopedPointer>
#include <QWidget>

class LevelWatch;
class QuoteService;

namespace Ui {
class LevelChart;
}

// The window of the level chart: a stock's recent sessions as candles with
// the levels each started with, for a method and period chosen as on the
// board, the record of those levels beside it, its picture saved or copied.
class LevelChart : public QWidget
{
    Q_OBJECT

public:
    // quotes and watch are not owned and outlive the window; the watch
    // gives the live prices.
    LevelChart(QuoteService *quotes, LevelWatch *watch, QWidget *parent = nullptr);
    ~LevelChart() override;

    // Shows the chart of symbol for method and period (keyed as on the
    // methods page: "tallowick", "d"); where one is empty, what the window
    // showed last stays.
    void open(const QString &symbol, const QString &method = QString(),
              const QString &period = QString());

    void savePicture();
    void copyPicture();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QString symbol() const;
    QString method() const;
    QuoteQuery::Period period() const;
    void fillChoices();
    // key as the methods page names the period ("d"); another leaves it.
    void choosePeriod(const QString &key);
    void fitRecord();
    void remember();
    // The chosen period's history of the symbol, from the cache while it
    // stands.
    void fetch();
    // firstOpen: the week's or month's open where its first session has ended.
    void received(const QuoteQuery &query, const QuoteAnswer &answer, const QString &firstOpen);
    // The sessions with the chosen method's levels, and their record.
    void redraw();
    void showRecord(const ChartHistory &history);
    // The open of the coming session, week or month the levels are for,
    // once it has opened: a week's or month's from its first session's
    // bar once that has ended, else the running session's as the board has
    // it while the market trades.
    QString sessionOpen() const;
    // The candles of the sessions that opened otherwise than today, faint
    // while the box is ticked.
    void fadeOthers();
    void showLive();
    void showMark(int session);
    QString pictureName() const;

    QScopedPointer<Ui::LevelChart> ui;
    QuoteService *quotes = nullptr;
    LevelWatch *watch = nullptr;
    PivotScript script;
    // The period's bars shown, oldest first, and whose they are.
    QList<PriceBar> bars;
    Instrument charted;
    // The shown week's or month's open from its first session's bar, if any.
    QString firstSessionOpen;
    // Where today opened, for the chosen method; Unclassed before the open.
    LevelRecord::OpenClass todays = LevelRecord::Unclassed;
    QString saveFolder;
    QHash<QString, QColor> colours;
};

#endif // LEVELCHART_H

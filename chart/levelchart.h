#ifndef LEVELCHART_H
#define LEVELCHART_H

#include "board/pivotscript.h"
#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

#include <QDateTime>
#include <QScopedPointer>
#include <QWidget>

class LevelWatch;
class QuoteService;

namespace Ui {
class LevelChart;
}

// The window of the level chart: a stock's recent sessions as candles with
// the levels each started with, for a method and period chosen as on the
// board, its picture saved or copied.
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
    void remember();
    // The symbol's daily bars, asked for when the window has none of it or
    // they may be out of date.
    void fetch();
    void received(const QString &symbol, const QuoteAnswer &answer);
    // The sessions of the chosen period, with the chosen method's levels.
    void redraw();
    void showLive();
    void showMark(int session);
    QString pictureName() const;

    QScopedPointer<Ui::LevelChart> ui;
    QuoteService *quotes = nullptr;
    LevelWatch *watch = nullptr;
    PivotScript script;
    // The daily bars held, whose symbol, and until when they stand.
    QList<PriceBar> daily;
    QString charted;
    QDateTime until;
    QString saveFolder;
};

#endif // LEVELCHART_H

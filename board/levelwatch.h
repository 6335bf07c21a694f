#ifndef LEVELWATCH_H
#define LEVELWATCH_H

#include "board/levelalerts.h"
#include "board/levelboardmodel.h"
#include "board/refreshschedule.h"
#include "quotes/quotequery.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QTimer>

#include <memory>

class PivotScript;
class QuoteProvider;
class QuoteService;
struct LiveAnswer;

// Keeps the board's rows: the table's symbols, their levels from the quote
// service's bars, and their live prices during the session, refreshed on
// the schedule while the board is shown or watching is on, whether or not
// the board is. Each crossing of a level gives one alert.
class LevelWatch : public QObject
{
    Q_OBJECT

public:
    using Clock = RefreshSchedule::Clock;

    // However far off the next refresh is, the watch looks at the clock
    // again this soon: a laptop that slept wakes with its clock moved on.
    static const int LookAgainMs = 5 * 60 * 1000;

    // quotes is not owned.
    explicit LevelWatch(QuoteService *quotes, const Clock &clock = {}, QObject *parent = nullptr);
    ~LevelWatch() override;

    LevelBoardModel *model() { return &rows; }

    // Each method's key and name, as the methods page offers them.
    QList<QPair<QString, QString>> methods() const;
    QString method() const { return chosenMethod; }
    QuoteQuery::Period period() const { return chosenPeriod; }
    bool watching() const { return watchOn; }
    // Whether alerts on the desktop come with a sound.
    bool alertSound() const { return soundOn; }
    // All four are remembered.
    void setMethod(const QString &method);
    void setPeriod(QuoteQuery::Period period);
    void setWatching(bool on);
    void setAlertSound(bool on);
    // While the board is shown it refreshes, watching or not.
    void setShown(bool shown);

    // The table's symbols, read anew.
    void reloadSymbols();
    // F5: at once, unless the limit is reached.
    void refreshNow();

    // What keeps prices from coming, and how old the shown ones are.
    QString status() const;
    // Null while nothing is coming by itself.
    QDateTime nextRefresh() const;
    // This session's alerts, newest first.
    QList<Crossing> sessionAlerts() const { return alerts; }

    static QString periodKey(QuoteQuery::Period period);

Q_SIGNALS:
    // The crossings one refresh found, in the order they happened.
    void alerted(const QList<Crossing> &crossings);
    // The rows, the status or the next refresh changed.
    void changed();
    // Live prices stopped coming, and why; said again only after they came back.
    void pricesStopped(const QString &reason);

private:
    bool active() const { return watchOn || shown; }
    void activate();
    // Made on first use: only a board that is used needs the script.
    const PivotScript &script() const;
    void fetchLevels(const Instrument &instrument);
    void fetchAllLevels();
    void setLevels(int index, const PriceBar &bar, const QList<PriceBar> &history, double previousClose);
    // The levels, and the open's class with them.
    void levelsAnew(int index, const PriceBar &bar, const QList<PriceBar> &history, double previousClose);
    void recomputeLevels();
    // The row's levels drawn again from the bars the quote service keeps;
    // anew: with the open classed again.
    void redrawLevels(int index, bool anew);
    QHash<const Market *, QDate> todays() const;
    void startSessions(const QHash<const Market *, QDate> &now);
    void showStates();
    // Levels that failed for a passing reason are asked for again: by F5,
    // and once the provider answers again after a failure.
    void retryLevels();
    // The chosen provider where it has live prices.
    std::shared_ptr<const QuoteProvider> liveSource() const;
    QStringList nextBatch();
    void refresh();
    void livePrices(const QStringList &batch, const LiveAnswer &answer);
    void timeUp();
    void reschedule();
    // The alerts the price gives.
    QList<Crossing> priced(const QString &symbol, const LivePrice &price);
    // The open of the coming session, week or month the row's levels are
    // for, once it has opened: the running session's from the live prices,
    // an earlier first session's from its daily bar.
    QString comingOpen(const BoardRow &row) const;
    void showOpen(int index);
    void failed(QuoteFailure failure);
    void alertsSwitched(const QString &symbol, bool on);

    QuoteService *quotes = nullptr;
    Clock clock;
    LevelBoardModel rows;
    LevelAlerts crossings;
    RefreshSchedule schedule;
    QTimer timer;
    mutable std::unique_ptr<PivotScript> pivots;

    QString chosenMethod;
    QuoteQuery::Period chosenPeriod = QuoteQuery::Daily;
    bool watchOn = false;
    bool soundOn = false;
    bool shown = false;
    bool started = false;
    // Each market's session the rows' marks and alerts belong to.
    QHash<const Market *, QDate> sessions;
    QList<Crossing> alerts;
    // Why the last request failed, with the provider's name; empty after a success.
    QString failure;
    // Each symbol's running session's open, from the live prices.
    QHash<QString, QString> liveOpens;
    // Each symbol's week's or month's open from its first session's bar,
    // where that session has ended.
    QHash<QString, QString> firstOpens;
    // Symbols the provider gave no live price for at their last request.
    QSet<QString> unpriced;
    // When the board's share of the limit lets the next request go, after F5 was refused.
    QDateTime limitedUntil;
    // The row the next batch of symbols begins with.
    int cursor = 0;
};

#endif // LEVELWATCH_H

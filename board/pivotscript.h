#ifndef PIVOTSCRIPT_H
#define PIVOTSCRIPT_H

#include "board/pivotlevel.h"
#include "quotes/levelrecord.h"
#include "quotes/quoteanswer.h"

#include <QJSEngine>
#include <QJSValue>
#include <QPair>

#include <memory>

// The methods page's own script, run outside the page: the methods it
// offers, the names of their levels and pivotLevels() itself, so that the
// board's levels and the level records are the page's to the last digit and
// a method added to the page is on the board too. The script is read at
// its first use.
class PivotScript
{
public:
    // Each method's key and name, in the page's order.
    QList<QPair<QString, QString>> methods() const;
    // The method's levels from a bar, from the highest resistance down as
    // the page lists them, written to decimals; none when the bar lacks a
    // price the method needs. sessionOpen: the open of the session the
    // levels are for, which some methods take; none before it has opened.
    PivotLevels levels(const QString &method, const PriceBar &bar, int decimals,
                       const QString &sessionOpen = QString()) const;
    // The method's levels from each of the bars, unrounded; sessionOpens: the
    // open of the session after each bar.
    LevelSeries series(const QString &method, const QList<PriceBar> &bars,
                       const QStringList &sessionOpens = QStringList()) const;
    // The same for several methods at once, in their order.
    QList<LevelSeries> series(const QStringList &methods, const QList<PriceBar> &bars,
                              const QStringList &sessionOpens = QStringList()) const;
    // The record of the method's levels over the history of the query's
    // instrument and period.
    LevelRecord record(const QString &method, const QList<PriceBar> &history,
                       const QuoteQuery &query) const;
    // Whether the method draws nothing before the session's open is known.
    bool needsSessionOpen(const QString &method) const;
    // Where a session that opens at open opens, against the last bar and the
    // pivot the method draws from it for that session.
    LevelRecord::OpenClass openClass(const QString &method, const PriceBar &last,
                                     const QString &open) const;
    // Every method's, by its key, in the page's order.
    QList<QPair<QString, LevelRecord>> records(const QList<PriceBar> &history,
                                               const QuoteQuery &query) const;

private:
    // The engine with the scripts read.
    QJSEngine &script() const;
    QJSValue global(const char *name) const;

    // Mutable: calling into the script is no change of it.
    mutable std::unique_ptr<QJSEngine> engine;
    mutable QJSValue seriesFunction;
};

#endif // PIVOTSCRIPT_H

#ifndef LEVELALERTS_H
#define LEVELALERTS_H

#include "board/pivotlevel.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// A live price of one symbol: the value, as the provider wrote it, and when.
struct LivePrice
{
    double value = 0;
    QString text;
    QDateTime time;
};

// The price passing a level, beyond the band.
struct Crossing
{
    QString symbol;
    PivotLevel level;
    bool upward = false;
    LivePrice price;
    // The session the price belongs to, on its market's calendar.
    QDate session;
    // The decimals the instrument's prices are written with, and its market.
    int decimals = 3;
    QString market;

    // "IBM crossed above First Resistance 110.000 — last 110.22 at 10:42"
    QString message() const;
    // "Alert: IBM crossed above First Resistance 110.000 (last 110.220)"
    QString logLine() const;
};

// Which side of each of its levels a symbol's price is on. The first price
// of a session sets the sides and says nothing; after that a price beyond a
// level by more than the band flips that level's side: one crossing per
// level, in the order a price moving straight from the last one to the new
// one passes them. A price inside the band leaves the side as it was, so a
// price hovering at a level gives no stream of alerts.
class LevelAlerts
{
public:
    // Of the level's value: 0.05 %.
    static constexpr double Band = 0.0005;

    // The session is the exchange's date of the price; a new session or
    // other levels (another method or period) start the sides afresh.
    QList<Crossing> update(const QString &symbol, const QDate &session, const PivotLevels &levels,
                           const LivePrice &price);

private:
    struct Sides
    {
        QDate session;
        PivotLevels levels;
        QList<bool> above;
        double last = 0;
    };

    QHash<QString, Sides> symbols;
};

#endif // LEVELALERTS_H

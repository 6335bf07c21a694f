#ifndef ALERTEVENT_H
#define ALERTEVENT_H

#include <QDate>
#include <QDateTime>
#include <QString>

// One alert as the channels carry it: a price crossing a level, a warning
// that no prices come, or a test from the dialog. The fields are those of
// the generic web hook's JSON.
struct AlertEvent
{
    enum Type { Crossing, Warning, Test };

    Type type = Crossing;
    // The line a person reads, as the desktop shows it.
    QString text;
    QString symbol;
    // The level's key ("R1") and name ("First Resistance").
    QString level;
    QString name;
    // As the page writes them.
    QString value;
    // "above" or "below".
    QString direction;
    QString last;
    QDateTime time;
    // The exchange's date of the price.
    QDate session;
    QString market;
};

#endif // ALERTEVENT_H

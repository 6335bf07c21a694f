#ifndef PIVOTLEVEL_H
#define PIVOTLEVEL_H

#include <QList>
#include <QString>

// One level of a pivot method as the methods page shows it: its key there
// ("R1"), its name ("First Resistance"), its value, and the value written
// as the page writes it (to the instrument's decimals).
struct PivotLevel
{
    QString key;
    QString name;
    double value = 0;
    QString text;

    bool operator==(const PivotLevel &other) const
    {
        return key == other.key && value == other.value;
    }
};

using PivotLevels = QList<PivotLevel>;

#endif // PIVOTLEVEL_H

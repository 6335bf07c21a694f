#include "board/levelalerts.h"

#include <QCoreApplication>

#include <algorithm>

QString Crossing::message() const
{
    const QString text = upward ? QCoreApplication::translate("LevelAlerts", "%1 crossed above %2 %3 — last %4 at %5")
                                : QCoreApplication::translate("LevelAlerts", "%1 crossed below %2 %3 — last %4 at %5");
    return text.arg(symbol, level.name, level.text, price.text,
                    price.time.toLocalTime().toString(QStringLiteral("HH:mm")));
}

QString Crossing::logLine() const
{
    return QStringLiteral("Alert: %1 crossed %2 %3 %4 (last %5)")
        .arg(symbol, upward ? QLatin1String("above") : QLatin1String("below"), level.name, level.text,
             QString::number(price.value, 'f', decimals));
}

QList<Crossing> LevelAlerts::update(const QString &symbol, const QDate &session,
                                    const PivotLevels &levels, const LivePrice &price)
{
    Sides &sides = symbols[symbol];
    const double last = sides.last;
    sides.last = price.value;
    if (sides.session != session || sides.levels != levels) {
        sides.session = session;
        sides.levels = levels;
        sides.above.clear();
        for (const PivotLevel &level : levels)
            sides.above.append(price.value >= level.value);
        return {};
    }

    QList<Crossing> crossings;
    for (int i = 0; i < levels.size(); ++i) {
        const PivotLevel &level = levels.at(i);
        const bool above = sides.above.at(i);
        const bool up = !above && price.value > level.value * (1 + Band);
        const bool down = above && price.value < level.value * (1 - Band);
        if (up || down) {
            sides.above[i] = up;
            crossings.append({symbol, level, up, price, session});
        }
    }
    std::stable_sort(crossings.begin(), crossings.end(), [last](const Crossing &a, const Crossing &b) {
        return qAbs(a.level.value - last) < qAbs(b.level.value - last);
    });
    return crossings;
}

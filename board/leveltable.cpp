#include "board/leveltable.h"

namespace {

const QStringList PeriodNames = {QStringLiteral("day"), QStringLiteral("week"),
                                 QStringLiteral("month")};

QStringList header(bool withRecord)
{
    QStringList columns = {QStringLiteral("symbol"), QStringLiteral("period"), QStringLiteral("session"),
                           QStringLiteral("method"), QStringLiteral("level"), QStringLiteral("name"),
                           QStringLiteral("value")};
    if (withRecord)
        columns << QStringLiteral("reached") << QStringLiteral("held") << QStringLiteral("sessions");
    return columns;
}

}

LevelTable::LevelTable(bool withRecord)
    : recorded(withRecord)
    , csv(header(withRecord))
{
}

// The value as the page writes it, so that a file and the page agree to the
// last decimal, halves included.
void LevelTable::add(const QString &symbol, QuoteQuery::Period period, const QString &method,
                     const PriceBar &bar, const PivotLevels &levels, const LevelRecord &record)
{
    for (const PivotLevel &level : levels) {
        QStringList row = {symbol, periodName(period), bar.date.toString(Qt::ISODate), method,
                           level.key, level.name, level.text};
        if (recorded)
            row << record.reached(level.key) << record.held(level.key) << QString::number(record.sessions());
        csv.addRow(row);
    }
}

QString LevelTable::periodName(QuoteQuery::Period period)
{
    return PeriodNames.at(QuoteQuery::Periods.indexOf(period));
}

std::optional<QuoteQuery::Period> LevelTable::periodNamed(const QString &name)
{
    const int index = PeriodNames.indexOf(name);
    return index >= 0 ? std::optional<QuoteQuery::Period>(QuoteQuery::Periods.at(index)) : std::nullopt;
}

#include "board/leveltable.h"

namespace {

const QStringList PeriodNames = {QStringLiteral("day"), QStringLiteral("week"),
                                 QStringLiteral("month")};

QStringList header(bool withRecord, bool givenOpen)
{
    QStringList columns = {QStringLiteral("symbol"), QStringLiteral("period"), QStringLiteral("session"),
                           QStringLiteral("method"), QStringLiteral("level"), QStringLiteral("name"),
                           QStringLiteral("value")};
    if (withRecord)
        columns << QStringLiteral("reached") << QStringLiteral("held") << QStringLiteral("sessions");
    if (withRecord && givenOpen) {
        columns << QStringLiteral("open_class") << QStringLiteral("given_sessions")
                << QStringLiteral("given_reached") << QStringLiteral("given_held");
    }
    return columns;
}

}

LevelTable::LevelTable(bool withRecord, bool givenOpen)
    : recorded(withRecord)
    , given(withRecord && givenOpen)
    , csv(header(withRecord, givenOpen))
{
}

// The value as the page writes it, so that a file and the page agree to the
// last decimal, halves included.
void LevelTable::add(const QString &symbol, QuoteQuery::Period period, const QString &method,
                     const PriceBar &bar, const PivotLevels &levels, const LevelRecord &record,
                     LevelRecord::OpenClass opened)
{
    for (const PivotLevel &level : levels) {
        QStringList row = {symbol, periodName(period), bar.date.toString(Qt::ISODate), method,
                           level.key, level.name, level.text};
        if (recorded)
            row << record.reached(level.key) << record.held(level.key) << QString::number(record.sessions());
        if (given) {
            row << LevelRecord::className(opened) << QString::number(record.givenSessions(opened))
                << record.givenReached(level.key, opened) << record.givenHeld(level.key, opened);
        }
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

#ifndef BARTEXT_H
#define BARTEXT_H

#include "quotes/quoteanswer.h"

#include <QStringList>

// The engine's tests compare bars as text, so a table row reads as the
// page would show it.

// What failure gives instead of a bar.
inline QString invalid(QuoteFailure failure)
{
    return QLatin1String("INVALID: ") + describe(failure);
}

// The answer's bar as "2026-03-12|171.00|172.75|170.50|172.10" (date, open,
// high, low, close), or invalid() with its failure.
inline QString barText(const QuoteAnswer &answer)
{
    if (answer.failure != QuoteFailure::None)
        return invalid(answer.failure);
    const PriceBar &bar = answer.bars.first();
    return QStringList{bar.date.toString(Qt::ISODate), bar.open, bar.high, bar.low, bar.close}
        .join(QLatin1Char('|'));
}

#endif // BARTEXT_H

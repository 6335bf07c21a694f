#ifndef QUOTEANSWER_H
#define QUOTEANSWER_H

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

// One bar of prices as the pages show them: plain decimal text.
struct PriceBar
{
    QDate date;
    QString open;
    QString high;
    QString low;
    QString close;

    bool operator==(const PriceBar &other) const;
};

// Why a fetch gave no bar; the pages can only say INVALID, the program says why.
enum class QuoteFailure {
    None,
    NoKey,
    KeyRefused,
    LimitReached,
    UnknownSymbol,
    NoNetwork,
    TimedOut,
    BadAnswer,
    NoSource,
    ShortHistory,
};

QString describe(QuoteFailure failure);

// What a provider's answer says: its bars (any order), the exchange's zone
// when it names one, or why there are none.
struct QuoteAnswer
{
    QList<PriceBar> bars;
    QTimeZone zone;
    QuoteFailure failure = QuoteFailure::None;

    static QuoteAnswer failed(QuoteFailure failure);
    static QuoteAnswer of(const PriceBar &bar);
};

#endif // QUOTEANSWER_H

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
    KeyringSilent,
};

QString describe(QuoteFailure failure);

// What a provider's answer says: its bars (any order), the exchange's zone
// when it names one, or why there are none.
struct QuoteAnswer
{
    QList<PriceBar> bars;
    QTimeZone zone;
    QuoteFailure failure = QuoteFailure::None;
    // The bar shown may still change: the provider has not yet published
    // the last session's final prices, so that session or an older one
    // stands for now.
    bool provisional = false;

    static QuoteAnswer failed(QuoteFailure failure);
    static QuoteAnswer of(const PriceBar &bar);
};

#endif // QUOTEANSWER_H

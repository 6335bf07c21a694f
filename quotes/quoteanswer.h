#ifndef QUOTEANSWER_H
#define QUOTEANSWER_H

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One bar of prices as the pages show them: plain decimal text.
struct PriceBar
{
    QDate date;
    QString open;
    QString high;
    QString low;
    QString close;

    bool operator==(const PriceBar &other) const;
    // Prices a session can have: all there, 0 < low <= open, close <= high,
    // and small enough to show as written.
    bool isPlausible() const;

    // A price's text as a number, as QString::toDouble() reads it (ok false
    // where it reads none); a plainly written one without that cost.
    static double number(const QString &text, bool *ok = nullptr);
    // Whether the text is plainly a decimal of at most 15 digits ("171.25"),
    // and then its value: the double nearest to it, which every correctly
    // rounding reading gives (QString::toDouble(), the scripts' parseFloat()).
    static bool plainNumber(const QString &text, double *value);
};

// How long a provider has to answer a request.
const int ProviderTimeLimitMs = 10000;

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
    // The chosen source has no prices of the symbol's market.
    NotServed,
};

QString describe(QuoteFailure failure);

// What a provider's answer says: its bars (any order), or why there are
// none. Once a bar is picked from them, whether it may still change and
// until when it stands.
struct QuoteAnswer
{
    QList<PriceBar> bars;
    QuoteFailure failure = QuoteFailure::None;
    // The bar shown may still change: the provider has not yet published
    // the last session's final prices, so that session or an older one
    // stands for now.
    bool provisional = false;
    // A newer bar, or the final one, may exist from then on.
    QDateTime until;
    // The bars of the period's sessions up to the one picked, oldest first,
    // where asked for: the sessions the answer holds whole, a session with
    // prices none can have dated but without prices.
    QList<PriceBar> history;

    static QuoteAnswer failed(QuoteFailure failure);
    static QuoteAnswer of(const PriceBar &bar);
};

#endif // QUOTEANSWER_H

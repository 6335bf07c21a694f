#ifndef INSTRUMENT_H
#define INSTRUMENT_H

#include "quotes/exchangehours.h"

#include <QString>

#include <optional>

class Market;

// A symbol with its market, made once at the edge from what the trader
// typed and passed on by every floor: its one written form, its calendar,
// the precision its prices are shown at and the parts each provider's form
// is built from.
class Instrument
{
public:
    enum Kind { Stock, Currency, Crypto };

    Instrument() = default; // invalid

    // "vod.l" -> VOD.L (London), "eurusd", "eur/usd", "EUR-USD" -> EUR/USD
    // (currency), "xau/usd" -> XAU/USD (the currency day), "btc/usd" ->
    // BTC/USD (crypto: a pair whose base is no ISO 4217 currency), "brk b",
    // "BRK-B" -> BRK.B (a US class share), "7203.t" -> 7203.T (Tokyo). A
    // suffix no exchange here is known by is kept, the symbol taken for a
    // US one.
    static Instrument fromTyped(const QString &typed);

    // Whether it names anything: a symbol without a letter or digit does not.
    bool isValid() const;
    // The one written form: shown, cached, stored ("VOD.L", "EUR/USD",
    // "BTC/USD", "BRK.B", "IBM").
    QString symbol() const { return sym; }
    Kind kind() const { return knd; }
    // Stocks only; US stocks (and unknown suffixes) NewYork.
    std::optional<ExchangeHours::Exchange> exchange() const { return exch; }
    // A stock's own code without the exchange suffix ("VOD", "7203",
    // "BRK.B"); empty for pairs.
    QString ticker() const;
    // Pairs only: "EUR", "BTC", "XAU" and "USD", "JPY".
    QString base() const { return baseCode; }
    QString quote() const { return quoteCode; }
    // The decimals prices and levels are shown with.
    int decimals() const;
    // "GBp" for London stocks, else the currency prices are quoted in.
    QString priceUnit() const;
    // What the trader is told beside the prices where their unit is not the
    // obvious one ("in pence (GBp)"); empty elsewhere.
    QString priceNote() const;
    const Market &market() const;

    bool operator==(const Instrument &other) const { return sym == other.sym; }
    bool operator!=(const Instrument &other) const { return sym != other.sym; }

private:
    QString sym;
    Kind knd = Stock;
    std::optional<ExchangeHours::Exchange> exch;
    QString baseCode;
    QString quoteCode;
};

#endif // INSTRUMENT_H

#include "quotes/instrument.h"

#include "quotes/cryptomarket.h"
#include "quotes/currencymarket.h"
#include "quotes/exchangemarket.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// An exchange as the common quote sites write it after a symbol, the unit
// its prices come in and the decimals they are shown with: London quotes in
// pence, Tokyo in whole and tenths of yen, Mumbai in steps of five paise.
struct Listing {
    const char *suffix;
    ExchangeHours::Exchange exchange;
    const char *unit;
    int decimals;
};

const Listing Listings[] = {
    {"L", ExchangeHours::London, "GBp", 2},     {"DE", ExchangeHours::Xetra, "EUR", 3},
    {"PA", ExchangeHours::Paris, "EUR", 3},     {"AS", ExchangeHours::Amsterdam, "EUR", 3},
    {"SW", ExchangeHours::Zurich, "CHF", 3},    {"TO", ExchangeHours::Toronto, "CAD", 3},
    {"AX", ExchangeHours::Sydney, "AUD", 3},    {"T", ExchangeHours::Tokyo, "JPY", 1},
    {"HK", ExchangeHours::HongKong, "HKD", 3},  {"NS", ExchangeHours::Mumbai, "INR", 2},
};
// US stocks, and any symbol whose suffix names no exchange above.
const Listing Us{"", ExchangeHours::NewYork, "USD", 3};

// Currencies are shown to the pip's tenth; yen and the like, worth a
// hundredth of a dollar, to three; gold to cents; crypto to cents of its
// quote, or to a satoshi where its quote is itself a coin.
const int CurrencyDecimals = 5;
const int SmallUnitDecimals = 3;
const int GoldDecimals = 2;
const int CryptoDecimals = 2;
const int CoinQuotedDecimals = 8;

// Codes of currencies worth about a hundredth of a dollar or less per unit.
const QSet<QString> &smallUnits()
{
    static const QSet<QString> codes{QStringLiteral("JPY"), QStringLiteral("HUF"),
                                     QStringLiteral("KRW"), QStringLiteral("INR"),
                                     QStringLiteral("RUB"), QStringLiteral("THB")};
    return codes;
}

// The ISO 4217 codes of the currencies in use (as the locale data knows
// them) and of the precious metals, which trade on the currency day.
const QSet<QString> &isoCurrencies()
{
    static const QSet<QString> codes = [] {
        QSet<QString> all{QStringLiteral("XAU"), QStringLiteral("XAG"), QStringLiteral("XPT"),
                          QStringLiteral("XPD")};
        const QList<QLocale> locales = QLocale::matchingLocales(
            QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
        for (const QLocale &locale : locales) {
            const QString code = locale.currencySymbol(QLocale::CurrencyIsoCode);
            if (code.size() == 3)
                all.insert(code);
        }
        return all;
    }();
    return codes;
}

bool isIso(const QString &code)
{
    return isoCurrencies().contains(code);
}

const Listing &listingOf(const Instrument &instrument)
{
    const auto exchange = instrument.exchange();
    const auto found = std::find_if(std::begin(Listings), std::end(Listings),
                                    [&](const Listing &l) { return exchange == l.exchange; });
    return found == std::end(Listings) ? Us : *found;
}

}

Instrument Instrument::fromTyped(const QString &typed)
{
    // A class share ("BRK B", "BF-B", "BRK/A"): only A to E after the
    // separator name a class, the letters US exchanges give classes.
    static const QRegularExpression classShare(QStringLiteral("^([A-Z0-9]+)[ .\\-/]([A-E])$"));
    // A pair: any two codes around a slash; around a hyphen or a blank (the
    // Yahoo form "BTC-USD") only where the quote is a currency; written
    // together only where both are.
    static const QRegularExpression pair(QStringLiteral("^([A-Z0-9]{2,10}) ?([/\\- ]) ?([A-Z]{3,5})$"));
    static const QRegularExpression joined(QStringLiteral("^([A-Z]{3})([A-Z]{3})$"));
    static const QRegularExpression suffixed(QStringLiteral("^(.+)\\.([A-Z]{1,2})$"));

    Instrument made;
    const QString text = typed.simplified().toUpper();
    made.sym = text;
    made.exch = ExchangeHours::NewYork;

    const QRegularExpressionMatch share = classShare.match(text);
    if (share.hasMatch()) {
        made.sym = share.captured(1) + QLatin1Char('.') + share.captured(2);
        return made;
    }
    QRegularExpressionMatch parts = pair.match(text);
    const bool slashed = parts.hasMatch() && parts.captured(2) == QLatin1String("/");
    bool isPair = parts.hasMatch() && (slashed || isIso(parts.captured(3)));
    QString base = isPair ? parts.captured(1) : QString();
    QString quote = isPair ? parts.captured(3) : QString();
    if (isPair && parts.captured(2) == QLatin1String(" ") && !isIso(base))
        isPair = false;
    const QRegularExpressionMatch together = joined.match(text);
    if (!isPair && together.hasMatch() && isIso(together.captured(1)) && isIso(together.captured(2))) {
        isPair = true;
        base = together.captured(1);
        quote = together.captured(2);
    }
    if (isPair) {
        made.knd = isIso(base) ? Currency : Crypto;
        made.exch.reset();
        made.baseCode = base;
        made.quoteCode = quote;
        made.sym = base + QLatin1Char('/') + quote;
        return made;
    }
    const QRegularExpressionMatch listed = suffixed.match(text);
    for (const Listing &listing : Listings) {
        if (listed.hasMatch() && listed.captured(2) == QLatin1String(listing.suffix))
            made.exch = listing.exchange;
    }
    return made;
}

bool Instrument::isValid() const
{
    return std::any_of(sym.begin(), sym.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

QString Instrument::ticker() const
{
    if (knd != Stock)
        return QString();
    const QString suffix = QLatin1String(listingOf(*this).suffix);
    return suffix.isEmpty() ? sym : sym.left(sym.size() - suffix.size() - 1);
}

int Instrument::decimals() const
{
    switch (knd) {
    case Currency:
        if (baseCode == QLatin1String("XAU"))
            return GoldDecimals;
        return smallUnits().contains(quoteCode) || baseCode == QLatin1String("XAG")
                   ? SmallUnitDecimals
                   : CurrencyDecimals;
    case Crypto:
        return isIso(quoteCode) ? CryptoDecimals : CoinQuotedDecimals;
    default:
        return listingOf(*this).decimals;
    }
}

QString Instrument::priceUnit() const
{
    return knd == Stock ? QLatin1String(listingOf(*this).unit) : quoteCode;
}

QString Instrument::priceNote() const
{
    // Pence are the one unit smaller than its currency that prices come in.
    return priceUnit() == QLatin1String("GBp") ? QStringLiteral("in pence (GBp)") : QString();
}

const Market &Instrument::market() const
{
    static const CurrencyMarket currencies;
    static const CryptoMarket crypto;
    switch (knd) {
    case Currency: return currencies;
    case Crypto: return crypto;
    default: return ExchangeMarket::of(exch.value_or(ExchangeHours::NewYork));
    }
}

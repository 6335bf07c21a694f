#include "quotes/quoteanswer.h"

#include <QCoreApplication>
#include <QtNumeric>

namespace {

// Beyond this a price is no share's: a reading gone wrong.
const double MaxPrice = 1e9;

// Powers of ten, each exactly a double, up to the plain numbers' digits.
const double Tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
const int PlainDigits = 15;

}

bool PriceBar::operator==(const PriceBar &other) const
{
    return date == other.date && open == other.open && high == other.high
           && low == other.low && close == other.close;
}

// Read from the texts that are shown: a price that shows as 0.00 is none.
bool PriceBar::isPlausible() const
{
    const auto price = [](const QString &text) {
        bool ok = false;
        const double value = number(text, &ok);
        return ok && value > 0 && value <= MaxPrice ? value : qQNaN();
    };
    const double first = price(open), top = price(high), bottom = price(low), last = price(close);
    // A missing price is NaN, which fails every comparison.
    return date.isValid() && bottom <= first && bottom <= last && first <= top && last <= top;
}

double PriceBar::number(const QString &text, bool *ok)
{
    double value = 0;
    if (!plainNumber(text, &value))
        return text.toDouble(ok);
    if (ok)
        *ok = true;
    return value;
}

// The digits make an integer below 2^53 and the power of ten is exact, so
// the division's one rounding gives the double nearest to the decimal.
bool PriceBar::plainNumber(const QString &text, double *value)
{
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;
    for (const QChar c : text) {
        if (c == QLatin1Char('.') && decimals < 0 && count > 0) {
            decimals = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && count < PlainDigits) {
            digits = 10 * digits + (c.unicode() - '0');
            ++count;
            decimals += decimals < 0 ? 0 : 1;
        } else {
            return false;
        }
    }
    if (count == 0 || decimals == 0)
        return false;
    *value = double(digits) / Tens[qMax(decimals, 0)];
    return true;
}

QString describe(QuoteFailure failure)
{
    switch (failure) {
    case QuoteFailure::None: return QString();
    case QuoteFailure::NoKey:
        return QCoreApplication::translate("QuoteProvider", "no API key is set");
    case QuoteFailure::KeyRefused:
        return QCoreApplication::translate("QuoteProvider", "the API key was refused");
    case QuoteFailure::LimitReached:
        return QCoreApplication::translate("QuoteProvider", "the request limit is reached");
    case QuoteFailure::UnknownSymbol:
        return QCoreApplication::translate("QuoteProvider", "unknown symbol");
    case QuoteFailure::NoNetwork:
        return QCoreApplication::translate("QuoteProvider", "the quote source cannot be reached");
    case QuoteFailure::TimedOut:
        return QCoreApplication::translate("QuoteProvider", "no answer within %n seconds", nullptr,
                                           ProviderTimeLimitMs / 1000);
    case QuoteFailure::BadAnswer:
        return QCoreApplication::translate("QuoteProvider", "the answer could not be read");
    case QuoteFailure::NoSource:
        return QCoreApplication::translate(
            "QuoteProvider",
            "the quote service cannot be reached; choose a quote source under Tools, Quote Source…");
    case QuoteFailure::ShortHistory:
        return QCoreApplication::translate("QuoteProvider",
                                           "the price history is too short for a whole week or month");
    case QuoteFailure::KeyringSilent:
        return QCoreApplication::translate("QuoteProvider",
                                           "the keyring did not hand over the API key in time");
    case QuoteFailure::NotServed:
        return QCoreApplication::translate("QuoteProvider", "the quote source has no prices of this market");
    }
    return QString();
}

QuoteAnswer QuoteAnswer::failed(QuoteFailure failure)
{
    QuoteAnswer answer;
    answer.failure = failure;
    return answer;
}

QuoteAnswer QuoteAnswer::of(const PriceBar &bar)
{
    QuoteAnswer answer;
    answer.bars = {bar};
    return answer;
}

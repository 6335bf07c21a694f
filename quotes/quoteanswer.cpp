#include "quotes/quoteanswer.h"

#include <QCoreApplication>
#include <QtNumeric>

namespace {

// Beyond this a price is no share's: a reading gone wrong.
const double MaxPrice = 1e9;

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
        const double value = text.toDouble(&ok);
        return ok && value > 0 && value <= MaxPrice ? value : qQNaN();
    };
    const double first = price(open), top = price(high), bottom = price(low), last = price(close);
    // A missing price is NaN, which fails every comparison.
    return date.isValid() && bottom <= first && bottom <= last && first <= top && last <= top;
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

#ifndef LIVEANSWER_H
#define LIVEANSWER_H

#include "quotes/quoteanswer.h"

#include <QDateTime>
#include <QHash>
#include <QString>

// A price of the running session as the provider gives it: plain decimal
// text, when it was taken (null where the provider does not say), and the
// session's open (null where the provider does not give it).
struct LiveQuote
{
    QString price;
    QDateTime time;
    QString open;
};

// What a provider says to a request for several symbols' live prices: a
// price for each symbol it knows, keyed as the request named it (in
// QuoteQuery's normalised form), or why the whole request failed.
struct LiveAnswer
{
    QHash<QString, LiveQuote> quotes;
    QuoteFailure failure = QuoteFailure::None;

    static LiveAnswer failed(QuoteFailure failure)
    {
        LiveAnswer answer;
        answer.failure = failure;
        return answer;
    }
};

#endif // LIVEANSWER_H

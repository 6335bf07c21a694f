#ifndef LEVELSCOMMAND_H
#define LEVELSCOMMAND_H

#include "app/commandline.h"
#include "quotes/quotequery.h"

#include <QList>

class Market;
class PivotScript;
class QuoteService;
struct QuoteAnswer;

// What the program does on the console: prints the levels of symbols as
// CSV, or its help or version, or why it cannot. It makes no window and
// needs no display, and leaves the user's running copy alone: the quote
// source, key, cache and TALLOWICK_QUOTES_URL are the ones that copy uses.
class LevelsCommand
{
public:
    // The exit status: 0, 1 when a symbol's prices could not be had, 2
    // when the arguments were not understood.
    static int run(const CommandLine &command, int &argc, char **argv);

private:
    LevelsCommand(const CommandLine &command, const PivotScript &script);

    // Each symbol's answer, in the order given.
    QList<QuoteAnswer> fetchAll(QuoteService &quotes) const;
    // The open --open gives each symbol; with "today", the open of the
    // coming period of those whose prices came and whose period has opened:
    // the running session's in one request for all of them, an earlier
    // first session's from its daily bar; and why the others have none.
    QStringList opensOf(const QList<QuoteAnswer> &answers, QuoteService &quotes, QStringList &missing) const;
    QString notOpened(const Market &market) const;
    // The coming week's or month's open from the daily bars, or why not.
    QString openOfBars(QuoteService &quotes, const QuoteQuery &query, QString &missing) const;
    int print(const QList<QuoteAnswer> &answers, QuoteService &quotes) const;

    const CommandLine &command;
    const PivotScript &script;
    // The symbols' queries, made once from the arguments.
    QList<QuoteQuery> queries;
};

#endif // LEVELSCOMMAND_H

#include "app/levelscommand.h"

#include "board/leveltable.h"
#include "board/pivotscript.h"
#include "core/version.h"
#include "quotes/market.h"
#include "quotes/periodaggregator.h"
#include "quotes/quoteservice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>

namespace {

enum Status { Printed = 0, Unavailable = 1, NotUnderstood = 2 };

bool offers(const PivotScript &script, const QString &method)
{
    const auto methods = script.methods();
    return std::any_of(methods.begin(), methods.end(),
                       [&method](const QPair<QString, QString> &offered) { return offered.first == method; });
}

// What ask hands the callback it is given, waited for; the quote service
// may answer before ask returns, from its cache.
template<typename Answer, typename Ask>
Answer awaited(const Ask &ask)
{
    Answer answer{};
    bool answered = false;
    QEventLoop loop;
    ask([&](const Answer &given) {
        answer = given;
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec();
    return answer;
}

}

int LevelsCommand::run(const CommandLine &command, int &argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    PivotScript script;
    switch (command.action()) {
    case CommandLine::PrintHelp:
        out << command.help(script.methods());
        return Printed;
    case CommandLine::PrintVersion:
        out << "tallowick-calculator " TALLOWICK_VERSION "\n";
        return Printed;
    case CommandLine::Refuse:
        err << command.problem() << '\n' << CommandLine::usage() << '\n';
        return NotUnderstood;
    default:
        break;
    }
    if (!offers(script, command.method())) {
        err << QCoreApplication::translate("LevelsCommand", "Unknown method '%1'.").arg(command.method())
            << '\n' << CommandLine::usage() << '\n';
        return NotUnderstood;
    }
    if (script.needsSessionOpen(command.method()) && command.open().isEmpty()) {
        err << QCoreApplication::translate("LevelsCommand", "%1 needs the session's open: --open PRICE or --open today.")
                   .arg(command.method())
            << '\n' << CommandLine::usage() << '\n';
        return NotUnderstood;
    }
    QuoteService quotes;
    quotes.load();
    const LevelsCommand levels(command, script);
    return levels.print(levels.fetchAll(quotes), quotes);
}

LevelsCommand::LevelsCommand(const CommandLine &command, const PivotScript &script)
    : command(command)
    , script(script)
{
    for (const QString &symbol : command.symbols()) {
        queries.append(QuoteQuery(symbol, command.period(),
                                  command.withRecord() ? QuoteQuery::WithHistory : QuoteQuery::BarOnly));
    }
}

// Asked together, so that they share the provider's rate as the table's
// rows do; each answer brings its history when the record is wanted.
QList<QuoteAnswer> LevelsCommand::fetchAll(QuoteService &quotes) const
{
    QList<QuoteAnswer> answers;
    answers.reserve(queries.size());
    for (int i = 0; i < queries.size(); ++i)
        answers.append(QuoteAnswer());
    int pending = queries.size();
    QEventLoop loop;
    for (int i = 0; i < queries.size(); ++i) {
        quotes.fetch(queries.at(i), [&answers, &pending, &loop, i](const QuoteAnswer &answer) {
            answers[i] = answer;
            if (--pending == 0)
                loop.quit();
        });
    }
    if (pending > 0)
        loop.exec();
    return answers;
}

// Why the coming period's open cannot be had yet, by its first session.
QString LevelsCommand::notOpened(const Market &market) const
{
    switch (command.period()) {
    case QuoteQuery::Weekly:
        return QCoreApplication::translate("LevelsCommand", "%1 has not opened the week's first session yet")
            .arg(market.name());
    case QuoteQuery::Monthly:
        return QCoreApplication::translate("LevelsCommand", "%1 has not opened the month's first session yet")
            .arg(market.name());
    default:
        return QCoreApplication::translate("LevelsCommand", "%1 has not opened a session yet today").arg(market.name());
    }
}

// The week's or month's first session has ended: its open is in the daily
// bars the period's own bar was made of.
QString LevelsCommand::openOfBars(QuoteService &quotes, const QuoteQuery &query, QString &missing) const
{
    const QString open = awaited<QString>([&](const auto &done) { quotes.firstSessionOpen(query, done); });
    if (open.isEmpty()) {
        missing = QCoreApplication::translate("LevelsCommand", "no daily bar of the %1's first session from %2")
                      .arg(LevelTable::periodName(command.period()),
                           quotes.provider() ? quotes.provider()->name() : QString());
    }
    return open;
}

QStringList LevelsCommand::opensOf(const QList<QuoteAnswer> &answers, QuoteService &quotes,
                                   QStringList &missing) const
{
    QStringList opens;
    missing.clear();
    for (int i = 0; i < queries.size(); ++i) {
        opens << (command.openToday() ? QString() : command.open());
        missing << QString();
    }
    if (!command.openToday())
        return opens;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList trading;
    for (int i = 0; i < queries.size(); ++i) {
        // Its prices failed: that is all it is told.
        if (answers.at(i).failure != QuoteFailure::None)
            continue;
        const Market &market = queries.at(i).instrument().market();
        switch (PeriodAggregator(command.period(), market, quotes.providerId()).openSource(now)) {
        case PeriodAggregator::NotOpened:
            missing[i] = notOpened(market);
            break;
        case PeriodAggregator::LiveOpen:
            trading << queries.at(i).symbol();
            break;
        case PeriodAggregator::DailyBarOpen:
            opens[i] = openOfBars(quotes, queries.at(i), missing[i]);
            break;
        }
    }
    if (trading.isEmpty())
        return opens;
    const LiveAnswer live = awaited<LiveAnswer>([&](const auto &done) { quotes.live(trading, done); });
    for (int i = 0; i < queries.size(); ++i) {
        if (!trading.contains(queries.at(i).symbol()))
            continue;
        opens[i] = live.quotes.value(queries.at(i).symbol()).open;
        if (live.failure != QuoteFailure::None)
            missing[i] = quotes.reason(live.failure);
        else if (opens.at(i).isEmpty())
            missing[i] = QCoreApplication::translate("LevelsCommand", "no session's open from %1")
                             .arg(quotes.provider() ? quotes.provider()->name() : QString());
    }
    return opens;
}

int LevelsCommand::print(const QList<QuoteAnswer> &answers, QuoteService &quotes) const
{
    QStringList missing;
    const QStringList opens = opensOf(answers, quotes, missing);
    LevelTable table(command.withRecord(), !command.open().isEmpty());
    QTextStream err(stderr);
    int status = Printed;
    for (int i = 0; i < answers.size(); ++i) {
        const QuoteQuery &query = queries.at(i);
        const QString symbol = query.symbol();
        const QuoteAnswer &answer = answers.at(i);
        if (answer.failure != QuoteFailure::None) {
            err << symbol << ": " << quotes.reason(answer.failure, query.instrument()) << '\n';
            status = Unavailable;
            continue;
        }
        if (!missing.at(i).isEmpty()) {
            err << symbol << ": " << missing.at(i) << '\n';
            status = Unavailable;
            continue;
        }
        const PriceBar &bar = answer.bars.first();
        const LevelRecord record = command.withRecord()
                                       ? script.record(command.method(), answer.history, query)
                                       : LevelRecord();
        table.add(symbol, command.period(), command.method(), bar,
                  script.levels(command.method(), bar, query.instrument().decimals(), opens.at(i)), record,
                  opens.at(i).isEmpty() ? LevelRecord::Unclassed
                                        : script.openClass(command.method(), bar, opens.at(i)));
    }
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write(table.table().toCsv());
    return status;
}

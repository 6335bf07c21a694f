#include "app/commandline.h"

#include "app/autostartentry.h"
#include "board/leveltable.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

const char DefaultMethod[] = "tallowick";
const char Today[] = "today";

// A price as the pages read it, with a thousands comma: above nothing.
bool isPrice(const QString &text)
{
    bool number = false;
    const double price = QString(text).remove(QLatin1Char(',')).toDouble(&number);
    return number && price > 0;
}

}

CommandLine::CommandLine(const QStringList &arguments)
    : levelsOption(QStringLiteral("levels"),
                   QCoreApplication::translate("CommandLine", "Print the levels of each SYMBOL as CSV and end."))
    , methodOption(QStringLiteral("method"),
                   QCoreApplication::translate("CommandLine", "The pivot method (default %1).").arg(QLatin1String(DefaultMethod)),
                   QStringLiteral("KEY"), QLatin1String(DefaultMethod))
    , periodOption(QStringLiteral("period"),
                   QCoreApplication::translate("CommandLine", "The bar the levels come from: day (the default), week or month."),
                   QStringLiteral("day|week|month"), LevelTable::periodName(QuoteQuery::Daily))
    , recordOption(QStringLiteral("record"),
                   QCoreApplication::translate("CommandLine",
                                               "Add each level's record over the last year: reached, held and sessions."))
    , openOption(QStringLiteral("open"),
                 QCoreApplication::translate("CommandLine",
                                             "The coming period's open, or the running one's from the provider "
                                             "once it has opened: Woodie's own pivot, and with --record the "
                                             "record of the sessions that opened alike."),
                 QStringLiteral("PRICE|today"))
    , hiddenOption(QString::fromLatin1(AutostartEntry::HiddenOption).mid(2),
                   QCoreApplication::translate("CommandLine", "Start in the tray, the window hidden, as at login."))
    , helpOption(parser.addHelpOption())
    // Added with the help, for Qt's own options too.
    , helpAllOption(QStringLiteral("help-all"))
    , versionOption(parser.addVersionOption())
{
    parser.addOptions({levelsOption, methodOption, periodOption, recordOption, openOption, hiddenOption});
    parser.addPositionalArgument(QStringLiteral("SYMBOL"),
                                 QCoreApplication::translate("CommandLine", "A symbol as typed in the calculator: IBM, VOD.L, 7203.T, EUR/USD, BTC/USD."),
                                 QStringLiteral("SYMBOL..."));
    chosen = decide(arguments);
}

QStringList CommandLine::arguments(int argc, char **argv)
{
    QStringList all;
    for (int i = 0; i < argc; ++i)
        all << QString::fromLocal8Bit(argv[i]);
    return all;
}

// Arguments that are none of the console's leave the window to Qt, as they
// always did: they may be the window system's. Once one of the console's is
// there, all of them must be understood.
CommandLine::Action CommandLine::decide(const QStringList &arguments)
{
    const bool understood = parser.parse(arguments);
    hidden = understood ? parser.isSet(hiddenOption)
                        : arguments.contains(QString::fromLatin1(AutostartEntry::HiddenOption));
    QStringList ours;
    for (const QString &argument : arguments.mid(1)) {
        const QString name = argument.section(QLatin1Char('='), 0, 0).remove(QRegularExpression(QStringLiteral("^--?")));
        for (const QCommandLineOption &option : {levelsOption, methodOption, periodOption,
                                                 recordOption, openOption, helpOption, helpAllOption, versionOption}) {
            if (argument.startsWith(QLatin1Char('-')) && option.names().contains(name))
                ours << QLatin1String("--") + option.names().last();
        }
    }
    if (ours.isEmpty())
        return OpenWindow;
    if (!understood) {
        refusal = parser.errorText();
        return Refuse;
    }
    if (parser.isSet(helpOption) || parser.isSet(helpAllOption))
        return PrintHelp;
    if (parser.isSet(versionOption))
        return PrintVersion;
    if (!parser.isSet(levelsOption)) {
        refusal = QCoreApplication::translate("CommandLine", "%1 goes with --levels.").arg(ours.first());
        return Refuse;
    }
    const std::optional<QuoteQuery::Period> period = LevelTable::periodNamed(parser.value(periodOption));
    if (!period) {
        refusal = QCoreApplication::translate("CommandLine", "Unknown period '%1'.").arg(parser.value(periodOption));
        return Refuse;
    }
    per = *period;
    if (parser.positionalArguments().isEmpty()) {
        refusal = QCoreApplication::translate("CommandLine", "No symbol given.");
        return Refuse;
    }
    refusal = openProblem();
    return refusal.isEmpty() ? PrintLevels : Refuse;
}

// A typed open is the coming period's of one symbol.
QString CommandLine::openProblem() const
{
    if (!parser.isSet(openOption) || openToday())
        return QString();
    if (!isPrice(open()))
        return QCoreApplication::translate("CommandLine", "Unknown open '%1'.").arg(open());
    if (parser.positionalArguments().size() > 1)
        return QCoreApplication::translate("CommandLine", "--open PRICE takes one symbol.");
    return QString();
}

QString CommandLine::open() const
{
    return parser.value(openOption);
}

bool CommandLine::openToday() const
{
    return open() == QLatin1String(Today);
}

QString CommandLine::method() const
{
    return parser.value(methodOption);
}

bool CommandLine::withRecord() const
{
    return parser.isSet(recordOption);
}

QStringList CommandLine::symbols() const
{
    return parser.positionalArguments();
}

QString CommandLine::usage()
{
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: tallowick-calculator [--hidden | --levels [--method KEY] [--period day|week|month] [--record] "
        "[--open PRICE|today] SYMBOL...]");
}

QString CommandLine::help(const QList<QPair<QString, QString>> &methods) const
{
    QStringList keys;
    for (const auto &method : methods)
        keys << QStringLiteral("%1 (%2)").arg(method.first, method.second);
    const QString description = QCoreApplication::translate("CommandLine", R"(Without options the program opens its window, or brings its running copy
forward; with --hidden it waits in the tray. With --levels it prints the
levels of each SYMBOL as CSV (RFC 4180, UTF-8, '.' as the decimal point) on
standard output and ends, with the quote source and key chosen under Tools,
Quote Source; TALLOWICK_QUOTES_URL replaces the provider's address. It needs
no display and leaves a running copy alone.

Methods (KEY): %1.

Columns: symbol,period,session,method,level,name,value, and with --record
reached,held,sessions. One row per level, from the highest resistance down;
session is the last session of the bar the levels come from, on the symbol's
own market (an exchange's days; currencies 17:00 to 17:00 New York; crypto the
UTC day); value is written to the market's precision (three decimals for US
stocks, five for most currency pairs). reached is the share of the last year's sessions (250 days, 52
weeks or 24 months, fewer where the history is shorter) whose range held the
level drawn from the session before; held the share of those that closed on
the side they opened on, empty where none reached it; both in percent to one
decimal, sessions how many were counted.

With --open, the coming session's, week's or month's open (PRICE, with one
SYMBOL) or the running one's (today, any number of SYMBOLs: the session's
open from the provider; a week's or a month's is its first session's, from
that session's daily bar once it has ended; a symbol whose session, week or
month has not opened yet gets no rows and the reason on standard error) is
woodie-open's pivot, and with --record adds the columns
open_class,given_sessions,given_reached,given_held: where that open lies
against the last session, week or month and the coming pivot (above-high:
over its high; upper: from the pivot up to the high; lower: from the low up
to under the pivot; below-low: under its low), how many of the sessions
counted opened so, and reached and held of those alone. Fewer than 20 given
sessions say little.

Exit status: 0 when every symbol's levels were printed; 1 when a symbol's
prices or today's open could not be had (it gets no rows, and the reason
goes to standard error); 2 when the options were not understood.)").arg(keys.join(QStringLiteral(", ")));
    const QString options = parser.helpText();
    return usage() + QStringLiteral("\n\n") + description + QStringLiteral("\n\n")
           + options.mid(options.indexOf(QLatin1String("Options:")));
}

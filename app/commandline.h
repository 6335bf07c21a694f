#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include "quotes/quotequery.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QPair>
#include <QStringList>

// What the program was started to do, read from its arguments: open its
// window, as it does with none of its own (the window system's, such as
// -platform or -session, are Qt's), perhaps into the tray only, or print
// levels, help or its version on the console.
class CommandLine
{
public:
    enum Action { OpenWindow, PrintLevels, PrintHelp, PrintVersion, Refuse };

    // arguments: all of them, the program's name first.
    explicit CommandLine(const QStringList &arguments);
    static QStringList arguments(int argc, char **argv);

    Action action() const { return chosen; }
    // The window is to wait in the tray, as the login's autostart asks.
    bool startHidden() const { return hidden; }
    // What --levels prints; symbols as typed.
    QString method() const;
    QuoteQuery::Period period() const { return per; }
    bool withRecord() const;
    // The open --open gives: a price as typed, or "today" for the session's
    // open from the provider; empty without it.
    QString open() const;
    bool openToday() const;
    QStringList symbols() const;
    // Why the arguments were refused.
    QString problem() const { return refusal; }

    // "Usage: tallowick-calculator --levels ..."
    static QString usage();
    // methods: each method's key and name, as the methods page offers them.
    // Needs the application object.
    QString help(const QList<QPair<QString, QString>> &methods) const;

private:
    Action decide(const QStringList &arguments);
    // Why --open cannot be taken as given; empty when it can, or is not.
    QString openProblem() const;

    QCommandLineParser parser;
    const QCommandLineOption levelsOption;
    const QCommandLineOption methodOption;
    const QCommandLineOption periodOption;
    const QCommandLineOption recordOption;
    const QCommandLineOption openOption;
    const QCommandLineOption hiddenOption;
    QCommandLineOption helpOption;
    const QCommandLineOption helpAllOption;
    QCommandLineOption versionOption;
    QuoteQuery::Period per = QuoteQuery::Daily;
    bool hidden = false;
    QString refusal;
    Action chosen = OpenWindow;
};

#endif // COMMANDLINE_H

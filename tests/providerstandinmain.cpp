// quote-provider-standin: the providers' stand-in as a program, for the
// end-to-end scripts and the benchmarks (see providerstandin.h).
//
//   quote-provider-standin [--port N] [--delay MS] [--market]
//
// Prints "listening on 127.0.0.1:PORT", then each request target it takes;
// with --market, the moving market's, each line as "TIME STATUS TARGET"
// (the time in ISO 8601 UTC, the status 0 where no answer went).

#include "providerstandin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Milliseconds before each answer."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption marketOption(QStringLiteral("market"),
                                          QStringLiteral("Prices that move with the clock, for days."));
    parser.addOption(portOption);
    parser.addOption(delayOption);
    parser.addOption(marketOption);
    parser.process(app);

    ProviderStandIn standIn;
    standIn.setDelay(parser.value(delayOption).toInt());
    standIn.setMovingMarket(parser.isSet(marketOption));
    QTextStream out(stdout);
    if (!standIn.listen(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "cannot listen on port " << parser.value(portOption) << '\n';
        return 1;
    }
    out << "listening on 127.0.0.1:" << standIn.port() << Qt::endl;
    // A market run sleeps between requests, even on a clock sped up.
    if (parser.isSet(marketOption)) {
        QObject::connect(&standIn, &ProviderStandIn::served, [&out](const QDateTime &at, const QString &target, int status) {
            out << at.toString(Qt::ISODateWithMs) << ' ' << status << ' ' << target << Qt::endl;
        });
        return app.exec();
    }
    int printed = 0;
    QTimer lines;
    QObject::connect(&lines, &QTimer::timeout, [&] {
        const QStringList targets = standIn.requests();
        for (; printed < targets.size(); ++printed)
            out << targets.at(printed) << Qt::endl;
    });
    lines.start(20);
    return app.exec();
}

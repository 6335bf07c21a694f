// quote-provider-standin: the providers' stand-in as a program, for the
// end-to-end scripts and the benchmarks (see providerstandin.h).
//
//   quote-provider-standin [--port N] [--delay MS]
//
// Prints "listening on 127.0.0.1:PORT", then each request target it takes.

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
    parser.addOption(portOption);
    parser.addOption(delayOption);
    parser.process(app);

    ProviderStandIn standIn;
    standIn.setDelay(parser.value(delayOption).toInt());
    QTextStream out(stdout);
    if (!standIn.listen(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "cannot listen on port " << parser.value(portOption) << '\n';
        return 1;
    }
    out << "listening on 127.0.0.1:" << standIn.port() << Qt::endl;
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

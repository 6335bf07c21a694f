// alert-hook-standin: the web hook's stand-in as a program, for the
// end-to-end scripts (see hookstandin.h).
//
//   alert-hook-standin [--port N] [--refuse PREFIX]
//
// A request whose target begins with PREFIX is answered 401, any other 200.
// Prints "listening on 127.0.0.1:PORT", then a line for each request:
// "STATUS METHOD TARGET BODY", the body's line breaks written as \n.

#include "hookstandin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption refuseOption(QStringLiteral("refuse"),
                                          QStringLiteral("Answer 401 to targets beginning with this."),
                                          QStringLiteral("prefix"));
    parser.addOption(portOption);
    parser.addOption(refuseOption);
    parser.process(app);

    HookStandIn standIn;
    standIn.refuse(parser.value(refuseOption).toUtf8());
    QTextStream out(stdout);
    QObject::connect(&standIn, &HookStandIn::requested, &app, [&out](const HookStandIn::Request &request) {
        out << request.status << ' ' << request.method << ' ' << request.target << ' '
            << QString::fromUtf8(request.body).replace(QLatin1Char('\n'), QLatin1String("\\n")) << Qt::endl;
    });
    if (!standIn.listen(quint16(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "cannot listen on port " << parser.value(portOption) << '\n';
        return 1;
    }
    out << "listening on 127.0.0.1:" << standIn.port() << Qt::endl;
    return app.exec();
}

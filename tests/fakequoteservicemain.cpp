// fake-quote-service: answers Tallowick Calculator's price requests from a
// table of quotes, for trying "Get Prices" without the real service. Start
// the calculator with http_proxy=http://127.0.0.1:PORT pointing here.

#include "fakequoteservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-quote-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves quotes to Tallowick Calculator as its HTTP proxy on 127.0.0.1.\n"
        "Prints the port, then every request line it receives."));
    parser.addHelpOption();
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Listen on <port> (default: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption quotesOption(
        {QStringLiteral("q"), QStringLiteral("quotes")},
        QStringLiteral("Serve the quotes in <file> (the format of tests/data/quotes.txt)."),
        QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(quotesOption);
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "not a port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    FakeQuoteService service;
    if (parser.isSet(quotesOption) && !service.loadQuotes(parser.value(quotesOption))) {
        err << "cannot read " << parser.value(quotesOption) << Qt::endl;
        return 1;
    }
    if (!service.listen(quint16(port))) {
        err << "cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    QObject::connect(&service, &FakeQuoteService::requestReceived, &app,
                     [&out](const QString &line) { out << line << Qt::endl; });
    out << "listening on 127.0.0.1:" << service.port() << Qt::endl;
    return app.exec();
}

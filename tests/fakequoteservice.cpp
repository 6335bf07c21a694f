#include "fakequoteservice.h"

#include "httpstub.h"

#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>

static void initQuoteResources()
{
    Q_INIT_RESOURCE(fakequotes);
}

namespace {

const char QueryPath[] = "/v1/public/yql";

// Shape faults need some figures to bend; these never reach a price field.
const QStringList PlaceholderCells = {"2024-05-17", "10.00", "11.00", "9.00", "10.50", "1000"};

// The service's answer: every table cell the statement's xpath picked, each
// holding its text in a p element. An empty cell gets a p without children.
QByteArray resultsDocument(const QStringList &cells)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<query count=\"%1\" lang=\"en-US\"><results>\n")
                      .arg(cells.size());
    for (const QString &cell : cells) {
        xml += QStringLiteral("<td class=\"yfnc_tabledata1\"><p>%1</p></td>\n")
                   .arg(cell.toHtmlEscaped());
    }
    xml += QStringLiteral("</results></query>\n");
    return xml.toUtf8();
}

QByteArray xmlAnswer(int status, const QStringList &cells)
{
    return HttpStub::response(status, "text/xml; charset=UTF-8", resultsDocument(cells));
}

QByteArray htmlPage()
{
    QString html = QStringLiteral("<html><body>");
    for (const QString &cell : PlaceholderCells)
        html += QStringLiteral("<p>%1</p>").arg(cell);
    html += QStringLiteral("<p>end</p></body></html>");
    return html.toUtf8();
}

// The symbol inside the decoded statement; a null string when the statement
// is not the quote query.
QString statementSymbol(const QString &statement)
{
    static const QRegularExpression query(QStringLiteral(
        "^select \\* from html where url=\"http://[^/\"]+/q/hp\\?s=(.*)&g=d\" and "
        "xpath='//table\\[@id=\"yfncsumtab\"\\]//td\\[@class=\"yfnc_tabledata1\"\\]'$"));
    const QRegularExpressionMatch match = query.match(statement);
    return match.hasMatch() ? match.captured(1) : QString();
}

}

FakeQuoteService::FakeQuoteService(QObject *parent)
    : LoopbackServer(parent)
{
    initQuoteResources();
    loadQuotes(QStringLiteral(":/fakequotes/quotes.txt"));
}

FakeQuoteService::~FakeQuoteService()
{
    quit();
    wait();
}

bool FakeQuoteService::loadQuotes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    quotes.clear();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 7)
            continue;
        Quote quote;
        const QString symbol = fields.takeFirst();
        quote.cells = fields.mid(0, 6);
        if (fields.size() > 6)
            quote.status = fields.at(6).toInt();
        quotes.insert(symbol, quote);
    }
    return true;
}

QStringList FakeQuoteService::requestLines() const
{
    QMutexLocker lock(&mutex);
    return lines;
}

void FakeQuoteService::clearRequests()
{
    QMutexLocker lock(&mutex);
    lines.clear();
}

// Runs on the service thread. Each connection carries one request: every
// answer closes it, except a stall, which the client gives up on.
void FakeQuoteService::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray line = HttpStub::takeRequestLine(socket);
        if (line.isNull())
            return;
        {
            QMutexLocker lock(&mutex);
            lines << QString::fromLatin1(line);
        }
        Q_EMIT requestReceived(QString::fromLatin1(line));

        const QByteArray response = answer(HttpStub::target(line));
        if (response.isEmpty())
            return;
        socket->write(response);
        socket->disconnectFromHost();
    });
}

QByteArray FakeQuoteService::answer(const QByteArray &target) const
{
    QByteArray pathAndQuery = target;
    if (pathAndQuery.startsWith("http://")) {
        const int pathStart = pathAndQuery.indexOf('/', 7);
        pathAndQuery = pathStart < 0 ? QByteArray("/") : pathAndQuery.mid(pathStart);
    }
    const int queryStart = pathAndQuery.indexOf('?');
    const QByteArray path = queryStart < 0 ? pathAndQuery : pathAndQuery.left(queryStart);
    if (path != QueryPath)
        return HttpStub::response(404, "text/plain", "no such service\n");

    // Split before decoding: an escaped '&' inside the statement stays %26.
    QString statement;
    const QList<QByteArray> parameters = pathAndQuery.mid(queryStart + 1).split('&');
    for (const QByteArray &parameter : parameters) {
        if (parameter.startsWith("q=")) {
            statement = QString::fromLatin1(QByteArray::fromPercentEncoding(parameter.mid(2)));
            break;
        }
    }
    const QString symbol = statementSymbol(statement);
    if (symbol.isNull()) {
        return HttpStub::response(400, "text/xml; charset=UTF-8",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<error><description>not a quote query</description></error>\n");
    }
    return quoteAnswer(symbol);
}

QByteArray FakeQuoteService::quoteAnswer(const QString &symbol) const
{
    if (symbol == QLatin1String("STALL"))
        return QByteArray();
    if (symbol == QLatin1String("NOTXML"))
        return HttpStub::response(200, "text/html; charset=UTF-8", htmlPage());
    if (symbol == QLatin1String("BADXML")) {
        const QByteArray document = resultsDocument(PlaceholderCells);
        return HttpStub::response(200, "text/xml; charset=UTF-8",
                            document.left(document.lastIndexOf("</results>")));
    }
    if (symbol == QLatin1String("FEWP"))
        return xmlAnswer(200, PlaceholderCells.mid(0, 4));
    if (symbol == QLatin1String("NOCHILD")) {
        QStringList cells = PlaceholderCells;
        cells[4].clear();
        return xmlAnswer(200, cells);
    }
    const auto quote = quotes.constFind(symbol);
    if (quote == quotes.constEnd())
        return xmlAnswer(200, QStringList());
    return xmlAnswer(quote->status, quote->cells);
}

#include "tablepage.h"

#include "table/cookiejar.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QWebFrame>
#include <QWebPage>

const char TablePage::Url[] = "qrc:/full_version/html/full_version/calc_table.html";

TablePage::TablePage()
    : jar(new cookieJar)
{
    view.page()->networkAccessManager()->setCookieJar(jar);
    QEventLoop loop;
    QObject::connect(&view, &QWebView::loadFinished, &loop, &QEventLoop::quit);
    view.setUrl(QUrl(QLatin1String(Url)));
    loop.exec();
}

void TablePage::setRows(int rows)
{
    eval(QStringLiteral(
             "var table = document.getElementById('calcTable');"
             "while (table.rows.length - 1 > %1) table.deleteRow(table.rows.length - 1);"
             "addRows(%1 - (table.rows.length - 1));"
             "for (var r = 1; r <= %1; r++) {"
             "  cellInput(r, 0).value = 'S' + r;"
             "  cellInput(r, 1).value = '1,234.5'; cellInput(r, 2).value = '1,200';"
             "  cellInput(r, 3).value = '1,220.25';"
             "}").arg(rows));
}

QVariant TablePage::eval(const QString &script)
{
    return view.page()->mainFrame()->evaluateJavaScript(script);
}

void TablePage::saveData()
{
    eval(QStringLiteral("saveData()"));
    QCoreApplication::sendPostedEvents(jar, QEvent::MetaCall);
}

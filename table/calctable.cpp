#include "table/calctable.h"
#include "ui_calctable.h"

#include "common/levelexport.h"
#include "common/linkrouting.h"
#include "common/showwhenloaded.h"
#include "common/windowkeys.h"
#include "quotes/quoteservice.h"
#include "table/cookiejar.h"
#include "webquotes/quotegateway.h"

#include <QDebug>
#include <QEvent>
#include <QKeySequence>
#include <QNetworkAccessManager>
#include <QWebFrame>
#include <QWebPage>

namespace {
const char TablePage[] = "qrc:/full_version/html/full_version/calc_table.html";
}

CalcTable::CalcTable(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(new Ui::CalcTable)
{
    ui->setupUi(this);
    ui->verticalLayout_2->setMenuBar(ui->menuBar);
    WindowKeys::addQuit(this);
    WindowKeys::addClose(this, QKeySequence(Qt::CTRL | Qt::Key_W));
    auto *levels = new LevelExport(this, ui->webView);
    levels->attach(ui->actionExport_Levels, ui->actionCopy, ui->actionPrint);

    // Both installed before the page loads: the page's load handler reads
    // the restored cookies, and its quote requests go through the gateway.
    jar = new cookieJar(nullptr);
    QWebPage *page = ui->webView->page();
    gateway = new QuoteGateway(page);
    gateway->setCookieJar(jar);
    gateway->setClickSymbols([this] { return symbols(); });
    page->setNetworkAccessManager(gateway);
    showing = new ShowWhenLoaded(this, ui->webView);

    page->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);
    connect(page, SIGNAL(linkClicked(QUrl)), this, SLOT(linkCliked(QUrl)));
    connect(page, SIGNAL(contentsChanged()), jar, SLOT(saveCookies()));
    connect(jar, &cookieJar::saved, this, &CalcTable::rowsStored);
}

CalcTable::~CalcTable()
{
    // The window can go while shown, when the program is asked to end.
    commitPendingEdit();
    jar->deleteLater();
}

void CalcTable::linkCliked(const QUrl &url)
{
    const QString text = url.toString();
    if (text.contains(QLatin1String("none.none"))) {
        const QString topic = LinkRouting::topicFileName(text);
        qDebug().noquote() << topic;
        Q_EMIT helpRequested(LinkRouting::helpPageUrl(topic));
        return;
    }
    LinkRouting::openOutside(url);
}

void CalcTable::commitPendingEdit()
{
    ui->webView->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
        "if (document.activeElement) document.activeElement.blur();"));
}

// Closing or hiding the window leaves the focus inside the page, where the
// field being edited would never report its change.
void CalcTable::hideEvent(QHideEvent *e)
{
    commitPendingEdit();
    QDialog::hideEvent(e);
}

void CalcTable::setQuoteService(QuoteService *service)
{
    quotes = service;
    gateway->setService(service);
}

void CalcTable::loadPage()
{
    if (pageAsked)
        return;
    pageAsked = true;
    ui->webView->setUrl(QUrl(QLatin1String(TablePage)));
}

void CalcTable::setVisible(bool visible)
{
    if (visible)
        loadPage();
    if (!showing->holdsBack(visible))
        QDialog::setVisible(visible);
}

// Typing starts in the first row's symbol box. The page has loaded: the
// window is shown no earlier.
void CalcTable::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ui->webView->focusSymbol();
    warmUpQuotes();
}

// So that "Get Stock Prices" then fills its rows from the cache at once.
void CalcTable::warmUpQuotes()
{
    if (quotes && quotes->hasProvider())
        quotes->warmUp(symbols());
}

QStringList CalcTable::symbols() const
{
    return ui->webView->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
        "(function () {"
        "  if (typeof getTable != 'function') return [];"
        "  var symbols = [], rows = getTable().rows.length;"
        "  for (var r = 1; r < rows; r++) symbols.push(cellInput(r, 0).value);"
        "  return symbols;"
        "})()")).toStringList();
}

void CalcTable::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Tallowick Calculator Table"));
}

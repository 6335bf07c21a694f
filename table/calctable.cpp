#include "calctable.h"
#include "ui_calctable.h"

#include "cookiejar.h"
#include "helpsystem.h"
#include "linkrouting.h"

#include <QDebug>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QWebFrame>
#include <QWebPage>

CalcTable::CalcTable(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(new Ui::CalcTable)
{
    ui->setupUi(this);

    // Installed before control returns to the event loop, so the page's load
    // handler already reads the restored cookies.
    jar = new cookieJar(nullptr);
    QWebPage *page = ui->webView->page();
    page->networkAccessManager()->setCookieJar(jar);

    page->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);
    connect(page, SIGNAL(linkClicked(QUrl)), this, SLOT(linkCliked(QUrl)));
    connect(page, SIGNAL(contentsChanged()), jar, SLOT(saveCookies()));
}

CalcTable::~CalcTable()
{
    // The window can go while shown, when the program is asked to end.
    commitPendingEdit();
    jar->deleteLater();
    delete ui;
}

void CalcTable::linkCliked(const QUrl &url)
{
    const QString text = url.toString();
    if (text.contains(QLatin1String("none.none"))) {
        const QString topic = LinkRouting::topicFileName(text);
        qDebug().noquote() << topic;
        helpWindow->showPage(LinkRouting::helpPageUrl(topic));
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

void CalcTable::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Tallowick Calculator Table"));
}

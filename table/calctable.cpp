#include "calctable.h"
#include "ui_calctable.h"

#include "cookiejar.h"
#include "helpsystem.h"
#include "linkrouting.h"

#include <QDebug>
#include <QEvent>
#include <QNetworkAccessManager>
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

void CalcTable::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Tallowick Calculator Table"));
}

#include "help/helpsystem.h"
#include "ui_helpsystem.h"

#include "common/linkrouting.h"
#include "common/windowkeys.h"
#include "help/abouthelp.h"

#include <QDebug>
#include <QEvent>
#include <QKeySequence>
#include <QWebPage>

helpsystem::helpsystem(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::helpsystem)
{
    ui->setupUi(this);
    ui->treeWidget->setColumnHidden(1, true);
    connect(ui->treeWidget, SIGNAL(itemClicked(QTreeWidgetItem*,int)),
            this, SLOT(setHelp(QTreeWidgetItem*,int)));
    connect(ui->action_Close, SIGNAL(triggered()), this, SLOT(close()));
    WindowKeys::addClose(this, QKeySequence(Qt::Key_Escape));
    WindowKeys::addQuit(this);
    ui->treeWidget->expandAll();

    // Help pages link to each other inside the bundle; mail, web and
    // new-window links leave by the same rule as the calculators' links.
    QWebPage *page = ui->webView->page();
    page->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);
    connect(page, &QWebPage::linkClicked, this, &LinkRouting::openOutside);

    aboutHelp = new AboutHelp(this);
    connect(ui->action_About_Help, SIGNAL(triggered()), aboutHelp, SLOT(show()));
}

helpsystem::~helpsystem() = default;

void helpsystem::showPage(const QUrl &url)
{
    setVisible(true);
    // A topic asked for from a calculator must not open behind it.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    ui->webView->setUrl(url);
}

void helpsystem::setHelp(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    const QString address = QLatin1String(LinkRouting::HelpFolder)
        + item->data(1, Qt::DisplayRole).toString();
    qDebug().noquote() << address;
    ui->webView->setUrl(QUrl(address));
}

void helpsystem::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

#include "help/helpsystem.h"
#include "ui_helpsystem.h"

#include "common/linkrouting.h"
#include "common/showwhenloaded.h"
#include "common/windowkeys.h"
#include "help/abouthelp.h"

#include <QDebug>
#include <QEvent>
#include <QKeySequence>
#include <QWebPage>

#include <iterator>

namespace {

struct Topic
{
    const char *title;
    const char *page; // in the help folder
};

// The index first, then the topics under it, in the tree's order.
const Topic Index = {QT_TRANSLATE_NOOP("helpsystem", "Concepts"), "help_menu.html"};
const Topic Topics[] = {
    {QT_TRANSLATE_NOOP("helpsystem", "General Help"), "general_help.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Yesterday's Low"), "yesterdays_low.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Yesterday's High"), "yesterdays_high.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Yesterday's Close"), "yesterdays_close.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Second Resistance Point"), "resistance2.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "First Resistance Point"), "resistance1.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Sub-Resistance Point"), "sub-r.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Pivot Point"), "pivot.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Sub-Support Point"), "sub-s.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "First Support Point"), "support1.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Second Support Level"), "support2.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Third Support, Reversal Point!"), "support3.html"},
    {QT_TRANSLATE_NOOP("helpsystem", "Profit Spread"), "profit.html"},
};

void name(QTreeWidgetItem *item, const Topic &topic)
{
    item->setText(0, helpsystem::tr(topic.title));
    item->setText(1, QLatin1String(topic.page));
}

}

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

    // Help pages link to each other inside the bundle; mail, web and
    // new-window links leave by the same rule as the calculators' links.
    QWebPage *page = ui->webView->page();
    page->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);
    connect(page, &QWebPage::linkClicked, this, &LinkRouting::openOutside);
    showing = new ShowWhenLoaded(this, ui->webView);

    aboutHelp = new AboutHelp(this);
    connect(ui->action_About_Help, SIGNAL(triggered()), aboutHelp, SLOT(show()));
}

helpsystem::~helpsystem() = default;

void helpsystem::showPage(const QUrl &url)
{
    fillTopics();
    ui->webView->setUrl(url);
    setVisible(true);
    // A topic asked for from a calculator must not open behind it.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void helpsystem::loadContents()
{
    if (ui->treeWidget->topLevelItemCount() > 0)
        return;
    fillTopics();
    ui->webView->setUrl(QUrl(QLatin1String(LinkRouting::HelpFolder) + QLatin1String(Index.page)));
}

void helpsystem::setVisible(bool visible)
{
    if (visible)
        loadContents();
    if (!showing->holdsBack(visible))
        QMainWindow::setVisible(visible);
}

void helpsystem::fillTopics()
{
    if (ui->treeWidget->topLevelItemCount() > 0)
        return;
    auto *index = new QTreeWidgetItem(ui->treeWidget);
    for (size_t i = 0; i < std::size(Topics); ++i)
        new QTreeWidgetItem(index);
    nameTopics();
    ui->treeWidget->expandAll();
}

void helpsystem::nameTopics()
{
    QTreeWidgetItem *index = ui->treeWidget->topLevelItem(0);
    if (!index)
        return;
    name(index, Index);
    for (size_t i = 0; i < std::size(Topics); ++i)
        name(index->child(int(i)), Topics[i]);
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
    if (e->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        nameTopics();
    }
}

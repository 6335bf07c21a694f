#include "app/tallowickcalculator.h"
#include "ui_tallowickcalculator.h"

#include "about/about.h"
#include "board/levelboard.h"
#include "board/levelwatch.h"
#include "common/levelexport.h"
#include "common/linkrouting.h"
#include "common/windowkeys.h"
#include "help/helpsystem.h"
#include "quotes/quoteservice.h"
#include "quotesource/quotesourcedialog.h"
#include "table/calctable.h"
#include "webquotes/quotegateway.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QWebPage>

namespace {
const char OpenCalcTableLink[] = "http://none.none/open_calc_table";
const char CalculatorPage[] = "qrc:/full_version/html/full_version/index.html";

// Whether the table window was showing at the last hiding click of the tray.
bool tableWasVisible = false;
}

TallowickCalculator::TallowickCalculator(QWidget *parent)
    : QMainWindow(parent, Qt::WindowFlags())
    , ui(new Ui::TallowickCalculator)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tallowick Calculator"));
    WindowKeys::addQuit(this);

    createTrayIcon();
    createQuoteService();

    helpWindow = new helpsystem(nullptr);

    QWebPage *page = ui->webView->page();
    page->setLinkDelegationPolicy(QWebPage::DelegateExternalLinks);
    connect(page, SIGNAL(linkClicked(QUrl)), this, SLOT(linkCliked(QUrl)));
    connect(ui->action_Help, SIGNAL(triggered()), this, SLOT(displayHelp()));
    auto *levels = new LevelExport(this, ui->webView);
    levels->attach(ui->actionExport_Levels, ui->actionCopy, ui->actionPrint);

    aboutDialog = new About(this);
    connect(ui->actionAbout, SIGNAL(triggered()), aboutDialog, SLOT(show()));
    aboutDialog->updateInfo();

    tableWindow = new CalcTable(nullptr);
    connect(tableWindow, &CalcTable::helpRequested, helpWindow, &helpsystem::showPage);
    tableWindow->setQuoteService(quotes);
    connect(ui->actionCalc_Table, SIGNAL(triggered()), tableWindow, SLOT(show()));
    connect(ui->actionCalc_Table, SIGNAL(triggered()), this, SLOT(displayCalcTable()));

    connect(ui->actionQuote_Source, &QAction::triggered, this, &TallowickCalculator::showQuoteSource);

    createLevelWatch();
}

TallowickCalculator::~TallowickCalculator()
{
    delete levelBoard;
    delete aboutDialog;
    delete tableWindow;
    delete helpWindow;
}

void TallowickCalculator::createTrayIcon()
{
    trayExitAction = new QAction(tr("&Exit"), this);
    trayMenu = new QMenu(this);
    trayMenu->addAction(trayExitAction);

    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setIcon(QIcon(QStringLiteral(":icons/resources/background_icon.png")));
    trayIcon->setContextMenu(trayMenu);

    connect(trayExitAction, SIGNAL(triggered()), this, SLOT(close()));
    connect(trayIcon, SIGNAL(activated(QSystemTrayIcon::ActivationReason)),
            this, SLOT(trayActivated(QSystemTrayIcon::ActivationReason)));
    trayIcon->setVisible(true);
}

// The page's quote requests go through the gateway from its first load on.
void TallowickCalculator::createQuoteService()
{
    quotes = new QuoteService(this);
    quotes->load();
    connect(quotes, &QuoteService::fetchFailed, this, &TallowickCalculator::quoteFetchFailed);
    connect(quotes, &QuoteService::provisionalShown, this, [this](const QString &message) {
        trayIcon->showMessage(tr("Prices not final yet"), message, QSystemTrayIcon::Information);
    });
    QWebPage *page = ui->webView->page();
    auto *gateway = new QuoteGateway(page);
    gateway->setService(quotes);
    page->setNetworkAccessManager(gateway);
    ui->webView->setUrl(QUrl(QLatin1String(CalculatorPage)));
}

// The board's watch runs from the start, so that it can refresh from the
// tray; Ctrl+B opens the board from the main and table windows and the tray.
void TallowickCalculator::createLevelWatch()
{
    levelWatch = new LevelWatch(quotes, {}, this);
    connect(tableWindow, &CalcTable::rowsStored, levelWatch, &LevelWatch::reloadSymbols);
    connect(levelWatch, &LevelWatch::alerted, this, &TallowickCalculator::levelsCrossed);
    connect(ui->actionLevel_Board, &QAction::triggered, this, &TallowickCalculator::displayLevelBoard);
    addAction(ui->actionLevel_Board);
    tableWindow->addAction(ui->actionLevel_Board);
    trayMenu->insertAction(trayExitAction, ui->actionLevel_Board);
}

void TallowickCalculator::displayLevelBoard()
{
    if (!levelBoard)
        levelBoard = new LevelBoard(levelWatch);
    levelBoard->show();
    levelBoard->raise();
    levelBoard->activateWindow();
}

void TallowickCalculator::levelsCrossed(const QList<Crossing> &crossings)
{
    QStringList lines;
    for (const Crossing &crossing : crossings)
        lines << crossing.message();
    trayIcon->showMessage(tr("Tallowick Level Board"), lines.join(QLatin1Char('\n')));
}

void TallowickCalculator::linkCliked(const QUrl &url)
{
    const QString text = url.toString();
    if (text == QLatin1String(OpenCalcTableLink)) {
        tableWindow->setVisible(true);
        return;
    }
    if (text.contains(QLatin1String("none"))) {
        qDebug("Reached");
        const QString topic = LinkRouting::topicFileName(text);
        qDebug().noquote() << topic;
        helpWindow->showPage(LinkRouting::helpPageUrl(topic));
        return;
    }
    LinkRouting::openOutside(url);
}

void TallowickCalculator::displayHelp()
{
    helpWindow->setVisible(true);
}

void TallowickCalculator::displayCalcTable()
{
    tableWindow->setVisible(true);
}

// Made on first use: it reads what is stored each time it is shown, so a
// dialog made later shows the same, and the first screen does not wait for it.
void TallowickCalculator::showQuoteSource()
{
    if (!quoteSourceDialog)
        quoteSourceDialog = new QuoteSourceDialog(quotes, this);
    quoteSourceDialog->show();
}

void TallowickCalculator::quoteFetchFailed(const QString &message)
{
    trayIcon->showMessage(tr("Prices not fetched"), message, QSystemTrayIcon::Warning);
}

void TallowickCalculator::showFromAnotherLaunch()
{
    if (!isVisible())
        trayActivated(QSystemTrayIcon::Trigger);
    raise();
    activateWindow();
    ui->webView->focusSymbol();
}

// Exit from the menus, with the table window still open: what is typed
// there is stored now, not only when that window goes.
void TallowickCalculator::closeEvent(QCloseEvent *event)
{
    tableWindow->commitPendingEdit();
    QMainWindow::closeEvent(event);
}

// At start the page is not loaded yet and focuses its symbol box itself.
void TallowickCalculator::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    ui->webView->focusSymbol();
}

void TallowickCalculator::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger)
        return;
    if (isVisible()) {
        setVisible(false);
        tableWasVisible = tableWindow->isVisible();
        if (tableWasVisible)
            tableWindow->setVisible(false);
    } else {
        setVisible(true);
        if (tableWasVisible)
            tableWindow->setVisible(true);
    }
}

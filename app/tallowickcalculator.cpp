#include "app/tallowickcalculator.h"
#include "ui_tallowickcalculator.h"

#include "about/about.h"
#include "alerts/alertchannelsdialog.h"
#include "alerts/alertdispatcher.h"
#include "alerts/channelstore.h"
#include "app/afterfirstpaint.h"
#include "app/autostartentry.h"
#include "board/levelboard.h"
#include "board/levelwatch.h"
#include "board/pivotscript.h"
#include "chart/levelchart.h"
#include "common/calculatorview.h"
#include "common/desktopnotifier.h"
#include "common/levelexport.h"
#include "common/linkrouting.h"
#include "common/windowkeys.h"
#include "help/helpsystem.h"
#include "quotes/quoteservice.h"
#include "quotesource/quotesourcedialog.h"
#include "table/calctable.h"
#include "webquotes/quotegateway.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QMenu>
#include <QWebPage>

namespace {
const char OpenCalcTableLink[] = "http://none.none/open_calc_table";
const char LevelChartLink[] = "http://none.none/level_chart";
const char CalculatorPage[] = "qrc:/full_version/html/full_version/index.html";

QList<AlertEvent> alertEvents(const QList<Crossing> &crossings)
{
    QList<AlertEvent> events;
    for (const Crossing &crossing : crossings) {
        AlertEvent event;
        event.text = crossing.message();
        event.symbol = crossing.symbol;
        event.level = crossing.level.key;
        event.name = crossing.level.name;
        event.value = crossing.level.text;
        event.direction = crossing.upward ? QStringLiteral("above") : QStringLiteral("below");
        event.last = crossing.price.text;
        event.time = crossing.price.time;
        event.session = crossing.session;
        event.market = crossing.market;
        events << event;
    }
    return events;
}

AlertEvent stoppedEvent(const QString &reason)
{
    AlertEvent event;
    event.type = AlertEvent::Warning;
    event.text = QCoreApplication::translate("TallowickCalculator", "Prices stopped: %1").arg(reason);
    // Prices stop for the whole board, not for one market's session.
    event.time = QDateTime::currentDateTimeUtc();
    return event;
}

// Whether the table window was showing at the last hiding click of the tray.
bool tableWasVisible = false;

void bringForward(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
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
    createAlertChannels();
    createStartAtLogin();

    // What fills the hidden windows waits for the first screen; a window
    // asked for before fills itself first.
    new AfterFirstPaint(ui->webView, [this] { fillWindows(); });
}

TallowickCalculator::~TallowickCalculator()
{
    delete levelChart;
    delete levelBoard;
    delete aboutDialog;
    delete tableWindow;
    delete helpWindow;
}

// In the order the windows are made.
void TallowickCalculator::fillWindows()
{
    helpWindow->loadContents();
    aboutDialog->loadTexts();
    tableWindow->loadPage();
}

void TallowickCalculator::createTrayIcon()
{
    trayExitAction = new QAction(tr("&Exit"), this);
    trayMenu = new QMenu(this);
    trayMenu->addAction(trayExitAction);

    trayIcon = new QSystemTrayIcon(this);
    trayIcon->setIcon(QIcon(QStringLiteral(":icons/resources/background_icon.png")));
    trayIcon->setContextMenu(trayMenu);
    notifier = new DesktopNotifier(trayIcon, this);
    connect(notifier, &DesktopNotifier::opened, this, &TallowickCalculator::openBoardAt);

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
        warn(tr("Prices not final yet"), message, QSystemTrayIcon::Information);
    });
    QWebPage *page = ui->webView->page();
    auto *gateway = new QuoteGateway(page);
    gateway->setService(quotes);
    // The methods page's records; the script is read when first asked for one.
    const auto script = std::make_shared<PivotScript>();
    gateway->setRecorder([script](const QList<PriceBar> &history, const QuoteQuery &query) {
        return script->records(history, query);
    });
    gateway->setClassifier([script](const QString &method, const PriceBar &last, const QString &open) {
        return script->openClass(method, last, open);
    });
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
    connect(ui->actionLevel_Chart, &QAction::triggered, this, &TallowickCalculator::displayLevelChart);
    addAction(ui->actionLevel_Chart);
    tableWindow->addAction(ui->actionLevel_Chart);
}

void TallowickCalculator::createAlertChannels()
{
    alertDispatcher = new AlertDispatcher(ChannelStore::secret, {}, this);
    alertDispatcher->setChannels(ChannelStore().load());
    connect(levelWatch, &LevelWatch::alerted, alertDispatcher, [this](const QList<Crossing> &crossings) {
        alertDispatcher->post(alertEvents(crossings));
    });
    connect(levelWatch, &LevelWatch::pricesStopped, alertDispatcher, [this](const QString &reason) {
        alertDispatcher->post({stoppedEvent(reason)});
    });
    connect(alertDispatcher, &AlertDispatcher::channelFailing, this, [this](const QString &text) {
        warn(tr("Alerts not delivered"), text, QSystemTrayIcon::Warning);
    });
    connect(ui->actionAlert_Channels, &QAction::triggered, this, &TallowickCalculator::showAlertChannels);
}

// Ticked while the autostart entry exists, which the desktop's own settings
// may remove too.
void TallowickCalculator::createStartAtLogin()
{
    QAction *action = ui->actionStart_at_Login;
    const auto showEntry = [action] { action->setChecked(AutostartEntry::exists()); };
    showEntry();
    connect(ui->menu_Tools, &QMenu::aboutToShow, action, showEntry);
    connect(trayMenu, &QMenu::aboutToShow, action, showEntry);
    connect(action, &QAction::triggered, this, [showEntry](bool on) {
        if (!AutostartEntry::set(on)) {
            qWarning().noquote() << "Start at Login: could not change" << AutostartEntry::fileName();
            showEntry();
        }
    });
    trayMenu->insertAction(trayExitAction, action);
}

LevelBoard *TallowickCalculator::board()
{
    if (!levelBoard) {
        levelBoard = new LevelBoard(levelWatch);
        levelBoard->setAlertTrouble(alertDispatcher->trouble());
        connect(alertDispatcher, &AlertDispatcher::troubleChanged, levelBoard,
                [this] { levelBoard->setAlertTrouble(alertDispatcher->trouble()); });
        connect(levelBoard, &LevelBoard::chartRequested, this, [this](const QString &symbol) {
            showLevelChart(symbol, levelWatch->method(), LevelWatch::periodKey(levelWatch->period()));
        });
    }
    return levelBoard;
}

void TallowickCalculator::displayLevelBoard()
{
    bringForward(board());
}

void TallowickCalculator::openBoardAt(const QString &symbol)
{
    displayLevelBoard();
    levelBoard->showSymbol(symbol);
}

void TallowickCalculator::displayLevelChart()
{
    QWidget *active = QApplication::activeWindow();
    showLevelChartOf(active ? active->findChild<CalculatorView *>() : nullptr);
}

void TallowickCalculator::showLevelChartOf(const CalculatorView *view)
{
    const PageChoice chosen = view ? view->choice() : PageChoice();
    showLevelChart(chosen.symbol, chosen.method, chosen.period);
}

void TallowickCalculator::showLevelChart(const QString &symbol, const QString &method,
                                         const QString &period)
{
    if (!levelChart)
        levelChart = new LevelChart(quotes, levelWatch);
    levelChart->open(symbol, method, period);
}

void TallowickCalculator::levelsCrossed(const QList<Crossing> &crossings)
{
    QStringList lines;
    for (const Crossing &crossing : crossings)
        lines << crossing.message();
    DesktopNotifier::Notice notice;
    notice.title = tr("Tallowick Level Board");
    notice.text = lines.join(QLatin1Char('\n'));
    notice.openLabel = tr("Open Level Board");
    notice.subject = crossings.first().symbol;
    notice.sound = levelWatch->alertSound();
    // A board never opened, or closed, has no task bar entry to ask with.
    notice.window = [this] {
        if (!board()->isVisible())
            levelBoard->showMinimized();
        return levelBoard;
    };
    notifier->notify(notice);
}

// A warning that comes again replaces the one of its title still showing.
void TallowickCalculator::warn(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon)
{
    DesktopNotifier::Notice notice;
    notice.title = title;
    notice.text = text;
    notice.icon = icon;
    notice.kind = title;
    notice.window = [this] { return this; };
    notifier->notify(notice);
}

void TallowickCalculator::linkCliked(const QUrl &url)
{
    const QString text = url.toString();
    if (text == QLatin1String(OpenCalcTableLink)) {
        tableWindow->setVisible(true);
        return;
    }
    if (text == QLatin1String(LevelChartLink)) {
        showLevelChartOf(ui->webView);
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

void TallowickCalculator::showAlertChannels()
{
    if (!alertChannelsDialog)
        alertChannelsDialog = new AlertChannelsDialog(alertDispatcher, this);
    alertChannelsDialog->show();
}

void TallowickCalculator::quoteFetchFailed(const QString &message)
{
    warn(tr("Prices not fetched"), message, QSystemTrayIcon::Warning);
}

void TallowickCalculator::showFromAnotherLaunch()
{
    if (!isVisible())
        trayActivated(QSystemTrayIcon::Trigger);
    bringForward(this);
    ui->webView->focusSymbol();
}

void TallowickCalculator::startHidden()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        showMinimized();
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

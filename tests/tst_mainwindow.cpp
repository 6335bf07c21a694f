#include "about/about.h"
#include "app/tallowickcalculator.h"
#include "board/levelboard.h"
#include "chart/levelchart.h"
#include "common/webconfig.h"
#include "help/abouthelp.h"
#include "help/helpsystem.h"
#include "quotesource/quotesourcedialog.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

using TestSupport::topLevel;

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void hiddenWindowsFilledAfterFirstPaint();
    void fixedSize();
    void menus();
    void startPage();
    void otherWindowsStartHidden();
    void tray_data();
    void tray();
    void exitClosesWindow();
    void windowKeys_data();
    void windowKeys();
    void boardKey_data();
    void boardKey();
    void chartKey_data();
    void chartKey();
    void tabOrder_data();
    void tabOrder();

private:
    void trayClick(QSystemTrayIcon::ActivationReason reason);
    QWidget *windowNamed(const QString &name) const;

    TallowickCalculator *window = nullptr;
    CalcTable *table = nullptr;
};

void TestMainWindow::initTestCase()
{
    WebConfig::apply();
    window = new TallowickCalculator;
    window->setVisible(true);
    QVERIFY(QTest::qWaitForWindowActive(window));
    table = topLevel<CalcTable>();
    QVERIFY(table);
}

void TestMainWindow::cleanupTestCase()
{
    delete window;
}

void TestMainWindow::init()
{
    window->setVisible(true);
    table->setVisible(false);
}

// Once the main window has painted its page, the hidden windows fill
// themselves, unasked and still hidden: the table page, the help window's
// topics and index page, the About dialog's terms.
void TestMainWindow::hiddenWindowsFilledAfterFirstPaint()
{
    auto tableView = table->findChild<QWebView *>(QStringLiteral("webView"));
    auto help = topLevel<helpsystem>();
    auto helpView = help->findChild<QWebView *>(QStringLiteral("webView"));
    auto terms = window->findChild<About *>()->findChild<QTextEdit *>(QStringLiteral("textEdit"));
    QTRY_COMPARE(tableView->url(), QUrl(QStringLiteral("qrc:/full_version/html/full_version/calc_table.html")));
    QVERIFY(TestSupport::waitForLoad(tableView));
    QTRY_COMPARE(helpView->url(), QUrl(QStringLiteral("qrc:/help/html/help/help_menu.html")));
    QCOMPARE(help->findChild<QTreeWidget *>()->topLevelItemCount(), 1);
    QVERIFY(!terms->toPlainText().isEmpty());
    QVERIFY(!table->isVisible());
    QVERIFY(!help->isVisible());
    QVERIFY(!window->findChild<About *>()->isVisible());
}

void TestMainWindow::fixedSize()
{
    QCOMPARE(window->size(), QSize(395, 573));
    QCOMPARE(window->minimumSize(), QSize(395, 573));
    QCOMPARE(window->maximumSize(), QSize(395, 573));
    window->resize(600, 700);
    QCOMPARE(window->size(), QSize(395, 573));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tallowick Calculator"));
}

void TestMainWindow::menus()
{
    const QList<QAction *> bar = window->menuBar()->actions();
    QStringList titles;
    QStringList contents;
    for (QAction *menuAction : bar) {
        titles << menuAction->text();
        QStringList entries;
        const auto actions = menuAction->menu()->actions();
        for (QAction *action : actions) {
            const QString shortcut = action->shortcut().toString();
            entries << (shortcut.isEmpty() ? action->text() : action->text() + QLatin1Char('\t') + shortcut);
        }
        contents << entries.join(QLatin1Char('|'));
    }
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&Tools", "&Help"}));
    QCOMPARE(contents, QStringList({QString::fromUtf8("Export &Levels…\tCtrl+E|&Print…\tCtrl+P||&Exit"),
                                    "&Copy\tCtrl+C",
                                    QString::fromUtf8("Calc Table|Quote Source…|Alert Channels…|Level &Board\tCtrl+B|Level &Chart\tCtrl+L|Start at &Login"),
                                    "&Help|&About"}));
}

void TestMainWindow::startPage()
{
    auto view = window->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(view);
    QCOMPARE(view->url(), QUrl(QStringLiteral("qrc:/full_version/html/full_version/index.html")));
    QCOMPARE(int(view->renderHints()), int(QPainter::Antialiasing | QPainter::TextAntialiasing));
    QVERIFY(TestSupport::waitForLoad(view));
}

void TestMainWindow::otherWindowsStartHidden()
{
    QVERIFY(!table->isVisible());
    QVERIFY(topLevel<helpsystem>());
    QVERIFY(!topLevel<helpsystem>()->isVisible());
    auto about = window->findChild<About *>();
    QVERIFY(about);
    QVERIFY(!about->isVisible());
}

void TestMainWindow::trayClick(QSystemTrayIcon::ActivationReason reason)
{
    QVERIFY(QMetaObject::invokeMethod(window, "trayActivated",
                                      Q_ARG(QSystemTrayIcon::ActivationReason, reason)));
}

// Steps: T, D, C, M, U = tray click with reason Trigger, DoubleClick, Context,
// MiddleClick, Unknown; s / h = show / hide the table window.
void TestMainWindow::tray_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("mainVisible");
    QTest::addColumn<bool>("tableVisible");

    QTest::newRow("trigger hides main") << "T" << false << false;
    QTest::newRow("second trigger shows main") << "TT" << true << false;
    QTest::newRow("double click does nothing") << "D" << true << false;
    QTest::newRow("context does nothing") << "C" << true << false;
    QTest::newRow("middle click does nothing") << "M" << true << false;
    QTest::newRow("unknown does nothing") << "U" << true << false;
    QTest::newRow("non-trigger does not restore") << "TDCMU" << false << false;
    QTest::newRow("both visible: trigger hides both") << "sT" << false << false;
    QTest::newRow("both visible: next trigger shows both") << "sTT" << true << true;
    QTest::newRow("table hidden at hiding: shows main only") << "sTThT" "T" << true << false;
    QTest::newRow("flag sticks after table closed") << "sThT" << true << true;
    QTest::newRow("flag sticks over several rounds") << "sThTTT" << true << true;
}

void TestMainWindow::tray()
{
    QFETCH(QString, steps);
    QFETCH(bool, mainVisible);
    QFETCH(bool, tableVisible);

    // The steps show the table at once, as they do once its page has loaded.
    QVERIFY(TestSupport::showWhole(table));
    table->hide();
    // A hiding click with the table hidden clears the process-wide flag.
    trayClick(QSystemTrayIcon::Trigger);
    trayClick(QSystemTrayIcon::Trigger);
    QVERIFY(window->isVisible());

    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'T': trayClick(QSystemTrayIcon::Trigger); break;
        case 'D': trayClick(QSystemTrayIcon::DoubleClick); break;
        case 'C': trayClick(QSystemTrayIcon::Context); break;
        case 'M': trayClick(QSystemTrayIcon::MiddleClick); break;
        case 'U': trayClick(QSystemTrayIcon::Unknown); break;
        case 's': table->show(); break;
        case 'h': table->close(); break;
        }
    }
    QCOMPARE(window->isVisible(), mainVisible);
    QCOMPARE(table->isVisible(), tableVisible);
}

void TestMainWindow::exitClosesWindow()
{
    auto exit = window->findChild<QAction *>(QStringLiteral("action_Exit"));
    QVERIFY(exit);
    exit->trigger();
    QVERIFY(!window->isVisible());
}

QWidget *TestMainWindow::windowNamed(const QString &name) const
{
    if (name == QLatin1String("main"))
        return window;
    if (name == QLatin1String("table"))
        return table;
    if (name == QLatin1String("help"))
        return topLevel<helpsystem>();
    if (name == QLatin1String("About"))
        return window->findChild<About *>();
    if (name == QLatin1String("About Help"))
        return topLevel<helpsystem>()->findChild<AboutHelp *>();
    if (name == QLatin1String("Quote Source")) {
        TestSupport::menuEntry(window, name)->trigger();
        return window->findChild<QuoteSourceDialog *>();
    }
    if (name == QLatin1String("board")) {
        // Made when first opened.
        if (!topLevel<LevelBoard>())
            window->findChild<QAction *>(QStringLiteral("actionLevel_Board"))->trigger();
        return topLevel<LevelBoard>();
    }
    if (name == QLatin1String("chart")) {
        if (!topLevel<LevelChart>())
            window->findChild<QAction *>(QStringLiteral("actionLevel_Chart"))->trigger();
        return topLevel<LevelChart>();
    }
    return nullptr;
}

namespace {

// Types keys into window, as a person would: to the part of it that has
// the keyboard. True when they ended the event loop with exit code 0, as
// quitting ends the program's; a loop nothing ends stops after 5 s.
bool keysQuit(QWidget *window, const QKeySequence &keys)
{
    QTimer::singleShot(0, window, [window, keys] {
        QTest::keySequence(window->windowHandle(), keys);
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    limit.start(5000);
    return QCoreApplication::exec() == 0;
}

}

// Whichever part of a window has the keyboard, the web view included:
// Ctrl+Q ends the program from every window, Escape closes the dialogs and
// the help window, Ctrl+W the table.
void TestMainWindow::windowKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("quits");

    const QKeySequence quit(Qt::CTRL | Qt::Key_Q);
    const QKeySequence escape(Qt::Key_Escape);
    for (const char *name : {"main", "table", "help", "About", "About Help", "Quote Source", "board", "chart"})
        QTest::addRow("%s: Ctrl+Q quits", name) << name << quit << true;
    QTest::newRow("table: Ctrl+W closes") << "table" << QKeySequence(Qt::CTRL | Qt::Key_W) << false;
    QTest::newRow("help: Escape closes") << "help" << escape << false;
    QTest::newRow("About: Escape closes") << "About" << escape << false;
    QTest::newRow("Quote Source: Escape closes") << "Quote Source" << escape << false;
    QTest::newRow("board: Escape closes") << "board" << escape << false;
    QTest::newRow("chart: Escape closes") << "chart" << escape << false;
}

// Ctrl+B opens the level board from the main and table windows, the
// keyboard in their pages.
void TestMainWindow::boardKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("main") << "main";
    QTest::newRow("table") << "table";
}

void TestMainWindow::boardKey()
{
    QFETCH(QString, name);
    if (LevelBoard *board = topLevel<LevelBoard>())
        board->hide();
    QWidget *target = windowNamed(name);
    QVERIFY(TestSupport::showWhole(target));
    target->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target));
    target->findChild<QWebView *>()->setFocus();
    QTest::keySequence(target->windowHandle(), QKeySequence(Qt::CTRL | Qt::Key_B));
    QTRY_VERIFY(topLevel<LevelBoard>() && topLevel<LevelBoard>()->isVisible());
    QCOMPARE(topLevel<LevelBoard>()->windowTitle(), QStringLiteral("Tallowick Level Board"));
    topLevel<LevelBoard>()->hide();
    if (target != window)
        target->hide();
}

// Ctrl+L opens the level chart from the main and table windows for the
// page's symbol, in the table the row's the keyboard is in, and for the
// methods page's method and period; what the page does not name stays as
// the chart had it: MSFT, Tallowick, Day. The methods page's "Chart" link,
// shown with a record, does the same.
void TestMainWindow::chartKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<bool>("byKey");

    const QString calculator = QStringLiteral("calc.html");
    const QString methods = QStringLiteral("methods.html");
    QTest::newRow("main: the calculator's symbol")
        << "main" << calculator << "var s = document.getElementById('symbol'); s.value = ' msft'; s.focus();"
        << "MSFT tallowick Day" << true;
    QTest::newRow("main: no symbol typed, the chart's own")
        << "main" << calculator << "document.getElementById('symbol').value = '';" << "MSFT tallowick Day" << true;
    QTest::newRow("main: another symbol")
        << "main" << calculator << "document.getElementById('symbol').value = 'T';" << "T tallowick Day" << true;
    QTest::newRow("main: the methods page's symbol, method and period")
        << "main" << methods
        << "document.getElementById('symbol').value = 'IBM';"
           "document.getElementById('method').value = 'camarilla';"
           "document.getElementById('period').value = 'w';"
        << "IBM camarilla Week" << true;
    QTest::newRow("main: the methods page's Chart link")
        << "main" << methods
        << "document.getElementById('symbol').value = 'IBM';"
           "document.getElementById('method').value = 'fibonacci';"
           "document.getElementById('period').value = 'm';"
           "shownRecord = { line: 'Record of 500 days', methods: { fibonacci: {} } }; showLevels();"
           "document.getElementById('chartLink').click();"
        << "IBM fibonacci Month" << false;
    QTest::newRow("table: the row of the keyboard")
        << "table" << QString()
        << "cellInput(1, 0).value = 'AAPL'; cellInput(2, 0).value = 'brk b'; cellInput(2, 2).focus();"
        << "BRK.B tallowick Day" << true;
}

void TestMainWindow::chartKey()
{
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, script);
    QFETCH(QString, chart);
    QFETCH(bool, byKey);

    LevelChart *before = static_cast<LevelChart *>(windowNamed(QStringLiteral("chart")));
    before->open(QStringLiteral("MSFT"), QStringLiteral("tallowick"), QStringLiteral("d"));
    before->hide();
    QWidget *target = windowNamed(name);
    target->show();
    target->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target));
    auto *view = target->findChild<QWebView *>();
    QVERIFY(TestSupport::waitForLoad(view));
    QWebFrame *frame = view->page()->mainFrame();
    if (!page.isEmpty()) {
        frame = TestSupport::frameNamed(view, QStringLiteral("iframeMain"));
        if (!frame->url().toString().endsWith(page)) {
            frame->setUrl(QUrl(QStringLiteral("qrc:/full_version/html/full_version/") + page));
            QVERIFY(TestSupport::waitForLoad(view));
        }
    }
    view->setFocus();
    frame->evaluateJavaScript(script);
    if (byKey)
        QTest::keySequence(target->windowHandle(), QKeySequence(Qt::CTRL | Qt::Key_L));
    QTRY_VERIFY(topLevel<LevelChart>() && topLevel<LevelChart>()->isVisible());
    LevelChart *shown = topLevel<LevelChart>();
    QCOMPARE(shown->windowTitle(), QStringLiteral("Tallowick Level Chart"));
    QCOMPARE(QStringList({shown->findChild<QLineEdit *>(QStringLiteral("symbolBox"))->text(),
                          shown->findChild<QComboBox *>(QStringLiteral("methodBox"))->currentData().toString(),
                          shown->findChild<QComboBox *>(QStringLiteral("periodBox"))->currentText()})
                 .join(QLatin1Char(' ')),
             chart);
    shown->hide();
    if (target != window)
        target->hide();
}

void TestMainWindow::windowKeys()
{
    QFETCH(QString, name);
    QFETCH(QKeySequence, keys);
    QFETCH(bool, quits);

    QWidget *target = windowNamed(name);
    QVERIFY(target);
    QVERIFY(TestSupport::showWhole(target));
    target->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target));
    if (auto view = target->findChild<QWebView *>())
        view->setFocus();

    if (quits) {
        QVERIFY(keysQuit(target, keys));
        QVERIFY(target->isVisible());
    } else {
        QTest::keySequence(target->windowHandle(), keys);
        QTRY_VERIFY(!target->isVisible());
    }
    if (target != window)
        target->hide();
}

// From a window's first part, each one Tab goes to after it, by object name
// or, lacking one, text.
void TestMainWindow::tabOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("stops");

    QTest::newRow("Quote Source, a provider chosen") << "Quote Source" << QStringList(
        {"providerBox", "keyEdit", "showKeyBox", "symbolEdit", "testButton", "OK", "Cancel",
         "providerBox"});
    QTest::newRow("help: the topics, then the page") << "help" << QStringList({"treeWidget", "webView"});
}

void TestMainWindow::tabOrder()
{
    QFETCH(QString, name);
    QFETCH(QStringList, stops);

    QWidget *target = windowNamed(name);
    QVERIFY(target);
    QVERIFY(TestSupport::showWhole(target));
    target->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target));
    if (auto providers = target->findChild<QComboBox *>(QStringLiteral("providerBox")))
        providers->setCurrentIndex(1);
    target->findChild<QWidget *>(stops.first())->setFocus();

    QStringList visited;
    for (int i = 0; i < stops.size(); ++i) {
        if (i > 0)
            QTest::keyClick(target->windowHandle(), Qt::Key_Tab);
        QWidget *focus = target->focusWidget();
        QVERIFY(focus);
        visited << (focus->objectName().isEmpty() ? focus->property("text").toString()
                                                  : focus->objectName());
    }
    target->hide();
    QCOMPARE(visited, stops);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

#include "about/about.h"
#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "help/helpsystem.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWebView>

using TestSupport::topLevel;

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void fixedSize();
    void menus();
    void startPage();
    void otherWindowsStartHidden();
    void tray_data();
    void tray();
    void exitClosesWindow();

private:
    void trayClick(QSystemTrayIcon::ActivationReason reason);

    TallowickCalculator *window = nullptr;
    CalcTable *table = nullptr;
};

void TestMainWindow::initTestCase()
{
    WebConfig::apply();
    window = new TallowickCalculator;
    window->setVisible(true);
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
    QCOMPARE(titles, QStringList({"&File", "&Tools", "&Help"}));
    QCOMPARE(contents, QStringList({"&Exit", QString::fromUtf8("Calc Table|Quote Source…|Level &Board\tCtrl+B"),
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

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

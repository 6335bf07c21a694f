/*
 * Tests how a clicked link is routed from the main window or from the calculation table: it may
 * show the table, open a help page in the help window, go to the desktop's URL handler, or be
 * dropped with a debug line. One application window is built for the whole run, and its table and
 * help windows are found among the top-level widgets. Before each test, init hides both windows
 * and loads a blank page into the help view, so every case starts from the same state. Each route
 * row clicks one link and then checks the debug output, which windows show, the help address
 * requested and what the catcher received.
 */
#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "help/helpsystem.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QAction>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

using TestSupport::topLevel;

namespace {
// The expected help address is this prefix plus the row's topic: sub-r.html gives
// qrc:/help/html/help/sub-r.html, and an empty topic leaves the folder itself.
const char HelpFolder[] = "qrc:/help/html/help/";
// Loaded by init. When route finds the help view still asking for this address, no help load
// happened for that click.
const char Blank[] = "about:blank";

// Schemes that must never reach the desktop; caught here so that a link
// passed on by mistake shows up instead of launching a real handler.
const char *const DroppedSchemes[] = {"ftp", "file", "javascript"};
}

// The route a row expects. From it, route works out whether help shows, whether the table shows
// and what the catcher must hold.
enum class Outcome { TableShown, HelpPage, Desktop, Dropped };
Q_DECLARE_METATYPE(Outcome)

class TestLinkRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void route_data();
    void route();
    void helpPageReplacedInPlace();
    void helpActionShowsLastTopic();

private:
    // The slot is looked up by name when the test runs, so the test fails if the target has no
    // slot named exactly linkCliked that takes a QUrl.
    void invokeLink(QObject *window, const QString &link);
    QUrl helpPage() const;

    // Created in initTestCase and deleted in cleanupTestCase; the table and help pointers below
    // are found only after it is built.
    TallowickCalculator *window = nullptr;
    CalcTable *table = nullptr;
    helpsystem *help = nullptr;
    QWebView *helpView = nullptr;
    // Registered as the desktop handler for each dropped scheme. A dropped link that wrongly
    // reaches the desktop lands here instead of in a real program.
    UrlCatcher *catcher = nullptr;
};

void TestLinkRouting::initTestCase()
{
    WebConfig::apply();
    window = new TallowickCalculator;
    window->setVisible(true);
    table = topLevel<CalcTable>();
    help = topLevel<helpsystem>();
    QVERIFY(table);
    QVERIFY(help);
    helpView = help->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(helpView);
    // The routes below show the table and the help window at once, as they
    // do once their pages have loaded.
    QVERIFY(TestSupport::showWhole(table));
    QVERIFY(TestSupport::showWhole(help));

    catcher = new UrlCatcher;
    for (const char *scheme : DroppedSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), catcher, "open");
}

void TestLinkRouting::cleanupTestCase()
{
    // The handlers are unset before the catcher is deleted, so QDesktopServices is left holding no
    // handler that points at a freed object.
    for (const char *scheme : DroppedSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    delete catcher;
    delete window;
}

void TestLinkRouting::init()
{
    catcher->urls.clear();
    table->setVisible(false);
    help->setVisible(false);
    // The spy exists before setUrl so that the finish signal cannot be missed. Waiting for it
    // means a later requestedUrl reflects only the current test's click.
    QSignalSpy loaded(helpView, SIGNAL(loadFinished(bool)));
    helpView->setUrl(QUrl(QLatin1String(Blank)));
    QVERIFY(TestSupport::loadSucceeded(loaded));
}

void TestLinkRouting::invokeLink(QObject *target, const QString &link)
{
    QVERIFY(QMetaObject::invokeMethod(target, "linkCliked", Q_ARG(QUrl, QUrl(link))));
}

// The address the help view was last asked to load, whether or not the
// bundle has a page for it.
QUrl TestLinkRouting::helpPage() const
{
    // route checks this right after the click without waiting for loadFinished, so it reads the
    // request rather than the loaded page.
    return helpView->page()->mainFrame()->requestedUrl();
}

void TestLinkRouting::route_data()
{
    QTest::addColumn<bool>("fromTable");
    QTest::addColumn<QString>("link");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("debugLines");

    // Clicked from the main window, this exact address shows the table with no debug output. With
    // a trailing slash or a query it counts as a help link with an empty topic instead.
    const QString calcTable = QStringLiteral("http://none.none/open_calc_table");
    const QString subR = QStringLiteral("http://none.none/sub-r.html");
    const QString high = QStringLiteral("http://none.none/yesterdays_high.html");
    const QString folderAndQuery =
        QStringLiteral("http://none.none/topics/pivot.html?next=profit.html");
    const QString noneInPathWithTopic =
        QStringLiteral("https://www.tallowick.example/nonesuch/pivot.html");
    const QString noneInPath = QStringLiteral("https://www.tallowick.example/news/nonetheless");
    const QString web = QStringLiteral("https://www.tallowick.example/updates/");
    const QString mail = QStringLiteral("mailto:support@tallowick.example");
    const QString percent = QStringLiteral("https://www.tallowick.example/rates?min=5%25s%25d");
    const QString ftp = QStringLiteral("ftp://ftp.tallowick.example/pub/");
    const QString file = QStringLiteral("file:///etc/passwd");
    const QString script = QStringLiteral("javascript:alert(1)");
    const QString reached = QStringLiteral("Reached");

    // Builds the expected debug output for a dropped link: the link itself, then a line naming its
    // scheme.
    auto dropped = [](const QString &link, const char *scheme) {
        return QStringList({link, QStringLiteral("Dropped link with scheme ") + QLatin1String(scheme)});
    };

    QTest::newRow("main: open_calc_table")
        << false << calcTable << Outcome::TableShown << QString() << QStringList();
    QTest::newRow("main: open_calc_table with slash")
        << false << calcTable + "/" << Outcome::HelpPage << QString() << QStringList({reached, ""});
    QTest::newRow("main: open_calc_table with query")
        << false << calcTable + "?rows=10" << Outcome::HelpPage << QString() << QStringList({reached, ""});
    QTest::newRow("main: hyphen in topic")
        << false << subR << Outcome::HelpPage << "sub-r.html" << QStringList({reached, "sub-r.html"});
    QTest::newRow("main: underscore in topic")
        << false << high << Outcome::HelpPage << "yesterdays_high.html"
        << QStringList({reached, "yesterdays_high.html"});
    QTest::newRow("main: folder and query")
        << false << folderAndQuery << Outcome::HelpPage << "pivot.html" << QStringList({reached, "pivot.html"});
    QTest::newRow("main: outside address with none and topic")
        << false << noneInPathWithTopic << Outcome::HelpPage << "pivot.html"
        << QStringList({reached, "pivot.html"});
    QTest::newRow("main: outside address with none")
        << false << noneInPath << Outcome::HelpPage << QString() << QStringList({reached, ""});
    QTest::newRow("main: https") << false << web << Outcome::Desktop << QString() << QStringList({web});
    QTest::newRow("main: mailto") << false << mail << Outcome::Desktop << QString() << QStringList({mail});
    QTest::newRow("main: percent") << false << percent << Outcome::Desktop << QString() << QStringList({percent});
    QTest::newRow("main: ftp") << false << ftp << Outcome::Dropped << QString() << dropped(ftp, "ftp");
    QTest::newRow("main: file") << false << file << Outcome::Dropped << QString() << dropped(file, "file");
    QTest::newRow("main: javascript")
        << false << script << Outcome::Dropped << QString() << dropped(script, "javascript");

    // From the table, the same links are help links. Their debug output is only the topic, with no
    // Reached line before it.
    QTest::newRow("table: open_calc_table is a help link")
        << true << calcTable << Outcome::HelpPage << QString() << QStringList({""});
    QTest::newRow("table: hyphen in topic")
        << true << subR << Outcome::HelpPage << "sub-r.html" << QStringList({"sub-r.html"});
    QTest::newRow("table: underscore in topic")
        << true << high << Outcome::HelpPage << "yesterdays_high.html" << QStringList({"yesterdays_high.html"});
    QTest::newRow("table: folder and query")
        << true << folderAndQuery << Outcome::HelpPage << "pivot.html" << QStringList({"pivot.html"});
    // Outside addresses with none in the path go to the desktop from the table, but to a help page
    // from the main window.
    QTest::newRow("table: outside address with none and topic")
        << true << noneInPathWithTopic << Outcome::Desktop << QString() << QStringList({noneInPathWithTopic});
    QTest::newRow("table: outside address with none")
        << true << noneInPath << Outcome::Desktop << QString() << QStringList({noneInPath});
    QTest::newRow("table: https") << true << web << Outcome::Desktop << QString() << QStringList({web});
    QTest::newRow("table: mailto") << true << mail << Outcome::Desktop << QString() << QStringList({mail});
    QTest::newRow("table: percent") << true << percent << Outcome::Desktop << QString() << QStringList({percent});
    QTest::newRow("table: ftp") << true << ftp << Outcome::Dropped << QString() << dropped(ftp, "ftp");
    QTest::newRow("table: file") << true << file << Outcome::Dropped << QString() << dropped(file, "file");
    QTest::newRow("table: javascript")
        << true << script << Outcome::Dropped << QString() << dropped(script, "javascript");
}

void TestLinkRouting::route()
{
    QFETCH(bool, fromTable);
    QFETCH(QString, link);
    QFETCH(Outcome, outcome);
    QFETCH(QString, topic);
    QFETCH(QStringList, debugLines);

    // A link on the table page is clicked while the table window shows; it
    // must stay as it is.
    table->setVisible(fromTable);

    QStringList lines;
    {
        // The capture is confined to this block so that only output produced by the click is
        // compared.
        DebugCapture capture;
        invokeLink(fromTable ? static_cast<QObject *>(table) : window, link);
        lines = capture.lines();
    }
    QCOMPARE(lines, debugLines);

    // For example, the main-window hyphen row expects help shown at
    // qrc:/help/html/help/sub-r.html, the table hidden and the catcher empty.
    const bool helpLink = outcome == Outcome::HelpPage;
    QCOMPARE(help->isVisible(), helpLink);
    QCOMPARE(helpPage(), QUrl(helpLink ? QLatin1String(HelpFolder) + topic : QLatin1String(Blank)));
    QCOMPARE(table->isVisible(), fromTable || outcome == Outcome::TableShown);
    QCOMPARE(catcher->urls, outcome == Outcome::Desktop ? QList<QUrl>({QUrl(link)}) : QList<QUrl>());
    // The main window stays visible on every route, including the dropped ones.
    QVERIFY(window->isVisible());
}

void TestLinkRouting::helpPageReplacedInPlace()
{
    help->setVisible(true);
    // The help window is shown and moved before any link, so that the geometry compared at the end
    // is a known one.
    help->move(40, 50);
    const QRect geometry = help->geometry();

    QSignalSpy loaded(helpView, SIGNAL(loadFinished(bool)));
    invokeLink(window, QStringLiteral("http://none.none/support3.html"));
    // Here the test waits for the load, because url(), unlike requestedUrl, changes only once the
    // page has loaded.
    QVERIFY(TestSupport::loadSucceeded(loaded));
    QCOMPARE(helpView->url(), QUrl(QStringLiteral("qrc:/help/html/help/support3.html")));

    loaded.clear();
    invokeLink(table, QStringLiteral("http://none.none/profit.html"));
    QVERIFY(TestSupport::loadSucceeded(loaded));
    QCOMPARE(helpView->url(), QUrl(QStringLiteral("qrc:/help/html/help/profit.html")));
    // The second link comes from the table, not the main window, yet the same window must take the
    // page without moving or resizing.
    QCOMPARE(help->geometry(), geometry);
}

void TestLinkRouting::helpActionShowsLastTopic()
{
    QSignalSpy loaded(helpView, SIGNAL(loadFinished(bool)));
    invokeLink(window, QStringLiteral("http://none.none/resistance2.html"));
    QVERIFY(TestSupport::loadSucceeded(loaded));
    // Closing only hides the help window. The help action must then show it again with the last
    // topic.
    help->close();
    QVERIFY(!help->isVisible());

    auto helpAction = window->findChild<QAction *>(QStringLiteral("action_Help"));
    QVERIFY(helpAction);
    helpAction->trigger();
    QVERIFY(help->isVisible());
    // The address is compared right after the trigger with no wait, so the view must have kept the
    // page it loaded before it was closed.
    QCOMPARE(helpView->url(), QUrl(QStringLiteral("qrc:/help/html/help/resistance2.html")));
}

QTEST_MAIN(TestLinkRouting)
#include "tst_linkrouting.moc"

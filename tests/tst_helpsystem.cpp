#include "common/linkrouting.h"
#include "common/webconfig.h"
#include "help/abouthelp.h"
#include "help/helpsystem.h"
#include "testsupport.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

using TestSupport::eval;

namespace {
const char HelpFolder[] = "qrc:/help/html/help/";

QUrl helpUrl(const QString &file)
{
    return QUrl(QLatin1String(HelpFolder) + file);
}
}

class TestHelpSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void startsHiddenOnIndex();
    void shownBeforeFilled_data();
    void shownBeforeFilled();
    void form();
    void treeItem_data();
    void treeItem();
    void page_data();
    void page();
    void indexEntry_data();
    void indexEntry();
    void generalHelpLinks();
    void outsideLinksGoToDesktop_data();
    void outsideLinksGoToDesktop();
    void showPageRaisesWindow_data();
    void showPageRaisesWindow();
    void closeKeepsPage();
    void aboutHelpIsOneModelessDialog();
    void languageChangeRestoresTexts();

private:
    QTreeWidgetItem *itemAt(int position) const;
    QString heading() const;
    bool clickAndWait(const QString &selector);
    bool showAndWait(const QUrl &url);
    QWebFrame *frame() const { return view->page()->mainFrame(); }

    helpsystem *help = nullptr;
    QWebView *view = nullptr;
    QTreeWidget *tree = nullptr;
};

void TestHelpSystem::initTestCase()
{
    WebConfig::apply();
    help = new helpsystem(nullptr);
    view = help->findChild<QWebView *>(QStringLiteral("webView"));
    tree = help->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QVERIFY(view);
    QVERIFY(tree);
    help->loadContents();
}

void TestHelpSystem::cleanupTestCase()
{
    delete help;
}

QTreeWidgetItem *TestHelpSystem::itemAt(int position) const
{
    QTreeWidgetItem *top = tree->topLevelItem(0);
    return position == 0 ? top : top->child(position - 1);
}

QString TestHelpSystem::heading() const
{
    return frame()->findFirstElement(QStringLiteral("#contents h2")).toPlainText();
}

bool TestHelpSystem::clickAndWait(const QString &selector)
{
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    TestSupport::click(view, frame(), selector);
    return TestSupport::loadSucceeded(loaded);
}

bool TestHelpSystem::showAndWait(const QUrl &url)
{
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    help->showPage(url);
    return TestSupport::loadSucceeded(loaded);
}

void TestHelpSystem::startsHiddenOnIndex()
{
    QVERIFY(!help->isVisible());
    QVERIFY(TestSupport::waitForLoad(view));
    QCOMPARE(view->url(), helpUrl("help_menu.html"));
    QCOMPARE(heading(), QStringLiteral("Index"));
}

// Asked for before the window set is filled, the window fills itself and
// appears once its page has loaded: whole, never blank, and with the page
// asked for last. Steps: f = the window set fills it, s = "&Help" shows it,
// l = a help link shows pivot.html.
void TestHelpSystem::shownBeforeFilled_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pageHeading");

    QTest::newRow("Help menu") << "s" << "help_menu.html" << "Index";
    QTest::newRow("help link") << "l" << "pivot.html" << "Pivot Point";
    QTest::newRow("Help menu, a help link at once") << "sl" << "pivot.html" << "Pivot Point";
    QTest::newRow("filling, a help link at once") << "fl" << "pivot.html" << "Pivot Point";
}

void TestHelpSystem::shownBeforeFilled()
{
    QFETCH(QString, steps);
    QFETCH(QString, file);
    QFETCH(QString, pageHeading);

    helpsystem early(nullptr);
    auto earlyView = early.findChild<QWebView *>(QStringLiteral("webView"));
    auto earlyTree = early.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QString shownHeading;
    // What the page holds the moment the window shows.
    TestSupport::onShow(&early, [&] {
        shownHeading = earlyView->page()->mainFrame()->findFirstElement(QStringLiteral("#contents h2")).toPlainText();
    });
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'f': early.loadContents(); break;
        case 's': early.setVisible(true); break;
        case 'l': early.showPage(helpUrl("pivot.html")); break;
        }
    }
    QTRY_VERIFY(early.isVisible());
    QCOMPARE(shownHeading, pageHeading);
    QCOMPARE(earlyView->url(), helpUrl(file));
    QCOMPARE(earlyTree->topLevelItem(0)->childCount(), 13);

    // Filling it later leaves the page shown as it is.
    early.loadContents();
    QTest::qWait(50);
    QCOMPARE(earlyView->url(), helpUrl(file));
}

void TestHelpSystem::form()
{
    QCOMPARE(help->size(), QSize(609, 382));
    QCOMPARE(help->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(help->locale(), QLocale(QLocale::English, QLocale::UnitedStates));

    QStringList menus;
    for (QAction *menuAction : help->menuBar()->actions()) {
        QStringList entries({menuAction->text()});
        for (QAction *action : menuAction->menu()->actions())
            entries << action->text();
        menus << entries.join(QLatin1Char('|'));
    }
    QCOMPARE(menus, QStringList({"&File|&Close", "&Help|&About Help"}));

    auto dock = help->findChild<QDockWidget *>(QStringLiteral("dockWidget"));
    QVERIFY(dock);
    QCOMPARE(help->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    QVERIFY(!dock->isFloating());
    QVERIFY(dock->isAncestorOf(tree));
    // The menu bar's context menu names the dock by this title.
    QCOMPARE(dock->windowTitle(), QStringLiteral("Topics"));
    QCOMPARE(dock->toggleViewAction()->text(), QStringLiteral("Topics"));

    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Topic"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("url"));
    QVERIFY(!tree->isColumnHidden(0));
    QVERIFY(tree->isColumnHidden(1));
    QVERIFY(!tree->isSortingEnabled());

    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(itemAt(0)->childCount(), 13);
    QVERIFY(itemAt(0)->isExpanded());
}

void TestHelpSystem::treeItem_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pageHeading");

    QTest::newRow("Concepts") << 0 << "Concepts" << "help_menu.html" << "Index";
    QTest::newRow("General Help") << 1 << "General Help" << "general_help.html" << "";
    QTest::newRow("Low") << 2 << "Yesterday's Low" << "yesterdays_low.html" << "Yesterday's Low";
    QTest::newRow("High") << 3 << "Yesterday's High" << "yesterdays_high.html" << "Yesterday's High";
    QTest::newRow("Close") << 4 << "Yesterday's Close" << "yesterdays_close.html" << "Yesterday's Close";
    QTest::newRow("R2") << 5 << "Second Resistance Point" << "resistance2.html" << "Second Resistance Point";
    QTest::newRow("R1") << 6 << "First Resistance Point" << "resistance1.html" << "First Resistance Point";
    QTest::newRow("Sub-R") << 7 << "Sub-Resistance Point" << "sub-r.html" << "Sub-Resistance Point";
    QTest::newRow("Pivot") << 8 << "Pivot Point" << "pivot.html" << "Pivot Point";
    QTest::newRow("Sub-S") << 9 << "Sub-Support Point" << "sub-s.html" << "Sub-Support Point";
    QTest::newRow("S1") << 10 << "First Support Point" << "support1.html" << "First Support Point";
    QTest::newRow("S2") << 11 << "Second Support Level" << "support2.html" << "Second Support Level";
    QTest::newRow("S3") << 12 << "Third Support, Reversal Point!" << "support3.html"
                        << "Third Support, Reversal Point!";
    QTest::newRow("Profit") << 13 << "Profit Spread" << "profit.html" << "Profit Spread";
}

// A person can only click the visible column; the hidden one is reached by
// the tree's own signal, which must load the same page.
void TestHelpSystem::treeItem()
{
    QFETCH(int, position);
    QFETCH(QString, title);
    QFETCH(QString, file);
    QFETCH(QString, pageHeading);

    help->setVisible(true);
    QTreeWidgetItem *item = itemAt(position);
    QCOMPARE(item->text(0), title);
    QCOMPARE(item->text(1), file);

    for (int column : {0, 1}) {
        QVERIFY(showAndWait(QUrl(QStringLiteral("about:blank"))));
        QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
        DebugCapture capture;
        if (column == 0) {
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              tree->visualItemRect(item).center());
        } else {
            Q_EMIT tree->itemClicked(item, column);
        }
        QVERIFY(TestSupport::loadSucceeded(loaded));
        QCOMPARE(capture.lines(), QStringList(helpUrl(file).toString()));
        QCOMPARE(view->url(), helpUrl(file));
        QCOMPARE(heading(), pageHeading);
    }
    QVERIFY(item->isExpanded() || item->childCount() == 0);
}

// Every page the tree, the index and the pseudo-links name, as the routing
// addresses it.
void TestHelpSystem::page_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pageHeading");

    QTest::newRow("index") << "help_menu.html" << "Index";
    QTest::newRow("general") << "general_help.html" << "";
    QTest::newRow("high") << "yesterdays_high.html" << "Yesterday's High";
    QTest::newRow("low") << "yesterdays_low.html" << "Yesterday's Low";
    QTest::newRow("close") << "yesterdays_close.html" << "Yesterday's Close";
    QTest::newRow("R2") << "resistance2.html" << "Second Resistance Point";
    QTest::newRow("R1") << "resistance1.html" << "First Resistance Point";
    QTest::newRow("sub-R") << "sub-r.html" << "Sub-Resistance Point";
    QTest::newRow("pivot") << "pivot.html" << "Pivot Point";
    QTest::newRow("sub-S") << "sub-s.html" << "Sub-Support Point";
    QTest::newRow("S1") << "support1.html" << "First Support Point";
    QTest::newRow("S2") << "support2.html" << "Second Support Level";
    QTest::newRow("S3") << "support3.html" << "Third Support, Reversal Point!";
    QTest::newRow("profit") << "profit.html" << "Profit Spread";
}

void TestHelpSystem::page()
{
    QFETCH(QString, file);
    QFETCH(QString, pageHeading);

    QFile source(QStringLiteral(":/help/html/help/") + file);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray text = source.readAll();
    QVERIFY(text.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\""));
    QVERIFY(text.contains("content=\"text/html; charset=utf-8\""));
    QVERIFY(text.contains("<title>Help System -  </title>"));

    help->setVisible(true);
    const QUrl url = LinkRouting::helpPageUrl(LinkRouting::topicFileName("http://none.none/" + file));
    QVERIFY(showAndWait(url));
    QCOMPARE(view->url(), helpUrl(file));
    QCOMPARE(heading(), pageHeading);
    QVERIFY(!frame()->findFirstElement("#contents").toPlainText().trimmed().isEmpty());
    QCOMPARE(frame()->findAllElements("h2").count(), pageHeading.isEmpty() ? 0 : 1);
    // The relative style sheet was found.
    QVERIFY(eval(frame(), "getComputedStyle(document.body).fontFamily").toString().startsWith("Verdana"));

    const QWebElementCollection bars = frame()->findAllElements(".help_link");
    if (file == QLatin1String("help_menu.html")) {
        QCOMPARE(bars.count(), 0);
        return;
    }
    QCOMPARE(bars.count(), 2);
    QCOMPARE(bars.at(0).nextSibling().attribute("id"), QStringLiteral("contents"));
    QCOMPARE(bars.at(1).previousSibling().attribute("id"), QStringLiteral("contents"));
    for (const QWebElement &bar : bars) {
        const QWebElementCollection links = bar.findAll("a");
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.at(0).toPlainText(), QStringLiteral("Back"));
        QCOMPARE(links.at(0).attribute("href"), QStringLiteral("help_menu.html"));
        QCOMPARE(links.at(0).attribute("target"), QStringLiteral("_self"));
    }
    QCOMPARE(eval(frame(), "getComputedStyle(document.querySelector('.help_link')).backgroundColor")
                 .toString(), QStringLiteral("rgb(204, 204, 204)"));

    for (const char *bar : {".help_link:first-child a", "#contents ~ .help_link a"}) {
        QVERIFY(showAndWait(url));
        QVERIFY2(clickAndWait(QLatin1String(bar)), bar);
        QCOMPARE(view->url(), helpUrl("help_menu.html"));
        QCOMPARE(heading(), QStringLiteral("Index"));
    }
}

void TestHelpSystem::indexEntry_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");

    QTest::newRow("general") << 1 << "General Help" << "general_help.html";
    QTest::newRow("high") << 2 << "Yersterday's High" << "yesterdays_high.html";
    QTest::newRow("low") << 3 << "Yersterday's Low" << "yesterdays_low.html";
    QTest::newRow("close") << 4 << "Yersterday's Close" << "yesterdays_close.html";
    QTest::newRow("R2") << 5 << "Second Resistance Point" << "resistance2.html";
    QTest::newRow("R1") << 6 << "First Resistance Point" << "resistance1.html";
    QTest::newRow("sub-R") << 7 << "Sub-Resistance Point" << "sub-r.html";
    QTest::newRow("pivot") << 8 << "Pivot Point" << "pivot.html";
    QTest::newRow("sub-S") << 9 << "Sub-Support Point" << "sub-s.html";
    QTest::newRow("S1") << 10 << "First Support Point" << "support1.html";
    QTest::newRow("S2") << 11 << "Second Support Level" << "support2.html";
    QTest::newRow("S3") << 12 << "Third Support, Reversal Point!" << "support3.html";
    QTest::newRow("profit") << 13 << "Profit Spread" << "profit.html";
}

void TestHelpSystem::indexEntry()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, file);

    help->setVisible(true);
    QVERIFY(showAndWait(helpUrl("help_menu.html")));
    QCOMPARE(frame()->findAllElements("#contents ul > li").count(), 13);
    const QString selector = QStringLiteral("#contents ul > li:nth-child(%1) > a").arg(position);
    QCOMPARE(frame()->findFirstElement(selector).toPlainText(), text);

    QVERIFY(clickAndWait(selector));
    QCOMPARE(view->url(), helpUrl(file));
}

void TestHelpSystem::generalHelpLinks()
{
    help->setVisible(true);
    QVERIFY(showAndWait(helpUrl("general_help.html")));

    const QWebElementCollection links = frame()->findAllElements("#contents a");
    QCOMPARE(links.count(), 3);

    const QWebElement example = links.at(0);
    QCOMPARE(example.toPlainText(), QStringLiteral("\"Yesterday's High\""));
    QVERIFY(!example.hasAttribute("target"));

    const QWebElement mail = links.at(1);
    QCOMPARE(mail.attribute("href"), QStringLiteral("mailto:support@tallowick.example"));
    QCOMPARE(mail.toPlainText(), QStringLiteral("support@tallowick.example"));

    const QWebElement updates = links.at(2);
    QCOMPARE(updates.attribute("target"), QStringLiteral("_blank"));
    QCOMPARE(updates.attribute("href"), QStringLiteral("https://www.tallowick.example/updates/"));
    QCOMPARE(updates.toPlainText(), updates.attribute("href"));
    QCOMPARE(updates.parent().tagName().toLower(), QStringLiteral("strong"));
    QVERIFY(updates.parent().parent().previousSibling().findFirst("a").attribute("href").startsWith("mailto:"));

    QVERIFY(clickAndWait("#contents a[href='yesterdays_high.html']"));
    QCOMPARE(view->url(), helpUrl("yesterdays_high.html"));
    QCOMPARE(heading(), QStringLiteral("Yesterday's High"));
}

// The general help page's mail link and its new-window link are the only
// links that leave the bundle.
void TestHelpSystem::outsideLinksGoToDesktop_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("address");

    QTest::newRow("mail") << "#contents a[href^='mailto:']" << "mailto:support@tallowick.example";
    QTest::newRow("new window") << "#contents a[target='_blank']" << "https://www.tallowick.example/updates/";
}

void TestHelpSystem::outsideLinksGoToDesktop()
{
    QFETCH(QString, selector);
    QFETCH(QString, address);

    help->setVisible(true);
    QVERIFY(showAndWait(helpUrl("general_help.html")));
    // A reload or another document would drop this mark.
    eval(frame(), QStringLiteral("window.mark = 'still here'"));

    UrlCatcher desktop;
    QSignalSpy loads(view, SIGNAL(loadStarted()));
    TestSupport::click(view, frame(), selector);
    QTRY_COMPARE(desktop.urls, QList<QUrl>({QUrl(address)}));
    QTest::qWait(100);
    QCOMPARE(loads.count(), 0);
    QCOMPARE(view->url(), helpUrl("general_help.html"));
    QCOMPARE(eval(frame(), QStringLiteral("window.mark")).toString(), QStringLiteral("still here"));
}

void TestHelpSystem::showPageRaisesWindow_data()
{
    QTest::addColumn<bool>("minimized");

    QTest::newRow("covered") << false;
    QTest::newRow("minimized") << true;
}

void TestHelpSystem::showPageRaisesWindow()
{
    QFETCH(bool, minimized);

    help->setVisible(false);
    QVERIFY(showAndWait(helpUrl("sub-s.html")));
    QVERIFY(help->isVisible());
    help->move(60, 70);
    const QRect geometry = help->geometry();

    QWidget other;
    other.setGeometry(geometry);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    if (minimized)
        help->showMinimized();
    QVERIFY(!help->isActiveWindow());

    QVERIFY(showAndWait(helpUrl("pivot.html")));
    QCOMPARE(heading(), QStringLiteral("Pivot Point"));
    QVERIFY(QTest::qWaitForWindowActive(help));
    QVERIFY(!help->isMinimized());
    QCOMPARE(help->geometry(), geometry);
}

void TestHelpSystem::closeKeepsPage()
{
    help->setVisible(true);
    QVERIFY(showAndWait(helpUrl("profit.html")));
    auto close = help->findChild<QAction *>(QStringLiteral("action_Close"));
    QVERIFY(close);
    close->trigger();
    QVERIFY(!help->isVisible());

    help->setVisible(true);
    QCOMPARE(view->url(), helpUrl("profit.html"));
    QVERIFY(itemAt(0)->isExpanded());
}

void TestHelpSystem::aboutHelpIsOneModelessDialog()
{
    help->setVisible(true);
    auto aboutAction = help->findChild<QAction *>(QStringLiteral("action_About_Help"));
    QVERIFY(aboutAction);
    aboutAction->trigger();
    aboutAction->trigger();

    const QList<AboutHelp *> dialogs = help->findChildren<AboutHelp *>();
    QCOMPARE(dialogs.count(), 1);
    AboutHelp *about = dialogs.first();
    QVERIFY(about->isVisible());
    QVERIFY(!about->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(about->size(), QSize(258, 86));
    QCOMPARE(about->windowTitle(), QStringLiteral("About Help"));

    auto label = about->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QVERIFY(Qt::mightBeRichText(label->text()));
    QTextDocument document;
    document.setHtml(label->text());
    QCOMPARE(document.toPlainText(), QStringLiteral("Help system for Tallowick"));
    QVERIFY(label->text().contains("align=\"center\""));
    QVERIFY(label->text().contains("font-size:8pt"));

    // The help window still takes clicks while the dialog is open.
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    QTreeWidgetItem *pivot = itemAt(8);
    tree->scrollToItem(pivot);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(pivot).center());
    QVERIFY(TestSupport::loadSucceeded(loaded));
    QCOMPARE(view->url(), helpUrl("pivot.html"));
    QVERIFY(about->isVisible());

    auto closeButton = about->findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(closeButton);
    QCOMPARE(closeButton->text(), QStringLiteral("Close"));
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QCOMPARE(about->result(), int(QDialog::Accepted));
    QVERIFY(help->isVisible());

    aboutAction->trigger();
    QVERIFY(about->isVisible());
    QCOMPARE(help->findChildren<AboutHelp *>().count(), 1);
    about->reject();
}

void TestHelpSystem::languageChangeRestoresTexts()
{
    auto about = help->findChild<AboutHelp *>();
    auto label = about->findChild<QLabel *>(QStringLiteral("label"));
    auto button = about->findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto close = help->findChild<QAction *>(QStringLiteral("action_Close"));
    auto fileMenu = help->findChild<QMenu *>(QStringLiteral("menu_File"));
    const QString labelText = label->text();

    help->setWindowTitle("x");
    close->setText("x");
    fileMenu->setTitle("x");
    tree->headerItem()->setText(0, "x");
    itemAt(8)->setText(0, "x");
    itemAt(8)->setText(1, "x");
    about->setWindowTitle("x");
    label->setText("x");
    button->setText("x");

    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(help, &change);
    QCoreApplication::sendEvent(about, &change);

    QCOMPARE(help->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    QCOMPARE(fileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Topic"));
    QCOMPARE(itemAt(8)->text(0), QStringLiteral("Pivot Point"));
    QCOMPARE(itemAt(8)->text(1), QStringLiteral("pivot.html"));
    QCOMPARE(about->windowTitle(), QStringLiteral("About Help"));
    QCOMPARE(label->text(), labelText);
    QCOMPARE(button->text(), QStringLiteral("Close"));
    QVERIFY(tree->isColumnHidden(1));
}

QTEST_MAIN(TestHelpSystem)
#include "tst_helpsystem.moc"

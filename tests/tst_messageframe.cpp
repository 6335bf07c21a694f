#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "messagesite.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QColor>
#include <QImage>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

using TestSupport::eval;

namespace {
const char RemoteMessage[] = "<html><body>Market news</body></html>";
const char Placeholder[] = "No messages";

// A message page that would, if its script ran, rewrite its text, set a
// cookie, reach into the page around it and open a window; its links lead
// out, one of them to a new window.
const char ScriptedMessage[] =
    "<html><head><title>Message</title><script>"
    "document.cookie = 'visitor=7; expires=Fri, 01 Jan 2100 00:00:00 GMT';"
    "try { parent.document.title = 'taken'; } catch (e) {}"
    "try { parent.refreshMessage(); } catch (e) {}"
    "try { window.open('https://www.tallowick.example/popup'); } catch (e) {}"
    "window.onload = function () { document.body.textContent = 'Rewritten'; };"
    "</script></head><body style='margin:0'>"
    "<a id='offer' href='https://www.tallowick.example/offer'>Spring offer</a> "
    "<a id='away' target='_blank' href='https://www.tallowick.example/away'>Outlet</a>"
    "</body></html>";
const char ScriptedText[] = "Spring offer Outlet";
}

// The message frames of the calculator and the table page, with the maker's
// site reachable or not, and what a message page may do in them.
class TestMessageFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void followsTheSite_data();
    void followsTheSite();
    void runsNoScript_data();
    void runsNoScript();
    void refusesRedirects_data();
    void refusesRedirects();

private:
    // The row's window's view, the page around its message frame and the frame.
    bool findFrames();
    void addWindows();
    // What the hourly timer runs: the frame asks the site again.
    void reload() { eval(page, QStringLiteral("refreshMessage()")); }
    QString shown() const { return message ? message->toPlainText().trimmed() : QString(); }

    TallowickCalculator *window = nullptr;
    MessageSite *site = nullptr;
    QWebView *view = nullptr;
    QWebFrame *page = nullptr;
    QPointer<QWebFrame> message;
};

void TestMessageFrame::initTestCase()
{
    WebConfig::apply();
    // Each row tells the stand-in which page it serves.
    site = new MessageSite(QString());
    site->page = RemoteMessage;
    site->reachable = false;
    QVERIFY(site->start());

    window = new TallowickCalculator;
    window->show();
    TestSupport::topLevel<CalcTable>()->show();
}

void TestMessageFrame::cleanupTestCase()
{
    delete window;
    delete site;
}

void TestMessageFrame::addWindows()
{
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QString>("pageFrame");
    QTest::addColumn<QString>("address");
}

bool TestMessageFrame::findFrames()
{
    QFETCH(QString, windowTitle);
    QFETCH(QString, pageFrame);
    QFETCH(QString, address);

    view = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == windowTitle)
            view = w->findChild<QWebView *>(QStringLiteral("webView"));
    }
    if (!view || !TestSupport::waitForLoad(view))
        return false;
    page = pageFrame.isEmpty() ? view->page()->mainFrame() : TestSupport::frameNamed(view, pageFrame);
    message = TestSupport::frameNamed(view, QStringLiteral("ad_frame"));
    site->address = address;
    site->page = RemoteMessage;
    site->status = 200;
    site->headers.clear();
    return page && message;
}

void TestMessageFrame::followsTheSite_data()
{
    addWindows();
    QTest::newRow("calculator") << "Tallowick Calculator" << "iframeMain"
                                << "https://www.tallowick.example/message.php";
    QTest::newRow("table") << "Tallowick Calculator Table" << ""
                           << "https://www.tallowick.example/Message10.php";
}

// Both pages loaded while the site was down. Once it answers, the hourly
// reload shows its page; once it is down again, the placeholder is back.
void TestMessageFrame::followsTheSite()
{
    QVERIFY(findFrames());
    QFETCH(QString, address);

    QTRY_COMPARE(shown(), QString::fromLatin1(Placeholder));
    const struct {
        bool reachable;
        const char *text;
    } phases[] = {{true, "Market news"}, {false, Placeholder}};
    for (const auto &phase : phases) {
        site->reachable = phase.reachable;
        site->requests.clear();
        reload();
        QTRY_COMPARE(shown(), QString::fromLatin1(phase.text));
        QCOMPARE(site->requests, phase.reachable ? QStringList(address) : QStringList());
    }

    // The placeholder is quiet: the page's light text on its dark backdrop,
    // not the engine's light grey box.
    QCOMPARE(message->title(), QString::fromLatin1(Placeholder));
    QCOMPARE(message->findFirstElement(QStringLiteral("body"))
                 .styleProperty(QStringLiteral("color"), QWebElement::ComputedStyle),
             QStringLiteral("rgb(255, 255, 255)"));
    const QWebElement frameElement = page->findFirstElement(QStringLiteral("#ad_frame"));
    const QPoint corner = TestSupport::elementCentre(page, QStringLiteral("#ad_frame"))
                          - QPoint(frameElement.geometry().width() / 2 - 2,
                                   frameElement.geometry().height() / 2 - 2);
    QTRY_VERIFY(QColor(view->grab().toImage().pixel(corner)).lightness() < 80);
}

void TestMessageFrame::runsNoScript_data()
{
    followsTheSite_data();
}

// The web engine gets no security fixes: a message page's script must not
// run. The page shows as its HTML reads, nothing of the page around it
// changes, no cookie is kept, no window opens, and its links reach the
// window's routing to the desktop's browser without loading in the frame.
void TestMessageFrame::runsNoScript()
{
    QVERIFY(findFrames());
    QFETCH(QString, address);

    site->reachable = true;
    site->page = ScriptedMessage;
    site->requests.clear();
    const QString pageTitle = page->title();
    const int windows = QApplication::topLevelWidgets().size();
    QSignalSpy linked(view->page(), SIGNAL(linkClicked(QUrl)));
    reload();
    QTRY_COMPARE(shown(), QString::fromLatin1(ScriptedText));
    QTest::qWait(300);

    QCOMPARE(shown(), QString::fromLatin1(ScriptedText));
    QCOMPARE(message->title(), QStringLiteral("Message"));
    QCOMPARE(page->title(), pageTitle);
    QCOMPARE(site->requests, QStringList(address));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(view->page()->networkAccessManager()->cookieJar()->cookiesForUrl(QUrl(address)).isEmpty());
    QCOMPARE(linked.count(), 0);

    TestSupport::click(view, message, QStringLiteral("#offer"));
    TestSupport::click(view, message, QStringLiteral("#away"));
    QTRY_COMPARE(linked.count(), 2);
    QCOMPARE(linked.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://www.tallowick.example/offer")));
    QCOMPARE(linked.at(1).at(0).toUrl(), QUrl(QStringLiteral("https://www.tallowick.example/away")));
    QTest::qWait(200);
    QCOMPARE(site->requests, QStringList(address));
    QCOMPARE(shown(), QString::fromLatin1(ScriptedText));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

void TestMessageFrame::refusesRedirects_data()
{
    addWindows();
    QTest::addColumn<QString>("target");

    const QString calculator = QStringLiteral("https://www.tallowick.example/message.php");
    const QString table = QStringLiteral("https://www.tallowick.example/Message10.php");
    for (const char *target : {"http://www.tallowick.example/message.php", "data:text/html,<p>Injected</p>"}) {
        QTest::addRow("calculator to %s", target) << "Tallowick Calculator" << "iframeMain" << calculator << target;
        QTest::addRow("table to %s", target) << "Tallowick Calculator Table" << "" << table << target;
    }
}

// The site's answer sends the frame elsewhere than https: the frame goes
// nowhere and shows the placeholder, as when the site is down.
void TestMessageFrame::refusesRedirects()
{
    QVERIFY(findFrames());
    QFETCH(QString, address);
    QFETCH(QString, target);

    site->reachable = true;
    reload();
    QTRY_COMPARE(shown(), QStringLiteral("Market news"));

    site->status = 302;
    site->headers = "Location: " + target.toLatin1() + "\r\n";
    site->requests.clear();
    reload();
    QTRY_COMPARE(shown(), QString::fromLatin1(Placeholder));
    QTest::qWait(300);
    QCOMPARE(shown(), QString::fromLatin1(Placeholder));
    QCOMPARE(site->requests, QStringList(address));
}

QTEST_MAIN(TestMessageFrame)
#include "tst_messageframe.moc"

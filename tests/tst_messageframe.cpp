#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "messagesite.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

using TestSupport::eval;

namespace {
const char RemoteMessage[] = "<html><body>Market news</body></html>";
const char Placeholder[] = "No messages";
}

// The message frames of the calculator and the table page, with the maker's
// site reachable or not.
class TestMessageFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void followsTheSite_data();
    void followsTheSite();

private:
    TallowickCalculator *window = nullptr;
    MessageSite *site = nullptr;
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

void TestMessageFrame::followsTheSite_data()
{
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QString>("pageFrame");
    QTest::addColumn<QString>("address");

    QTest::newRow("calculator") << "Tallowick Calculator" << "iframeMain"
                                << "https://www.tallowick.example/message.php";
    QTest::newRow("table") << "Tallowick Calculator Table" << ""
                           << "https://www.tallowick.example/Message10.php";
}

// Both pages loaded while the site was down. Once it answers, the hourly
// reload shows its page; once it is down again, the placeholder is back.
void TestMessageFrame::followsTheSite()
{
    QFETCH(QString, windowTitle);
    QFETCH(QString, pageFrame);
    QFETCH(QString, address);

    QWebView *view = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == windowTitle)
            view = w->findChild<QWebView *>(QStringLiteral("webView"));
    }
    QVERIFY(view);
    QVERIFY(TestSupport::waitForLoad(view));
    QWebFrame *page = pageFrame.isEmpty() ? view->page()->mainFrame()
                                          : TestSupport::frameNamed(view, pageFrame);
    QVERIFY(page);
    QWebFrame *message = TestSupport::frameNamed(view, QStringLiteral("ad_frame"));
    QVERIFY(message);
    const auto shown = [message] {
        return eval(message, QStringLiteral("document.body.textContent")).toString().trimmed();
    };
    const auto reload = [page] { eval(page, QStringLiteral("refreshMessage()")); };

    site->address = address;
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
    QCOMPARE(eval(message, QStringLiteral("document.title")).toString(), QString::fromLatin1(Placeholder));
    QCOMPARE(eval(message, QStringLiteral("getComputedStyle(document.body).color")).toString(),
             QStringLiteral("rgb(255, 255, 255)"));
    const QWebElement frameElement = page->findFirstElement(QStringLiteral("#ad_frame"));
    const QPoint corner = TestSupport::elementCentre(page, QStringLiteral("#ad_frame"))
                          - QPoint(frameElement.geometry().width() / 2 - 2,
                                   frameElement.geometry().height() / 2 - 2);
    QTRY_VERIFY(QColor(view->grab().toImage().pixel(corner)).lightness() < 80);
}

QTEST_MAIN(TestMessageFrame)
#include "tst_messageframe.moc"

#include "common/webconfig.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>

namespace {
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}
}

// The process-wide settings of the web engine, as the program applies them.
class TestWebConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hotScriptStartsNoThread();
};

// A program that stays in the tray for weeks keeps what the engine starts:
// its optimizing compiler, given a script hot enough, starts a thread and a
// heap of its own. The pages' scripts run on the baseline compiler alone.
void TestWebConfig::hotScriptStartsNoThread()
{
    WebConfig::apply();
    QWebPage page;
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
    QVERIFY(loaded.count() || loaded.wait());
    const QString sum = QStringLiteral(
        "(function () { var s = 0; for (var i = 0; i < %1; ++i) s += i % 7; return s; })()");
    // What any script starts, as a page's own does, is there before.
    QCOMPARE(page.mainFrame()->evaluateJavaScript(sum.arg(10)).toInt(), 24);
    QTest::qWait(300);
    const int before = threadCount();
    QCOMPARE(page.mainFrame()->evaluateJavaScript(sum.arg(3000000)).toDouble(), 8999994.0);
    QTest::qWait(300);
    QCOMPARE(threadCount(), before);
}

QTEST_MAIN(TestWebConfig)
#include "tst_webconfig.moc"

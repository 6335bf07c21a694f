#include "quotes/quotequery.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>

Q_DECLARE_METATYPE(QuoteQuery::Period)

// What the gateway reads out of a page's quote request: the request is
// written by the pages' own script, exactly as shipped.
class TestQuoteQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fromRequest_data();
    void fromRequest();

private:
    QWebPage page;
};

void TestQuoteQuery::initTestCase()
{
    QSignalSpy loaded(page.mainFrame(), &QWebFrame::loadFinished);
    page.mainFrame()->setHtml(QStringLiteral("<script src=\"js/functions.js\"></script>"),
                              QUrl(QStringLiteral("qrc:/full_version/html/full_version/")));
    QVERIFY(TestSupport::loadSucceeded(loaded));
}

void TestQuoteQuery::fromRequest_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QuoteQuery::Period>("period");

    QTest::newRow("day") << "IBM" << "d" << QuoteQuery::Daily;
    QTest::newRow("week") << "IBM" << "w" << QuoteQuery::Weekly;
    QTest::newRow("month") << "IBM" << "m" << QuoteQuery::Monthly;
    QTest::newRow("week, ampersand and blank") << "R&D A" << "w" << QuoteQuery::Weekly;
    QTest::newRow("month, a symbol ending like a week")
        << "X&g=w\"" << "m" << QuoteQuery::Monthly;
    QTest::newRow("day, a symbol ending like a month")
        << "X&g=m\"" << "d" << QuoteQuery::Daily;
}

void TestQuoteQuery::fromRequest()
{
    QFETCH(QString, symbol);
    QFETCH(QString, letter);
    QFETCH(QuoteQuery::Period, period);

    const QString arguments = QString::fromUtf8(
        QJsonDocument(QJsonArray{symbol, letter}).toJson(QJsonDocument::Compact));
    const QUrl request(page.mainFrame()
                           ->evaluateJavaScript(QStringLiteral("quoteQueryUrl.apply(null, %1)").arg(arguments))
                           .toString());
    const std::optional<QuoteQuery> query = QuoteQuery::fromRequest(request);
    QVERIFY(query);
    QCOMPARE(query->symbol(), symbol);
    QCOMPARE(query->period(), period);
}

QTEST_MAIN(TestQuoteQuery)
#include "tst_quotequery.moc"

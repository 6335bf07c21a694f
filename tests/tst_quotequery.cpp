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
    void normalised_data();
    void normalised();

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
    // The symbol read back, in its one form (see normalised()).
    QTest::addColumn<QString>("read");

    QTest::newRow("day") << "IBM" << "d" << QuoteQuery::Daily << "IBM";
    QTest::newRow("week") << "IBM" << "w" << QuoteQuery::Weekly << "IBM";
    QTest::newRow("month") << "IBM" << "m" << QuoteQuery::Monthly << "IBM";
    QTest::newRow("week, ampersand and blank") << "R&D A" << "w" << QuoteQuery::Weekly << "R&D A";
    QTest::newRow("month, a symbol ending like a week")
        << "X&g=w\"" << "m" << QuoteQuery::Monthly << "X&G=W\"";
    QTest::newRow("day, a symbol ending like a month")
        << "X&g=m\"" << "d" << QuoteQuery::Daily << "X&G=M\"";
    QTest::newRow("day, class share in small letters") << "brk b" << "d" << QuoteQuery::Daily << "BRK.B";
}

void TestQuoteQuery::fromRequest()
{
    QFETCH(QString, symbol);
    QFETCH(QString, letter);
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QString, read);

    const QString arguments = QString::fromUtf8(
        QJsonDocument(QJsonArray{symbol, letter}).toJson(QJsonDocument::Compact));
    const QUrl request(page.mainFrame()
                           ->evaluateJavaScript(QStringLiteral("quoteQueryUrl.apply(null, %1)").arg(arguments))
                           .toString());
    const std::optional<QuoteQuery> query = QuoteQuery::fromRequest(request);
    QVERIFY(query);
    QCOMPARE(query->symbol(), read);
    QCOMPARE(query->period(), period);
}

// Ways of typing one stock give one symbol, so one cache entry and one
// request; an exchange's suffix is not taken for a class.
void TestQuoteQuery::normalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("symbol");

    QTest::newRow("small letters") << "ibm" << "IBM";
    QTest::newRow("blanks around") << " IBM  " << "IBM";
    QTest::newRow("class share with a dot") << "BRK.B" << "BRK.B";
    QTest::newRow("class share with a hyphen") << "BF-B" << "BF.B";
    QTest::newRow("class share with a blank") << "brk  a" << "BRK.A";
    QTest::newRow("class share with a slash") << "BRK/A" << "BRK.A";
    QTest::newRow("exchange suffix of one letter") << "vod.l" << "VOD.L";
    QTest::newRow("exchange suffix of three letters") << "tsco.lon" << "TSCO.LON";
    QTest::newRow("two letters after a blank") << "ibm us" << "IBM US";
    QTest::newRow("index") << "^dji" << "^DJI";
}

void TestQuoteQuery::normalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, symbol);

    QCOMPARE(QuoteQuery(typed).symbol(), symbol);
}

QTEST_MAIN(TestQuoteQuery)
#include "tst_quotequery.moc"

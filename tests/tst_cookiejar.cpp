#include "common/webconfig.h"
#include "table/cookiejar.h"
#include "testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

namespace {

const char PageUrl[] = "qrc:/full_version/html/full_version/calc_table.html";
const char MakerSite[] = "http://www.tallowick.example/Message10.php";

QByteArray storeFileBytes()
{
    QFile file(TestSupport::storeFileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Raw forms carry whole seconds only.
QDateTime inDays(int days)
{
    QDateTime when = QDateTime::currentDateTimeUtc().addDays(days);
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    return when;
}

QNetworkCookie makeCookie(const char *name, const char *value, const QDateTime &expiry = QDateTime())
{
    QNetworkCookie cookie(name, value);
    cookie.setExpirationDate(expiry);
    return cookie;
}

// Everything a cookie carries, including HttpOnly, which operator== ignores.
QString describe(const QNetworkCookie &cookie)
{
    return QStringLiteral("%1=%2|%3|%4|%5|%6%7")
        .arg(QString::fromLatin1(cookie.name()), QString::fromLatin1(cookie.value()),
             cookie.expirationDate().toUTC().toString(Qt::ISODate), cookie.domain(),
             cookie.path(), QLatin1String(cookie.isSecure() ? "secure" : ""),
             QLatin1String(cookie.isHttpOnly() ? "httponly" : ""));
}

QStringList describeAll(const QList<QNetworkCookie> &cookies)
{
    QStringList described;
    for (const QNetworkCookie &cookie : cookies)
        described << describe(cookie);
    return described;
}

// The jar's whole content, which the base class keeps protected.
class OpenJar : public cookieJar
{
public:
    using QNetworkCookieJar::allCookies;
};

QStringList restored()
{
    OpenJar jar;
    return describeAll(jar.allCookies());
}

QStringList storedNames()
{
    QStringList names;
    for (const QVariant &raw : TestSupport::storedJar().toList())
        names << QString::fromLatin1(QNetworkCookie::parseCookies(raw.toByteArray()).value(0).name());
    return names;
}

QVariantList rawList(const QList<QNetworkCookie> &cookies)
{
    QVariantList list;
    for (const QNetworkCookie &cookie : cookies)
        list << cookie.toRawForm(QNetworkCookie::Full);
    return list;
}

}

class TestCookieJar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void saveThenRestoreKeepsEverything();
    void valueNotAList_data();
    void valueNotAList();
    void garbageElementSkipped_data();
    void garbageElementSkipped();
    void expiredCookieRestoredButNotSent();
    void deletedCookieGoneAfterSave();
    void runWithoutChangeLeavesStore_data();
    void runWithoutChangeLeavesStore();
    void scriptWriteReachesStore();
    void destructionSaves();
    void onlyOwnCookiesStored_data();
    void onlyOwnCookiesStored();
    void foreignCookiesDroppedAtNextSave();
    void storeCapped_data();
    void storeCapped();
};

void TestCookieJar::initTestCase()
{
    WebConfig::apply();
}

void TestCookieJar::init()
{
    TestSupport::clearStore();
}

void TestCookieJar::saveThenRestoreKeepsEverything()
{
    QNetworkCookie session = makeCookie("session", "s1");
    QNetworkCookie page = makeCookie("symbol_1", "BRK%20A", inDays(365));
    page.setPath(QStringLiteral("/full_version/html/full_version"));
    QNetworkCookie secure = makeCookie("token", "abc", inDays(2));
    secure.setDomain(QStringLiteral(".tallowick.example"));
    secure.setPath(QStringLiteral("/shop"));
    secure.setSecure(true);
    secure.setHttpOnly(true);
    QNetworkCookie httpOnly = makeCookie("rowCount", "11", inDays(10));
    httpOnly.setDomain(QStringLiteral("www.tallowick.example"));
    httpOnly.setHttpOnly(true);
    const QList<QNetworkCookie> cookies = {session, page, secure, httpOnly};

    {
        OpenJar jar;
        for (const QNetworkCookie &cookie : cookies)
            QVERIFY(jar.insertCookie(cookie));
        jar.saveCookies();
        QCOMPARE(describeAll(jar.allCookies()), describeAll(cookies));
    }
    QCOMPARE(TestSupport::storedJar().toList(), rawList(cookies));
    QCOMPARE(restored(), describeAll(cookies));
}

void TestCookieJar::valueNotAList_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("string") << QVariant(QStringLiteral("rowCount=3"));
    QTest::newRow("string with comma") << QVariant(QStringLiteral("rowCount=3, symbol_1=IBM"));
    QTest::newRow("number") << QVariant(42);
    QTest::newRow("raw cookie as bytes") << QVariant(QByteArray("rowCount=3"));
    QTest::newRow("map") << QVariant(QVariantMap({{QStringLiteral("rowCount"), 3}}));
}

void TestCookieJar::valueNotAList()
{
    QFETCH(QVariant, value);

    TestSupport::writeStoredJar(value);
    QCOMPARE(restored(), QStringList());
}

void TestCookieJar::garbageElementSkipped_data()
{
    QTest::addColumn<QVariant>("garbage");

    QTest::newRow("empty") << QVariant(QByteArray());
    QTest::newRow("word") << QVariant(QByteArray("garbage"));
    QTest::newRow("no name") << QVariant(QByteArray("=value"));
    QTest::newRow("binary") << QVariant(QByteArray("\x01\x02\xff", 3));
    QTest::newRow("number") << QVariant(7);
    QTest::newRow("list") << QVariant(QVariantList({QByteArray("a=1")}));
}

void TestCookieJar::garbageElementSkipped()
{
    QFETCH(QVariant, garbage);

    const QList<QNetworkCookie> good = {makeCookie("rowCount", "2", inDays(5)),
                                        makeCookie("symbol_1", "IBM", inDays(5))};
    QVariantList list = rawList(good);
    list.insert(1, garbage);
    TestSupport::writeStoredJar(list);
    QCOMPARE(restored(), describeAll(good));
}

void TestCookieJar::expiredCookieRestoredButNotSent()
{
    const QNetworkCookie expired = makeCookie("symbol_2", "OLD", inDays(-3));
    const QNetworkCookie live = makeCookie("symbol_1", "IBM", inDays(3));
    TestSupport::writeStoredJar(rawList({expired, live}));

    OpenJar jar;
    QCOMPARE(describeAll(jar.allCookies()), describeAll({expired, live}));
    QCOMPARE(describeAll(jar.cookiesForUrl(QUrl(QLatin1String(PageUrl)))), describeAll({live}));
}

void TestCookieJar::deletedCookieGoneAfterSave()
{
    const QUrl url = QUrl(QLatin1String(PageUrl));
    {
        cookieJar jar;
        jar.setCookiesFromUrl({makeCookie("symbol_1", "IBM", inDays(365)),
                               makeCookie("symbol_2", "KO", inDays(365))}, url);
        jar.setCookiesFromUrl({makeCookie("symbol_2", "", inDays(-1))}, url);
        jar.saveCookies();
    }
    QCOMPARE(storedNames(), QStringList({"symbol_1"}));
}

// Contents the jar would not write itself: a save would show in the bytes.
void TestCookieJar::runWithoutChangeLeavesStore_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("nothing stored") << QVariant();
    QTest::newRow("garbage and an expired cookie")
        << QVariant(QVariantList({QByteArray("garbage"),
                                  makeCookie("symbol_2", "OLD", inDays(-3)).toRawForm(),
                                  makeCookie("rowCount", "2", inDays(3)).toRawForm()}));
    QTest::newRow("not a list") << QVariant(QStringLiteral("rowCount=3"));
}

void TestCookieJar::runWithoutChangeLeavesStore()
{
    QFETCH(QVariant, value);

    if (value.isValid())
        TestSupport::writeStoredJar(value);
    const QByteArray before = storeFileBytes();
    {
        cookieJar jar;
        // What a keystroke does: the page's cookies stay as they were.
        jar.saveCookies();
        jar.setCookiesFromUrl({}, QUrl(QLatin1String(PageUrl)));
    }
    QCOMPARE(storeFileBytes(), before);
    QCOMPARE(QFile::exists(TestSupport::storeFileName()), value.isValid());
}

void TestCookieJar::scriptWriteReachesStore()
{
    QWebView view;
    auto jar = new cookieJar;
    view.page()->networkAccessManager()->setCookieJar(jar);
    view.setHtml(QStringLiteral("<html><body></body></html>"), QUrl(QLatin1String(PageUrl)));
    QWebFrame *frame = view.page()->mainFrame();
    frame->evaluateJavaScript(QStringLiteral(
        "var when = new Date(); when.setDate(when.getDate() + 365);"
        "document.cookie = 'symbol_1=IBM;expires=' + when.toUTCString();"));
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.cookie")).toString(),
             QStringLiteral("symbol_1=IBM"));

    QTRY_COMPARE(TestSupport::storedJar().toList().size(), 1);
    const QVariantList stored = TestSupport::storedJar().toList();
    const QNetworkCookie cookie = QNetworkCookie::parseCookies(stored.first().toByteArray()).value(0);
    QCOMPARE(cookie.name(), QByteArray("symbol_1"));
    QCOMPARE(cookie.value(), QByteArray("IBM"));
}

void TestCookieJar::destructionSaves()
{
    const QNetworkCookie cookie = makeCookie("rowCount", "11", inDays(365));
    {
        cookieJar jar;
        // Bypasses the page's road, so only the destructor can save it.
        QVERIFY(jar.insertCookie(cookie));
        QVERIFY(!TestSupport::storedJar().isValid());
    }
    QVERIFY(storeFileBytes().contains(TestSupport::JarKey));
    QCOMPARE(restored(), describeAll({cookie}));
}

// Cookies as a page at the address sets them, by script or by a header.
void TestCookieJar::onlyOwnCookiesStored_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("setCookie");
    QTest::addColumn<bool>("stored");

    QTest::newRow("table page") << PageUrl << QByteArray("symbol_1=IBM") << true;
    QTest::newRow("maker's site") << MakerSite << QByteArray("visitor=7") << true;
    QTest::newRow("maker's site over https")
        << "https://www.tallowick.example/Message10.php" << QByteArray("visitor=7; secure") << true;
    QTest::newRow("maker's site for its whole domain")
        << MakerSite << QByteArray("visitor=7; domain=tallowick.example") << true;
    QTest::newRow("tracker") << "http://tracker.example.net/pixel.gif" << QByteArray("id=99") << false;
    QTest::newRow("tracker for its whole domain")
        << "http://ads.tracker.example.net/" << QByteArray("id=99; domain=.tracker.example.net") << false;
    QTest::newRow("another of our hosts")
        << "http://query.tallowick.example/v1" << QByteArray("id=99") << false;
    QTest::newRow("look-alike host")
        << "http://awww.tallowick.example/" << QByteArray("id=99") << false;
    QTest::newRow("maker's host under another domain")
        << "http://www.tallowick.example.net/" << QByteArray("id=99") << false;
}

void TestCookieJar::onlyOwnCookiesStored()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, setCookie);
    QFETCH(bool, stored);

    const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(setCookie);
    {
        OpenJar jar;
        QVERIFY(jar.setCookiesFromUrl(cookies, QUrl(address)));
        // Kept for the session either way.
        QCOMPARE(jar.cookiesForUrl(QUrl(address)).size(), 1);
    }
    QCOMPARE(storedNames(), stored ? QStringList({QString::fromLatin1(cookies.first().name())})
                                   : QStringList());
}

void TestCookieJar::foreignCookiesDroppedAtNextSave()
{
    QNetworkCookie own = makeCookie("symbol_1", "IBM", inDays(30));
    QNetworkCookie tracker = makeCookie("id", "99", inDays(30));
    tracker.setDomain(QStringLiteral(".tracker.example.net"));
    QNetworkCookie site = makeCookie("visitor", "7", inDays(30));
    site.setDomain(QStringLiteral("www.tallowick.example"));
    TestSupport::writeStoredJar(rawList({own, tracker, site}));

    OpenJar jar;
    QCOMPARE(describeAll(jar.allCookies()), describeAll({own, site}));
    // What a keystroke asks for, with the page's cookies unchanged.
    jar.saveCookies();
    QCOMPARE(storedNames(), QStringList({"symbol_1", "visitor"}));
}

void TestCookieJar::storeCapped_data()
{
    QTest::addColumn<int>("pageCookies");
    QTest::addColumn<int>("siteCookies");
    QTest::addColumn<int>("pageStored");
    QTest::addColumn<int>("siteStored");

    const int max = cookieJar::MaxStoredCookies;
    QTest::newRow("few") << 201 << 10 << 201 << 10;
    QTest::newRow("the site floods") << 201 << max << 201 << max - 201;
    QTest::newRow("the page alone too many") << max + 10 << 10 << max << 0;
}

// The site's cookies come first in the jar, so order alone would keep them.
void TestCookieJar::storeCapped()
{
    QFETCH(int, pageCookies);
    QFETCH(int, siteCookies);
    QFETCH(int, pageStored);
    QFETCH(int, siteStored);

    const auto counts = [](const QList<QNetworkCookie> &cookies) {
        int page = 0;
        for (const QNetworkCookie &cookie : cookies)
            page += cookie.domain().isEmpty() ? 1 : 0;
        return qMakePair(page, cookies.size() - page);
    };
    {
        cookieJar jar;
        for (int k = 0; k < siteCookies; ++k)
            jar.setCookiesFromUrl({QNetworkCookie("v" + QByteArray::number(k), "1")}, QUrl(MakerSite));
        for (int k = 0; k < pageCookies; ++k)
            jar.setCookiesFromUrl({QNetworkCookie("symbol_" + QByteArray::number(k), "IBM")},
                                  QUrl(QLatin1String(PageUrl)));
    }
    QList<QNetworkCookie> stored;
    for (const QVariant &raw : TestSupport::storedJar().toList())
        stored += QNetworkCookie::parseCookies(raw.toByteArray());
    QCOMPARE(counts(stored), qMakePair(pageStored, siteStored));
}

QTEST_MAIN(TestCookieJar)
#include "tst_cookiejar.moc"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QIcon>
#include <QImage>
#include <QTest>

class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconPathsOpenTheSameImage();
    void missingTableIconOpensNothing();
    void images_data();
    void images();
    void makerSiteOnlyOverHttps();
};

void TestResources::iconPathsOpenTheSameImage()
{
    const QImage rooted(QStringLiteral(":/icons/resources/background_icon.png"));
    const QImage unrooted(QStringLiteral(":icons/resources/background_icon.png"));
    QCOMPARE(rooted.size(), QSize(32, 32));
    QCOMPARE(unrooted, rooted);
}

void TestResources::missingTableIconOpensNothing()
{
    QVERIFY(!QFile::exists(QStringLiteral(":/html/new/background_icon.png")));
    const QIcon icon(QStringLiteral(":/html/new/background_icon.png"));
    QVERIFY(icon.pixmap(32, 32).isNull());
}

void TestResources::images_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("pngColourType");

    QTest::newRow("backdrop") << ":/full_version/html/full_version/images/background.png"
                              << QSize(375, 536) << false << 2;
    QTest::newRow("icon") << ":/icons/resources/background_icon.png" << QSize(32, 32) << true << 6;
    QTest::newRow("backdrop 2x") << ":/full_version/html/full_version/images/background@2x.png"
                                 << QSize(750, 1072) << false << 2;
    QTest::newRow("icon 2x") << ":/icons/resources/background_icon@2x.png"
                             << QSize(64, 64) << true << 6;
}

void TestResources::images()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QFETCH(int, pngColourType);

    const QImage image(path);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.hasAlphaChannel(), alpha);

    // IHDR: 8 bits per sample, colour type 2 (RGB) or 6 (RGBA).
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(26);
    QCOMPARE(int(header.at(24)), 8);
    QCOMPARE(int(header.at(25)), pngColourType);
    if (alpha) // transparent ground around the panel
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

// The message frames load nothing but https: every address of the maker's
// site in the bundle must be https, those built by the pages' scripts too.
void TestResources::makerSiteOnlyOverHttps()
{
    const QRegularExpression plain(QStringLiteral("http://(www\\.)?tallowick\\.example"),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList plainAddresses;
    QStringList secureAddresses;
    QDirIterator entries(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (path.startsWith(QLatin1String(":/qt-project.org/")))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        if (text.contains(plain))
            plainAddresses << path;
        if (text.contains(QLatin1String("https://www.tallowick.example")))
            secureAddresses << path;
    }
    QCOMPARE(plainAddresses, QStringList());
    // The scan did read the places that name the site.
    for (const char *path : {":/full_version/html/full_version/js/functions.js",
                             ":/full_version/html/full_version/calc_table.html",
                             ":/full_version/html/full_version/menu.html",
                             ":/help/html/help/general_help.html"})
        QVERIFY2(secureAddresses.contains(QLatin1String(path)), path);
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"

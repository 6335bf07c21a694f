#include <QFile>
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

QTEST_MAIN(TestResources)
#include "tst_resources.moc"

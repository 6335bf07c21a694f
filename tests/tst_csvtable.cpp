#include "core/csvtable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

class TestCsvTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesRows_data();
    void writesRows();
    void numbers_data();
    void numbers();
    void savesWhole();
    void failedWriteKeepsOldFile();
};

void TestCsvTable::writesRows_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("tabs");

    QTest::newRow("plain") << QList<QStringList>{{"IBM", "151.250"}}
                           << QByteArray("symbol,value\r\nIBM,151.250\r\n")
                           << QString("symbol\tvalue\nIBM\t151.250\n");
    QTest::newRow("comma and quote") << QList<QStringList>{{"BRK.B", "say \"hi\", then"}}
                                     << QByteArray("symbol,value\r\nBRK.B,\"say \"\"hi\"\", then\"\r\n")
                                     << QString("symbol\tvalue\nBRK.B\tsay \"hi\", then\n");
    QTest::newRow("line break") << QList<QStringList>{{"X", "a\nb"}}
                                << QByteArray("symbol,value\r\nX,\"a\nb\"\r\n")
                                << QString("symbol\tvalue\nX\ta b\n");
    QTest::newRow("tab inside a field") << QList<QStringList>{{"X", "a\tb"}}
                                        << QByteArray("symbol,value\r\nX,a\tb\r\n")
                                        << QString("symbol\tvalue\nX\ta b\n");
    QTest::newRow("empty field") << QList<QStringList>{{"IBM", ""}}
                                 << QByteArray("symbol,value\r\nIBM,\r\n")
                                 << QString("symbol\tvalue\nIBM\t\n");
    QTest::newRow("blank rows left out")
        << QList<QStringList>{{"", "12.000"}, {"  ", ""}, {}, {"AAPL", "1.000"}}
        << QByteArray("symbol,value\r\nAAPL,1.000\r\n") << QString("symbol\tvalue\nAAPL\t1.000\n");
    QTest::newRow("INVALID kept as the page shows it")
        << QList<QStringList>{{"XYZ", "INVALID"}} << QByteArray("symbol,value\r\nXYZ,INVALID\r\n")
        << QString("symbol\tvalue\nXYZ\tINVALID\n");
    QTest::newRow("UTF-8") << QList<QStringList>{{"NESN", "Zürich"}}
                           << QByteArray("symbol,value\r\nNESN,Z\xc3\xbcrich\r\n")
                           << QString::fromUtf8("symbol\tvalue\nNESN\tZürich\n");
}

void TestCsvTable::writesRows()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QByteArray, csv);
    QFETCH(QString, tabs);
    CsvTable table({"symbol", "value"});
    for (const QStringList &row : rows)
        table.addRow(row);
    QCOMPARE(table.toCsv(), csv);
    QCOMPARE(table.toTabSeparated(), tabs);
}

void TestCsvTable::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("three decimals") << 151.25 << 3 << "151.250";
    QTest::newRow("rounded") << 2.0 / 3 << 3 << "0.667";
    QTest::newRow("two decimals") << 600108.9 << 2 << "600108.90";
    QTest::newRow("negative") << -0.5 << 1 << "-0.5";
    QTest::newRow("none") << qQNaN() << 3 << "";
    QTest::newRow("infinite") << qInf() << 3 << "";
}

void TestCsvTable::numbers()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(CsvTable::number(value, decimals), text);
}

void TestCsvTable::savesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("levels.csv");
    CsvTable table({"symbol"});
    table.addRow({"IBM"});
    QString error;
    QVERIFY(table.save(path, &error));
    QCOMPARE(contentOf(path), table.toCsv());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"levels.csv"});

    // HTML for the clipboard: escaped cells, a header row.
    CsvTable html({"a<b"});
    html.addRow({"x&y"});
    QCOMPARE(html.toHtml(), QString("<table><tr><th>a&lt;b</th></tr><tr><td>x&amp;y</td></tr></table>"));
}

// A disk that fills up half-way is played by a file size limit: the write
// fails with EFBIG after the first kilobyte.
void TestCsvTable::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("levels.csv");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("symbol\r\nOLD\r\n");
    }
    CsvTable table({"symbol"});
    for (int i = 0; i < 2000; ++i)
        table.addRow({QStringLiteral("SYM%1").arg(i)});

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved = table.save(path, &error);
    setrlimit(RLIMIT_FSIZE, &before);

    QVERIFY(!saved);
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(contentOf(path), QByteArray("symbol\r\nOLD\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"levels.csv"});

    QVERIFY(!table.save(dir.filePath("missing/levels.csv"), &error));
}

QTEST_GUILESS_MAIN(TestCsvTable)
#include "tst_csvtable.moc"

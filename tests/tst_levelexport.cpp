#include "common/levelexport.h"
#include "core/config.h"
#include "testsupport.h"

#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QDate Day(2026, 12, 11);

CsvTable ibmRows()
{
    CsvTable rows({QStringLiteral("symbol"), QStringLiteral("name")});
    rows.addRow({QStringLiteral("IBM"), QStringLiteral("First Resistance, R1")});
    return rows;
}

// What a painted sheet was asked for: the parts, and the painter's scale.
struct Painted
{
    QList<QRect> parts;
    QList<qreal> scales;
};

LevelSheet recordingSheet(const QSize &size, const QList<int> &breaks, Painted *painted)
{
    LevelSheet sheet;
    sheet.title = QStringLiteral("IBM");
    sheet.size = size;
    sheet.breaks = breaks;
    sheet.paint = [painted](QPainter *painter, const QRect &part) {
        painted->parts.append(part);
        painted->scales.append(painter->transform().m11());
    };
    return sheet;
}

}

// The plumbing every window's export shares: where the file dialog starts,
// a write that fails, the clipboard's two forms, and the printed pages.
class TestLevelExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void proposedPath_data();
    void proposedPath();
    void failedWriteSaysSo();
    void copy();
    void pages_data();
    void pages();
    void refusedPrinter();

private:
    // The user's documents folder, the home folder, or one of the test's.
    QString folder(const QString &name) const;

    QTemporaryDir scratch;
    QWidget window;
};

QString TestLevelExport::folder(const QString &name) const
{
    if (name == QLatin1String("documents"))
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (name == QLatin1String("home"))
        return QDir::homePath();
    return scratch.filePath(name);
}

void TestLevelExport::cleanup()
{
    TestSupport::clearStore();
    // Only ever made empty here: rmdir leaves a folder with files alone.
    QDir().rmdir(folder(QStringLiteral("documents")));
}

// "saved": the folder the last export went to, which "removed" is no more.
void TestLevelExport::proposedPath_data()
{
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("proposed");

    QTest::newRow("first export") << true << "" << "documents";
    QTest::newRow("first export, no documents folder") << false << "" << "home";
    QTest::newRow("after an export") << true << "exports" << "exports";
    QTest::newRow("that folder removed since") << true << "removed" << "documents";
}

void TestLevelExport::proposedPath()
{
    QFETCH(bool, documents);
    QFETCH(QString, saved);
    QFETCH(QString, proposed);

    if (documents)
        QVERIFY(QDir().mkpath(folder(QStringLiteral("documents"))));
    if (!saved.isEmpty()) {
        QVERIFY(QDir().mkpath(folder(saved)));
        LevelExport levels(&window, [] { return std::nullopt; });
        QVERIFY(levels.save(ibmRows(), QDir(folder(saved)).filePath(QStringLiteral("mine.csv"))));
        if (saved == QLatin1String("removed"))
            QVERIFY(QDir(folder(saved)).removeRecursively());
    }
    QCOMPARE(LevelExport::proposedPath(Day),
             QDir(folder(proposed)).filePath(QStringLiteral("levels-2026-12-11.csv")));
}

// A file that cannot be written where it was asked for (a folder of that
// name is there): a message box says why, naming it, and the next export
// still starts where the last one went.
void TestLevelExport::failedWriteSaysSo()
{
    const QDir good(folder(QStringLiteral("good")));
    const QDir bad(folder(QStringLiteral("bad")));
    QVERIFY(good.mkpath(QStringLiteral(".")) && bad.mkpath(QStringLiteral("levels.csv")));
    LevelExport levels(&window, [] { return std::nullopt; });
    QVERIFY(levels.save(ibmRows(), good.filePath(QStringLiteral("levels.csv"))));

    QString said;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            said = box->text();
            box->accept();
            closer.stop();
        }
    });
    closer.start(50);
    const QString path = bad.filePath(QStringLiteral("levels.csv"));
    QVERIFY(!levels.save(ibmRows(), path));
    QVERIFY2(said.startsWith(QStringLiteral("The levels could not be written to ") + path), qPrintable(said));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(LevelExport::proposedPath(Day), good.filePath(QStringLiteral("levels-2026-12-11.csv")));
}

// Spreadsheets take the text, word processors the HTML; text selected in
// the window goes before the levels.
void TestLevelExport::copy()
{
    bool selected = false;
    LevelExport levels(&window, [] {
        LevelSheet sheet;
        sheet.rows = ibmRows();
        return std::optional<LevelSheet>(sheet);
    }, [&selected] { return selected; });

    levels.copyLevels();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), ibmRows().toTabSeparated());
    QCOMPARE(data->html(), ibmRows().toHtml());

    QApplication::clipboard()->setText(QStringLiteral("selected text"));
    selected = true;
    levels.copyLevels();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("selected text"));
}

// A4 in PDF: what each page holds of a picture of the given size, with
// lines ending every "line" pixels (none at 0).
void TestLevelExport::pages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("shrunk");

    QTest::newRow("one page") << QSize(300, 400) << 30 << 1 << false;
    QTest::newRow("long, cut between lines") << QSize(300, 3000) << 70 << 3 << false;
    QTest::newRow("long, no lines") << QSize(300, 3000) << 0 << 3 << false;
    QTest::newRow("wider than the paper: shrunk to its width") << QSize(1600, 3000) << 70 << 2 << true;
}

void TestLevelExport::pages()
{
    QFETCH(QSize, size);
    QFETCH(int, line);
    QFETCH(int, pages);
    QFETCH(bool, shrunk);

    QList<int> breaks;
    for (int at = line; line > 0 && at < size.height(); at += line)
        breaks.append(at);
    Painted painted;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(scratch.filePath(QStringLiteral("pages.pdf")));
    QVERIFY(LevelExport::print(&printer, recordingSheet(size, breaks, &painted)));

    QCOMPARE(painted.parts.size(), pages);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal natural = printer.logicalDpiX() / 96.0;
    int top = 0;
    for (int i = 0; i < painted.parts.size(); ++i) {
        const QRect part = painted.parts.at(i);
        const qreal scale = painted.scales.at(i);
        QCOMPARE(part.top(), top);
        QCOMPARE(part.width(), size.width());
        QVERIFY(part.height() * scale < page.height());
        if (i + 1 < painted.parts.size() && line > 0)
            QCOMPARE((part.bottom() + 1) % line, 0);
        QVERIFY(size.width() * scale <= page.width() + 1);
        QCOMPARE(qFuzzyCompare(scale, natural), !shrunk);
        top = part.bottom() + 1;
    }
    QCOMPARE(top, size.height());
    QVERIFY(QFileInfo(printer.outputFileName()).size() > 0);
}

void TestLevelExport::refusedPrinter()
{
    Painted painted;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch.filePath(QStringLiteral("no/such/folder/levels.pdf")));
    QVERIFY(!LevelExport::print(&printer, recordingSheet(QSize(300, 400), {}, &painted)));
    QVERIFY(painted.parts.isEmpty());
}

QTEST_MAIN(TestLevelExport)
#include "tst_levelexport.moc"

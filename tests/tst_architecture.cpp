#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

// The program's folders by floor: a folder may include its own floor's and
// those below, never one above; the roof alone knows every window.
namespace {

const QHash<QString, int> Floors = {
    {QStringLiteral("core"), 0},
    {QStringLiteral("quotes"), 1},
    {QStringLiteral("common"), 1},
    {QStringLiteral("webquotes"), 2},
    {QStringLiteral("about"), 3},
    {QStringLiteral("alerts"), 3},
    {QStringLiteral("board"), 3},
    {QStringLiteral("chart"), 3},
    {QStringLiteral("help"), 3},
    {QStringLiteral("quotesource"), 3},
    {QStringLiteral("table"), 3},
    {QStringLiteral("app"), 4},
};

// Folders beside the program's that are not part of it.
const QStringList Outside = {QStringLiteral("tests"), QStringLiteral("bench"),
                             QStringLiteral("resources"), QStringLiteral("dist"),
                             QStringLiteral("docs"), QStringLiteral("scripts")};

struct Include
{
    QString file;
    QString target;
};

// The quoted includes of every source in folder, as written.
QList<Include> includesOf(const QString &folder)
{
    static const QRegularExpression quoted(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                           QRegularExpression::MultilineOption);
    QList<Include> found;
    QDirIterator it(QStringLiteral(SOURCE_DIR "/") + folder,
                    {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.h.in")},
                    QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = quoted.globalMatch(text);
        while (matches.hasNext())
            found.append({folder + QLatin1Char('/') + it.fileName(), matches.next().captured(1)});
    }
    return found;
}

// The folder an include names; generated files (forms, moc) name none.
QString folderOf(const QString &include)
{
    return include.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
}

bool isGenerated(const QString &include)
{
    return include.startsWith(QLatin1String("ui_")) || include.endsWith(QLatin1String(".moc"));
}

}

class TestArchitecture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFolderHasAFloor();
    void includesStayOnTheirFloorOrBelow_data();
    void includesStayOnTheirFloorOrBelow();
    void noTwoFoldersIncludeEachOther();
};

void TestArchitecture::everyFolderHasAFloor()
{
    const QStringList folders = QDir(QStringLiteral(SOURCE_DIR)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        const bool holdsSources = !QDir(QStringLiteral(SOURCE_DIR "/") + folder)
                                       .entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)
                                       .isEmpty();
        if (holdsSources && !Outside.contains(folder))
            QVERIFY2(Floors.contains(folder), qPrintable(folder + QLatin1String(" has no floor")));
    }
}

void TestArchitecture::includesStayOnTheirFloorOrBelow_data()
{
    QTest::addColumn<QString>("folder");
    for (auto it = Floors.cbegin(); it != Floors.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void TestArchitecture::includesStayOnTheirFloorOrBelow()
{
    QFETCH(QString, folder);
    for (const Include &include : includesOf(folder)) {
        if (isGenerated(include.target))
            continue;
        const QString where = include.file + QLatin1String(" includes \"") + include.target + QLatin1Char('"');
        const QString target = folderOf(include.target);
        QVERIFY2(include.target.contains(QLatin1Char('/')) && Floors.contains(target),
                 qPrintable(where + QLatin1String(", which names no folder of the program")));
        QVERIFY2(Floors.value(target) <= Floors.value(folder),
                 qPrintable(where + QLatin1String(", a floor above")));
    }
}

void TestArchitecture::noTwoFoldersIncludeEachOther()
{
    QHash<QString, QHash<QString, QString>> uses; // folder -> target folder -> one include
    for (const QString &folder : Floors.keys()) {
        for (const Include &include : includesOf(folder)) {
            const QString target = folderOf(include.target);
            if (target != folder && Floors.contains(target))
                uses[folder].insert(target, include.file + QLatin1String(" includes \"") + include.target + QLatin1Char('"'));
        }
    }
    for (auto from = uses.cbegin(); from != uses.cend(); ++from) {
        for (auto to = from.value().cbegin(); to != from.value().cend(); ++to) {
            const QString back = uses.value(to.key()).value(from.key());
            QVERIFY2(back.isEmpty(), qPrintable(to.value() + QLatin1String(" while ") + back));
        }
    }
}

QTEST_GUILESS_MAIN(TestArchitecture)
#include "tst_architecture.moc"

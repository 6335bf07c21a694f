#include "app/autostartentry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// GIO's own reading of a desktop entry, as GNOME's session starts the
// autostart entries: it unescapes and unquotes Exec and runs what it names.
const char LaunchWithGio[] = R"(
import sys
from gi.repository import Gio
entry = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
sys.exit(0 if entry and entry.launch([], None) else 1)
)";

}

// The autostart entry starts this program, wherever it lies, with the
// hidden option: the desktop's launcher, given the entry written, runs a
// stand-in placed at that path with exactly those arguments.
class TestAutostartEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsTheProgram_data();
    void startsTheProgram();
};

void TestAutostartEntry::startsTheProgram_data()
{
    QTest::addColumn<QString>("folder");
    // GIO looks for the program before it undoes the doubled percent sign
    // that the XDG desktop entry rules ask for: such a path is only validated.
    QTest::addColumn<bool>("launched");

    QTest::newRow("plain") << "bin" << true;
    QTest::newRow("blank") << "My Programs" << true;
    QTest::newRow("quotes, dollar, backtick") << "it's \"$HOME\" `x`" << true;
    QTest::newRow("backslash") << "back\\slash" << true;
    QTest::newRow("percent") << "100% sure" << false;
}

void TestAutostartEntry::startsTheProgram()
{
    QFETCH(QString, folder);
    QFETCH(bool, launched);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QVERIFY(QDir(scratch.path()).mkpath(folder));
    const QString program = scratch.filePath(folder + QStringLiteral("/tallowick-calculator"));
    const QString arguments = scratch.filePath(QStringLiteral("arguments"));
    // Prints its own path and its arguments, a line each.
    QFile standIn(program);
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" >'" + arguments.toUtf8() + "'\n");
    standIn.close();
    QVERIFY(standIn.setPermissions(standIn.permissions() | QFile::ExeOwner));
    qputenv("TALLOWICK_LAUNCHER", program.toUtf8());

    QVERIFY(AutostartEntry::set(true));
    QVERIFY(AutostartEntry::exists());
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {AutostartEntry::fileName()});
    QVERIFY(validate.waitForFinished(10000));
    QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());

    if (launched) {
        QProcess launch;
        launch.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QLatin1String(LaunchWithGio), AutostartEntry::fileName()});
        QVERIFY(launch.waitForFinished(10000));
        QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
        QFile ran(arguments);
        QTRY_VERIFY(ran.exists() && ran.size() > 0);
        QVERIFY(ran.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(ran.readAll()), program + QStringLiteral("\n--hidden\n"));
    }

    QVERIFY(AutostartEntry::set(false));
    QVERIFY(!AutostartEntry::exists());
}

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "tst_autostartentry.moc"

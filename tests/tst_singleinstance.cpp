#include "app/singleinstance.h"
#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void secondClaimNotifiesFirst();
    void staleLockIsTakenOver();
    void usersHaveTheirOwnCopies();
    void requestBringsBackWindowsHiddenByTray();

private:
    // Points the runtime location, where lock and socket live, at dir.
    void useRuntimeDir(const QTemporaryDir &dir);

    QTemporaryDir runtime;
};

void TestSingleInstance::useRuntimeDir(const QTemporaryDir &dir)
{
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

void TestSingleInstance::init()
{
    QVERIFY(runtime.isValid());
    useRuntimeDir(runtime);
}

void TestSingleInstance::secondClaimNotifiesFirst()
{
    SingleInstance first;
    QVERIFY(first.claim());
    QSignalSpy requests(&first, &SingleInstance::activationRequested);

    SingleInstance second;
    QVERIFY(!second.claim());
    QVERIFY(second.notifyRunningCopy());
    QVERIFY(requests.wait(2000));
    QCOMPARE(requests.count(), 1);
}

void TestSingleInstance::staleLockIsTakenOver()
{
    // A lock left by a copy that has died: the owner's PID no longer runs.
    QProcess gone;
    gone.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    QVERIFY(gone.waitForFinished());
    const QByteArray deadPid = gone.readAllStandardOutput().trimmed();
    QVERIFY(!deadPid.isEmpty());
    QFile lockFile(runtime.filePath(QStringLiteral("tallowick-calculator.lock")));
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    lockFile.write(deadPid + "\ntst_singleinstance\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lockFile.close();

    SingleInstance instance;
    QVERIFY(instance.claim());
}

void TestSingleInstance::usersHaveTheirOwnCopies()
{
    SingleInstance first;
    QVERIFY(first.claim());

    QTemporaryDir otherUser;
    useRuntimeDir(otherUser);
    SingleInstance other;
    QVERIFY(other.claim());
    QSignalSpy otherRequests(&other, &SingleInstance::activationRequested);

    // A second launch by the other user reaches the other user's copy only.
    QSignalSpy firstRequests(&first, &SingleInstance::activationRequested);
    SingleInstance again;
    QVERIFY(!again.claim());
    QVERIFY(again.notifyRunningCopy());
    QVERIFY(otherRequests.wait(2000));
    QCOMPARE(firstRequests.count(), 0);
}

void TestSingleInstance::requestBringsBackWindowsHiddenByTray()
{
    WebConfig::apply();
    TallowickCalculator window;
    window.setVisible(true);
    auto table = TestSupport::topLevel<CalcTable>();
    QVERIFY(table);
    QVERIFY(TestSupport::showWhole(table));

    QVERIFY(QMetaObject::invokeMethod(&window, "trayActivated",
                                      Q_ARG(QSystemTrayIcon::ActivationReason, QSystemTrayIcon::Trigger)));
    QVERIFY(!window.isVisible());
    QVERIFY(!table->isVisible());

    window.showFromAnotherLaunch();
    QVERIFY(window.isVisible());
    QVERIFY(table->isVisible());

    // Already showing: it stays so, and the table is not touched.
    table->setVisible(false);
    window.showFromAnotherLaunch();
    QVERIFY(window.isVisible());
    QVERIFY(!table->isVisible());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

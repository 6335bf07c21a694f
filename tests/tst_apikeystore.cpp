#include "core/config.h"
#include "quotes/apikeystore.h"
#include "quotes/quoteservice.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <csignal>

namespace {

bool fileHolds(const QString &fileName, const QByteArray &text)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
}

bool privateToUser(const QString &fileName)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions mode = QFileInfo(fileName).permissions();
    return (mode & others) == 0 && (mode & QFile::ReadOwner) && (mode & QFile::WriteOwner);
}

}

// Where the API key goes: into a real Secret Service (gnome-keyring in a
// D-Bus session of the test's own) and never the settings file; without one,
// into the settings file, which only the user may then read.
class TestApiKeyStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutKeyring();
    void withKeyring();
    void silentKeyring();

private:
    PrivateKeyring keyring;
};

void TestApiKeyStore::withoutKeyring()
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const ApiKeyStore store;
    QCOMPARE(store.write(QStringLiteral("first-secret")), ApiKeyStore::SettingsFile);
    const QString file = TestSupport::storeFileName();
    QVERIFY(fileHolds(file, "first-secret"));
    QVERIFY(privateToUser(file));
    bool keyringRuns = true;
    QCOMPARE(store.read(&keyringRuns), QStringLiteral("first-secret"));
    QVERIFY(!keyringRuns);

    // The table's cookie jar rewrites the same file all the time.
    TestSupport::writeStoredJar(QVariantList{QByteArray("rowCount=10")});
    QVERIFY(privateToUser(file));
}

void TestApiKeyStore::withKeyring()
{
    QVERIFY(keyring.start());
    const ApiKeyStore store;
    QCOMPARE(store.write(QStringLiteral("second-secret")), ApiKeyStore::Keyring);
    bool keyringRuns = false;
    QCOMPARE(store.read(&keyringRuns), QStringLiteral("second-secret"));
    QVERIFY(keyringRuns);
    const QString file = TestSupport::storeFileName();
    QVERIFY(!fileHolds(file, "second-secret"));
    // The key once kept there for want of a keyring is gone too.
    QVERIFY(!fileHolds(file, "first-secret"));
}

// A keyring that does not answer, as one waiting for its user to unlock it:
// the quote source starts without asking it, a request waits for it no
// longer than the time limit, and once it answers, the next request has
// the key.
void TestApiKeyStore::silentKeyring()
{
    Config::set(Config::QuoteProvider, QStringLiteral("tiingo"));
    qputenv("TALLOWICK_QUOTES_URL", "http://127.0.0.1:" + QByteArray::number(TestSupport::closedPort()));
    QVERIFY(::kill(pid_t(keyring.keyringPid()), SIGSTOP) == 0);
    QuoteService service;
    QElapsedTimer elapsed;
    elapsed.start();
    service.load();
    QVERIFY2(elapsed.elapsed() < ApiKeyStore::TimeLimitMs, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(service.answer(QuoteQuery(QStringLiteral("IBM"))).failure, QuoteFailure::KeyringSilent);

    QVERIFY(::kill(pid_t(keyring.keyringPid()), SIGCONT) == 0);
    // Past the key, as far as the provider's address.
    QCOMPARE(service.answer(QuoteQuery(QStringLiteral("IBM"))).failure, QuoteFailure::NoNetwork);
}

QTEST_MAIN(TestApiKeyStore)
#include "tst_apikeystore.moc"

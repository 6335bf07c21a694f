#include "alerts/alertchannelsdialog.h"
#include "alerts/alertdispatcher.h"
#include "alerts/channelstore.h"
#include "hookstandin.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// The Alert Channels dialog with a real keyring: channels added there keep
// their secrets in the keyring and nowhere in the settings file or the log;
// a secret is never shown again; "Send Test Alert" shows the server's
// answer; an address that is not allowed is refused on OK.
namespace {

const QString HookToken = QStringLiteral("tok-hook-91c2e7");
const QString MailPassword = QStringLiteral("pw-mail-5d03aa");

QStringList logged;
QtMessageHandler previous = nullptr;

void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logged << message;
    if (previous)
        previous(type, context, message);
}

QByteArray fileText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

class TestAlertChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void secretsInKeyring();
    void testAlertShowsAnswer_data();
    void testAlertShowsAnswer();
    void addressRefused();
    void cleanupTestCase();

private:
    // The dialog's widget of that name in its form.
    template<typename T>
    T *field(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    void add(AlertChannel::Kind kind);

    PrivateKeyring keyring;
    HookStandIn server;
    std::unique_ptr<AlertDispatcher> dispatcher;
    std::unique_ptr<AlertChannelsDialog> dialog;
};

void TestAlertChannels::initTestCase()
{
    previous = qInstallMessageHandler(keep);
    QVERIFY(keyring.start());
    QVERIFY(server.listen());
    dispatcher = std::make_unique<AlertDispatcher>(ChannelStore::secret);
    dialog = std::make_unique<AlertChannelsDialog>(dispatcher.get());
}

void TestAlertChannels::add(AlertChannel::Kind kind)
{
    field<QComboBox>("kindBox")->setCurrentIndex(field<QComboBox>("kindBox")->findData(int(kind)));
    QTest::mouseClick(field<QPushButton>("addButton"), Qt::LeftButton);
}

void TestAlertChannels::secretsInKeyring()
{
    dialog->show();
    add(AlertChannel::JsonHook);
    QTest::keyClicks(field<QLineEdit>("urlEdit"), QStringLiteral("http://127.0.0.1:%1/hook/").arg(server.port()) + HookToken);
    add(AlertChannel::Email);
    QTest::keyClicks(field<QLineEdit>("nameEdit"), QStringLiteral(" to me"));
    QTest::keyClicks(field<QLineEdit>("hostEdit"), QStringLiteral("smtp.example.com"));
    QTest::keyClicks(field<QLineEdit>("userEdit"), QStringLiteral("trader"));
    QTest::keyClicks(field<QLineEdit>("passwordEdit"), MailPassword);
    QTest::keyClicks(field<QLineEdit>("fromEdit"), QStringLiteral("alerts@example.com"));
    QTest::keyClicks(field<QLineEdit>("toEdit"), QStringLiteral("me@example.com"));
    dialog->accept();
    QVERIFY(!dialog->isVisible());

    const AlertChannels stored = ChannelStore().load();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(1).name, QStringLiteral("E-mail to me"));
    QCOMPARE(stored.at(1).host, QStringLiteral("smtp.example.com"));
    QVERIFY(ChannelStore::secret(stored.at(0).id).endsWith(HookToken));
    QCOMPARE(ChannelStore::secret(stored.at(1).id), MailPassword);
    const QByteArray settings = fileText(TestSupport::storeFileName());
    QVERIFY(settings.contains("smtp.example.com"));
    for (const QString &secret : {HookToken, MailPassword}) {
        QVERIFY2(!settings.contains(secret.toUtf8()), settings);
        QVERIFY(!logged.join(QLatin1Char('\n')).contains(secret));
    }

    // Opened again: the secrets stay in the keyring, not in the fields.
    dialog->show();
    QCOMPARE(field<QListWidget>("channelList")->count(), 2);
    QVERIFY(field<QLineEdit>("urlEdit")->text().isEmpty());
    field<QListWidget>("channelList")->setCurrentRow(1);
    QVERIFY(field<QLineEdit>("passwordEdit")->text().isEmpty());
    field<QListWidget>("channelList")->setCurrentRow(0);
}

// With the secret from the keyring, as a channel set up earlier is tested.
void TestAlertChannels::testAlertShowsAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::newRow("delivered") << 200 << "Delivered: 200 OK\n{\"ok\":true}";
    QTest::newRow("refused") << 401 << "Not delivered: 401 Unauthorized\n{\"ok\":false}";
}

void TestAlertChannels::testAlertShowsAnswer()
{
    QFETCH(int, status);
    QFETCH(QString, answer);
    server.plan({status});
    const int before = server.received().size();
    QTest::mouseClick(field<QPushButton>("testButton"), Qt::LeftButton);
    QTRY_COMPARE(field<QLabel>("answerLabel")->text(), answer);
    QCOMPARE(server.received().size(), before + 1);
    QVERIFY(server.received().last().target.endsWith(HookToken.toUtf8()));
    QVERIFY(server.received().last().body.contains("Test alert from Tallowick Calculator"));
    QVERIFY(server.received().last().body.contains("\"type\":\"test\""));
    QVERIFY(!logged.join(QLatin1Char('\n')).contains(HookToken));
}

void TestAlertChannels::addressRefused()
{
    add(AlertChannel::Discord);
    QTest::keyClicks(field<QLineEdit>("urlEdit"), QStringLiteral("http://discord.com/api/webhooks/1/x"));
    dialog->accept();
    QVERIFY(dialog->isVisible());
    QCOMPARE(field<QLabel>("answerLabel")->text(),
             QStringLiteral("Use an https address: http is only for a server on this computer."));
    QCOMPARE(ChannelStore().load().size(), 2);
    dialog->reject();
}

void TestAlertChannels::cleanupTestCase()
{
    dialog.reset();
    dispatcher.reset();
    qInstallMessageHandler(previous);
}

QTEST_MAIN(TestAlertChannels)
#include "tst_alertchannels.moc"

#include "alerts/alertrequest.h"
#include "alerts/alertsender.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Mail through a real SMTP server (python3-aiosmtpd's, on loopback): over
// STARTTLS and implicit TLS with the login after the encryption; refused,
// with nothing sent, where the server offers no TLS or shows a certificate
// for another host; a wrong password said as the server says it.
namespace {

const char Fixtures[] = FIXTURES_DIR;
const char Password[] = "mail-secret";

QString fixture(const char *name)
{
    return QLatin1String(Fixtures) + QLatin1Char('/') + QLatin1String(name);
}

AlertEvent alert()
{
    AlertEvent event;
    event.symbol = QStringLiteral("EUR/USD");
    event.text = QStringLiteral("EUR/USD crossed above First Resistance 1.085 — last 1.0862 at 14:05");
    return event;
}

}

class TestAlertMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void send_data();
    void send();
    void cleanup();

private:
    QProcess server;
    QTemporaryDir dir;
};

void TestAlertMail::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestAlertMail::send_data()
{
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("answer");
    // What the server saw, in order.
    QTest::addColumn<QStringList>("log");

    const QStringList delivered{"AUTH trader ok tls=True", "MAIL alerts@example.com tls=True",
                                "DATA me@example.com tls=True"};
    QTest::newRow("STARTTLS") << "starttls" << "loopback" << int(AlertChannel::StartTls) << Password
                              << int(SendResult::Delivered) << "250 2.0.0 Ok: queued as STANDIN" << delivered;
    QTest::newRow("implicit TLS") << "implicit" << "loopback" << int(AlertChannel::ImplicitTls) << Password
                                  << int(SendResult::Delivered) << "250 2.0.0 Ok: queued as STANDIN" << delivered;
    QTest::newRow("no TLS offered") << "none" << "loopback" << int(AlertChannel::StartTls) << Password
                                    << int(SendResult::Refused) << "The server offers no TLS" << QStringList();
    QTest::newRow("certificate of another host")
        << "starttls" << "makersite" << int(AlertChannel::StartTls) << Password << int(SendResult::Refused)
        << "The server's certificate is not valid for 127.0.0.1" << QStringList();
    QTest::newRow("wrong password") << "starttls" << "loopback" << int(AlertChannel::StartTls) << "guess"
                                    << int(SendResult::Refused) << "Login denied: 535"
                                    << QStringList{"AUTH trader denied tls=True"};
}

void TestAlertMail::send()
{
    QFETCH(QString, tls);
    QFETCH(QString, certificate);
    QFETCH(int, security);
    QFETCH(QString, password);
    QFETCH(int, outcome);
    QFETCH(QString, answer);
    QFETCH(QStringList, log);

    // Only the server's certificate is trusted, that of the other host too:
    // only its name is wrong.
    const QString trusted = dir.filePath(QStringLiteral("trusted.pem"));
    QFile::remove(trusted);
    QFile::copy(fixture(qPrintable(certificate + QLatin1String("-cert.pem"))), trusted);
    qputenv("SSL_CERT_FILE", trusted.toLocal8Bit());

    const QString logFile = dir.filePath(QStringLiteral("smtp-%1.log").arg(QTest::currentDataTag()).replace(' ', '-'));
    server.start(QStringLiteral(SOURCE_DIR "/smtpstandin.py"),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"), logFile,
                  QStringLiteral("--tls"), tls,
                  QStringLiteral("--cert"), fixture(qPrintable(certificate + QLatin1String("-cert.pem"))),
                  QStringLiteral("--key"), fixture(qPrintable(certificate + QLatin1String("-key.pem")))});
    while (!server.canReadLine())
        QVERIFY(server.waitForReadyRead(20000));
    const QList<QByteArray> ready = server.readLine().trimmed().split(' ');
    QCOMPARE(ready.value(0), QByteArray("ready"));
    const int port = ready.value(1).toInt();

    AlertChannel channel;
    channel.kind = AlertChannel::Email;
    channel.host = QStringLiteral("127.0.0.1");
    channel.port = port;
    channel.security = AlertChannel::Security(security);
    channel.user = QStringLiteral("trader");
    channel.from = QStringLiteral("alerts@example.com");
    channel.to = QStringLiteral("me@example.com");
    QVERIFY2(channel.problem(password).isEmpty(), qPrintable(channel.problem(password)));
    const SendResult result = AlertSender::send(AlertRequest::make(channel, password, {alert()}), password, {});
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY2(result.answer.startsWith(answer), qPrintable(result.answer));
    QVERIFY(!result.answer.contains(password));

    QFile file(logFile);
    QStringList seen;
    if (file.open(QIODevice::ReadOnly))
        seen = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList said;
    for (const QString &line : seen) {
        if (line.contains(QLatin1Char(' ')))
            said << line;
    }
    QCOMPARE(said, log);
    if (outcome == SendResult::Delivered) {
        const QByteArray message = QByteArray::fromBase64(seen.last().toLatin1());
        QVERIFY2(message.contains("Subject: Tallowick: EUR/USD\r\n"), message);
        QVERIFY(!message.contains(Password));
    }
}

void TestAlertMail::cleanup()
{
    server.terminate();
    server.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestAlertMail)
#include "tst_alertmail.moc"

#include "alerts/alertrequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Each kind of channel's message as its service documents it: ntfy's
// plain-text POST with title and priority headers, the Telegram Bot API's
// sendMessage, Discord's and Slack's incoming web hooks, the generic JSON
// and a mail; with symbols like EUR/USD and names with & or <.
namespace {

AlertEvent crossing(const QString &symbol, const QString &name, const QString &value, const QString &last)
{
    AlertEvent event;
    event.symbol = symbol;
    event.level = QStringLiteral("R1");
    event.name = name;
    event.value = value;
    event.direction = QStringLiteral("above");
    event.last = last;
    event.time = QDateTime(QDate(2026, 3, 13), QTime(14, 5), Qt::UTC);
    event.session = QDate(2026, 3, 13);
    event.market = QStringLiteral("US");
    event.text = QStringLiteral("%1 crossed above %2 %3 — last %4 at 14:05").arg(symbol, name, value, last);
    return event;
}

const AlertEvent Euro = crossing(QStringLiteral("EUR/USD"), QStringLiteral("First Resistance"),
                                 QStringLiteral("1.085"), QStringLiteral("1.0862"));
const AlertEvent Telco = crossing(QStringLiteral("AT&T"), QStringLiteral("Pivot <P>"),
                                  QStringLiteral("17.250"), QStringLiteral("17.31"));

AlertChannel channel(AlertChannel::Kind kind)
{
    AlertChannel made;
    made.kind = kind;
    made.name = AlertChannel::kindName(kind);
    made.chatId = QStringLiteral("-1001234");
    return made;
}

QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

}

class TestAlertRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hooks_data();
    void hooks();
    void genericFields();
    void mail();
    void addresses_data();
    void addresses();
};

void TestAlertRequest::hooks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QList<QByteArray>>("headers");
    // The body as the service takes it: exact text, or JSON compared as such.
    QTest::addColumn<QByteArray>("body");

    const QByteArray lines = "EUR/USD crossed above First Resistance 1.085 — last 1.0862 at 14:05\n"
                             "AT&T crossed above Pivot <P> 17.250 — last 17.31 at 14:05";
    QTest::newRow("ntfy") << int(AlertChannel::Ntfy) << "https://ntfy.sh/tallowick-desk"
                          << QByteArray("https://ntfy.sh/tallowick-desk")
                          << QList<QByteArray>{"Title: Tallowick: 2 alerts", "Priority: high", "Tags: bell",
                                               "Content-Type: text/plain; charset=utf-8"}
                          << lines;
    QTest::newRow("telegram") << int(AlertChannel::Telegram) << "123456:ABC-def_9"
                              << QByteArray("https://api.telegram.org/bot123456:ABC-def_9/sendMessage")
                              << QList<QByteArray>{"Content-Type: application/json"}
                              << QJsonDocument(QJsonObject{{"chat_id", "-1001234"},
                                                           {"text", "Tallowick: 2 alerts\n" + QString::fromUtf8(lines)},
                                                           {"disable_web_page_preview", true}})
                                     .toJson();
    QTest::newRow("discord") << int(AlertChannel::Discord) << "https://discord.com/api/webhooks/1/tok"
                             << QByteArray("https://discord.com/api/webhooks/1/tok")
                             << QList<QByteArray>{"Content-Type: application/json"}
                             << QJsonDocument(QJsonObject{{"content", "Tallowick: 2 alerts\n" + QString::fromUtf8(lines)},
                                                          {"allowed_mentions", QJsonObject{{"parse", QJsonArray()}}}})
                                    .toJson();
    QTest::newRow("slack") << int(AlertChannel::Slack) << "https://hooks.slack.com/services/T/B/x"
                           << QByteArray("https://hooks.slack.com/services/T/B/x")
                           << QList<QByteArray>{"Content-Type: application/json"}
                           << QJsonDocument(QJsonObject{{"text", QString::fromUtf8(
                                                                     "Tallowick: 2 alerts\n"
                                                                     "EUR/USD crossed above First Resistance 1.085 — last 1.0862 at 14:05\n"
                                                                     "AT&amp;T crossed above Pivot &lt;P&gt; 17.250 — last 17.31 at 14:05")}})
                                  .toJson();
}

void TestAlertRequest::hooks()
{
    QFETCH(int, kind);
    QFETCH(QString, secret);
    QFETCH(QByteArray, url);
    QFETCH(QList<QByteArray>, headers);
    QFETCH(QByteArray, body);
    const AlertChannel made = channel(AlertChannel::Kind(kind));
    QVERIFY2(made.problem(secret).isEmpty(), qPrintable(made.problem(secret)));
    const AlertRequest request = AlertRequest::make(made, secret, {Euro, Telco});
    QCOMPARE(request.url, url);
    for (const QByteArray &header : headers)
        QVERIFY2(request.headers.contains(header), header + " not in " + request.headers.join(", "));
    if (kind == AlertChannel::Ntfy)
        QCOMPARE(request.body, body);
    else
        QCOMPARE(object(request.body), object(body));
}

// One alert is one object of the documented fields; gathered alerts are
// an object with all of them.
void TestAlertRequest::genericFields()
{
    const AlertChannel made = channel(AlertChannel::JsonHook);
    const AlertRequest one = AlertRequest::make(made, QStringLiteral("https://example.com/hook"), {Telco});
    QVERIFY(one.headers.contains("Content-Type: application/json"));
    const QJsonObject fields{{"type", "crossing"}, {"text", Telco.text}, {"symbol", "AT&T"}, {"level", "R1"},
                             {"name", "Pivot <P>"}, {"value", 17.25}, {"direction", "above"}, {"last", 17.31},
                             {"time", "2026-03-13T14:05:00Z"}, {"session", "2026-03-13"}, {"market", "US"}};
    QCOMPARE(object(one.body), fields);

    const QJsonObject gathered = object(AlertRequest::make(made, QStringLiteral("https://example.com/hook"),
                                                           {Euro, Telco}).body);
    QCOMPARE(gathered.value("type").toString(), QStringLiteral("gathered"));
    QCOMPARE(gathered.value("alerts").toArray().size(), 2);
    QCOMPARE(gathered.value("alerts").toArray().at(0).toObject().value("symbol").toString(), QStringLiteral("EUR/USD"));
    QCOMPARE(gathered.value("alerts").toArray().at(1).toObject(), fields);
}

// Headers that no symbol can break out of, the text in base64, and no
// password anywhere in what goes to the server as the message.
void TestAlertRequest::mail()
{
    AlertChannel made = channel(AlertChannel::Email);
    made.host = QStringLiteral("smtp.example.com");
    made.port = 465;
    made.security = AlertChannel::ImplicitTls;
    made.user = QStringLiteral("trader");
    made.from = QStringLiteral("alerts@example.com");
    made.to = QStringLiteral("me@example.com");
    QVERIFY(made.problem(QStringLiteral("pw-secret")).isEmpty());
    AlertEvent evil = Euro;
    evil.symbol = QStringLiteral("EUR/USD\r\nBcc: spy@example.com");
    const AlertRequest request = AlertRequest::make(made, QStringLiteral("pw-secret"), {evil});
    QCOMPARE(request.url, QByteArray("smtps://smtp.example.com:465"));
    QCOMPARE(request.mailFrom, QByteArray("<alerts@example.com>"));
    QCOMPARE(request.mailTo, QByteArray("<me@example.com>"));
    QVERIFY(!request.body.contains("pw-secret"));
    const int split = request.body.indexOf("\r\n\r\n");
    const QByteArray head = request.body.left(split);
    QVERIFY2(head.contains("\r\nSubject: Tallowick: EUR/USD  Bcc: spy@example.com\r\n"), head);
    QVERIFY(!head.contains("\r\nBcc:"));
    QVERIFY(head.contains("Content-Type: text/plain; charset=UTF-8"));
    QCOMPARE(QByteArray::fromBase64(request.body.mid(split + 4)), evil.text.toUtf8());

    made.security = AlertChannel::StartTls;
    made.port = 587;
    QCOMPARE(AlertRequest::make(made, QString(), {Euro}).url, QByteArray("smtp://smtp.example.com:587"));
}

void TestAlertRequest::addresses_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("secret");
    // Where the Bot API is asked instead of Telegram's own.
    QTest::addColumn<QByteArray>("telegramApi");
    QTest::addColumn<bool>("accepted");
    const QByteArray own;

    QTest::newRow("https") << int(AlertChannel::Ntfy) << "https://ntfy.sh/topic" << own << true;
    QTest::newRow("http to this computer") << int(AlertChannel::JsonHook) << "http://127.0.0.1:8080/hook" << own << true;
    QTest::newRow("http to localhost") << int(AlertChannel::Slack) << "http://localhost/hook" << own << true;
    QTest::newRow("http elsewhere") << int(AlertChannel::Discord) << "http://discord.com/api/webhooks/1/x" << own << false;
    QTest::newRow("ftp") << int(AlertChannel::JsonHook) << "ftp://example.com/hook" << own << false;
    QTest::newRow("file") << int(AlertChannel::JsonHook) << "file:///etc/passwd" << own << false;
    QTest::newRow("no address") << int(AlertChannel::Ntfy) << "" << own << false;
    QTest::newRow("bot token") << int(AlertChannel::Telegram) << "123456:ABC-def" << own << true;
    QTest::newRow("token with a path") << int(AlertChannel::Telegram) << "123456:ABC/../x" << own << false;
    QTest::newRow("bot API on this computer") << int(AlertChannel::Telegram) << "123456:ABC-def"
                                              << QByteArray("http://127.0.0.1:8080") << true;
    QTest::newRow("bot API in the clear elsewhere") << int(AlertChannel::Telegram) << "123456:ABC-def"
                                                    << QByteArray("http://api.example.com") << false;
}

void TestAlertRequest::addresses()
{
    QFETCH(int, kind);
    QFETCH(QString, secret);
    QFETCH(QByteArray, telegramApi);
    QFETCH(bool, accepted);
    qputenv("TALLOWICK_TELEGRAM_URL", telegramApi);
    QCOMPARE(channel(AlertChannel::Kind(kind)).problem(secret).isEmpty(), accepted);
    qunsetenv("TALLOWICK_TELEGRAM_URL");
}

QTEST_GUILESS_MAIN(TestAlertRequest)
#include "tst_alertrequest.moc"

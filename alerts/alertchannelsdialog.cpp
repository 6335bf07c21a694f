#include "alerts/alertchannelsdialog.h"
#include "ui_alertchannelsdialog.h"

#include "alerts/alertdispatcher.h"
#include "alerts/channelstore.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

enum Page { HookPage, TelegramPage, MailPage };

// Mail submission's usual ports, in the order of the security box.
const int StartTlsPort = 587;
const int ImplicitTlsPort = 465;

// What a new channel's secret looks like.
QString secretExample(AlertChannel::Kind kind)
{
    switch (kind) {
    case AlertChannel::Ntfy:
        return QStringLiteral("https://ntfy.sh/your-topic");
    case AlertChannel::Telegram:
        return QStringLiteral("123456789:AAF…");
    case AlertChannel::Email:
        return QString();
    default:
        return QStringLiteral("https://…");
    }
}

// The labels of the name's form and of every page's as wide as the widest,
// so that their fields line up whichever page shows.
void lineUp(const QList<QLabel *> &labels)
{
    int widest = 0;
    for (const QLabel *label : labels)
        widest = qMax(widest, label->sizeHint().width());
    for (QLabel *label : labels)
        label->setMinimumWidth(widest);
}

Page pageOf(AlertChannel::Kind kind)
{
    switch (kind) {
    case AlertChannel::Telegram:
        return TelegramPage;
    case AlertChannel::Email:
        return MailPage;
    default:
        return HookPage;
    }
}

}

AlertChannelsDialog::AlertChannelsDialog(AlertDispatcher *dispatcher, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AlertChannelsDialog)
    , dispatcher(dispatcher)
{
    ui->setupUi(this);
    for (AlertChannel::Kind kind : AlertChannel::kinds())
        ui->kindBox->addItem(AlertChannel::kindName(kind), int(kind));
    connect(ui->addButton, &QPushButton::clicked, this, &AlertChannelsDialog::addChannel);
    connect(ui->removeButton, &QPushButton::clicked, this, &AlertChannelsDialog::removeChannel);
    connect(ui->testButton, &QPushButton::clicked, this, &AlertChannelsDialog::sendTest);
    connect(ui->channelList, &QListWidget::currentRowChanged, this, &AlertChannelsDialog::showChannel);
    connect(ui->channelList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = ui->channelList->row(item);
        if (row >= 0 && row < channels.size())
            channels[row].on = item->checkState() == Qt::Checked;
    });
    connect(dispatcher, &AlertDispatcher::tested, this, &AlertChannelsDialog::showAnswer);
    // The usual port goes with the security chosen, unless another was typed.
    connect(ui->securityBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const int usual[] = {StartTlsPort, ImplicitTlsPort};
        if (ui->portBox->value() == usual[1 - index])
            ui->portBox->setValue(usual[index]);
    });
    QList<QLabel *> labels = ui->editor->findChildren<QLabel *>(QRegularExpression(QStringLiteral("Label$")));
    labels.removeOne(ui->answerLabel);
    lineUp(labels);
}

AlertChannelsDialog::~AlertChannelsDialog() = default;

// What is stored, each time: a dialog cancelled last time shows nothing of it.
void AlertChannelsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    channels = ChannelStore().load();
    typed.clear();
    added.clear();
    shownRow = -1;
    const QSignalBlocker blocker(ui->channelList);
    ui->channelList->clear();
    for (const AlertChannel &channel : qAsConst(channels)) {
        auto *item = new QListWidgetItem(channel.name, ui->channelList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(channel.on ? Qt::Checked : Qt::Unchecked);
    }
    ui->channelList->setCurrentRow(channels.isEmpty() ? -1 : 0);
    showChannel(ui->channelList->currentRow());
}

void AlertChannelsDialog::addChannel()
{
    keepEdits();
    AlertChannel channel;
    channel.id = ChannelStore::newId();
    channel.kind = AlertChannel::Kind(ui->kindBox->currentData().toInt());
    channel.name = AlertChannel::kindName(channel.kind);
    channels << channel;
    added.insert(channel.id);
    auto *item = new QListWidgetItem(channel.name, ui->channelList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    ui->channelList->setCurrentRow(channels.size() - 1);
    ui->nameEdit->setFocus();
}

void AlertChannelsDialog::removeChannel()
{
    const int row = ui->channelList->currentRow();
    if (row < 0)
        return;
    shownRow = -1;
    typed.remove(channels.takeAt(row).id);
    delete ui->channelList->takeItem(row);
}

void AlertChannelsDialog::showChannel(int row)
{
    keepEdits();
    shownRow = row;
    ui->editor->setEnabled(row >= 0);
    ui->removeButton->setEnabled(row >= 0);
    ui->answerLabel->clear();
    if (row < 0)
        return;
    const AlertChannel &channel = channels.at(row);
    ui->pages->setCurrentIndex(pageOf(channel.kind));
    ui->nameEdit->setText(channel.name);
    ui->urlLabel->setText(QLatin1Char('&') + AlertChannel::secretLabel(channel.kind) + QLatin1Char(':'));
    ui->chatEdit->setText(channel.chatId);
    ui->hostEdit->setText(channel.host);
    ui->securityBox->setCurrentIndex(channel.security == AlertChannel::ImplicitTls ? 1 : 0);
    ui->portBox->setValue(channel.port);
    ui->userEdit->setText(channel.user);
    ui->fromEdit->setText(channel.from);
    ui->toEdit->setText(channel.to);
    QLineEdit *secret = secretEdit();
    secret->setText(typed.value(channel.id));
    secret->setPlaceholderText(added.contains(channel.id) ? secretExample(channel.kind)
                                                          : tr("Kept in the keyring: type to replace"));
}

void AlertChannelsDialog::keepEdits()
{
    if (shownRow < 0 || shownRow >= channels.size())
        return;
    AlertChannel &channel = channels[shownRow];
    channel.name = ui->nameEdit->text().trimmed();
    if (channel.name.isEmpty())
        channel.name = AlertChannel::kindName(channel.kind);
    ui->channelList->item(shownRow)->setText(channel.name);
    channel.chatId = ui->chatEdit->text().trimmed();
    channel.host = ui->hostEdit->text().trimmed();
    channel.port = ui->portBox->value();
    channel.security = ui->securityBox->currentIndex() == 1 ? AlertChannel::ImplicitTls : AlertChannel::StartTls;
    channel.user = ui->userEdit->text().trimmed();
    channel.from = ui->fromEdit->text().trimmed();
    channel.to = ui->toEdit->text().trimmed();
    const QString secret = secretEdit()->text().trimmed();
    if (!secret.isEmpty())
        typed.insert(channel.id, secret);
}

QLineEdit *AlertChannelsDialog::secretEdit() const
{
    switch (ui->pages->currentIndex()) {
    case TelegramPage:
        return ui->tokenEdit;
    case MailPage:
        return ui->passwordEdit;
    default:
        return ui->urlEdit;
    }
}

void AlertChannelsDialog::sendTest()
{
    keepEdits();
    if (shownRow < 0)
        return;
    ui->answerLabel->setText(tr("Sending…"));
    ui->testButton->setEnabled(false);
    // Without one typed, the sending thread reads the keyring's.
    dispatcher->test(channels.at(shownRow), typed.value(channels.at(shownRow).id));
}

void AlertChannelsDialog::showAnswer(const QString &channelId, const SendResult &result)
{
    ui->testButton->setEnabled(true);
    if (shownRow < 0 || channels.at(shownRow).id != channelId)
        return;
    QString text = result.outcome == SendResult::Delivered ? tr("Delivered: %1").arg(result.answer)
                                                           : tr("Not delivered: %1").arg(result.answer);
    if (!result.detail.isEmpty())
        text += QLatin1Char('\n') + result.detail;
    ui->answerLabel->setText(text);
}

// Every typed secret must go to the keyring before the channels are kept:
// a channel whose secret could not be kept would only fail later.
void AlertChannelsDialog::accept()
{
    keepEdits();
    for (int row = 0; row < channels.size(); ++row) {
        const AlertChannel &channel = channels.at(row);
        const bool secretTyped = typed.contains(channel.id);
        if (!secretTyped && !added.contains(channel.id))
            continue;
        const QString secret = typed.value(channel.id);
        QString problem = channel.problem(secret);
        if (problem.isEmpty() && secretTyped)
            ChannelStore::setSecret(channel.id, secret, &problem);
        if (!problem.isEmpty()) {
            ui->channelList->setCurrentRow(row);
            ui->answerLabel->setText(problem);
            return;
        }
    }
    ChannelStore().save(channels);
    dispatcher->setChannels(channels);
    QDialog::accept();
}

void AlertChannelsDialog::done(int result)
{
    typed.clear();
    QDialog::done(result);
}

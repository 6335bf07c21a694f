#ifndef ALERTCHANNELSDIALOG_H
#define ALERTCHANNELSDIALOG_H

#include "alerts/alertchannel.h"

#include <QDialog>
#include <QHash>
#include <QScopedPointer>
#include <QSet>

class AlertDispatcher;
class QLineEdit;
struct SendResult;

namespace Ui {
class AlertChannelsDialog;
}

// Where the trader adds, tests, switches off and removes alert channels.
// A secret typed here goes to the keyring on OK; one already there is never
// read back into a field, only replaced by typing a new one.
class AlertChannelsDialog : public QDialog
{
    Q_OBJECT

public:
    // dispatcher is not owned; it gets the channels on OK and sends the tests.
    explicit AlertChannelsDialog(AlertDispatcher *dispatcher, QWidget *parent = nullptr);
    ~AlertChannelsDialog() override;

public Q_SLOTS:
    void accept() override;
    // Typed secrets are forgotten however the dialog closes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addChannel();
    void removeChannel();
    void showChannel(int row);
    // The form's fields into the channel shown.
    void keepEdits();
    void sendTest();
    void showAnswer(const QString &channelId, const SendResult &result);
    QLineEdit *secretEdit() const;

    QScopedPointer<Ui::AlertChannelsDialog> ui;
    AlertDispatcher *dispatcher = nullptr;
    AlertChannels channels;
    // Secrets typed since the dialog was opened, by channel.
    QHash<QString, QString> typed;
    // Channels added since, which have no secret in the keyring yet.
    QSet<QString> added;
    int shownRow = -1;
};

#endif // ALERTCHANNELSDIALOG_H

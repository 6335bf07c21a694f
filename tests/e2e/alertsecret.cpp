// Keeps an alert channel's secret as the Alert Channels dialog does: in the
// keyring of the session bus, under the channel's id.
//
//   e2e_alertsecret ID SECRET

#include "alerts/channelstore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: e2e_alertsecret ID SECRET\n";
        return 2;
    }
    QString why;
    if (!ChannelStore::setSecret(args.at(0), args.at(1), &why)) {
        err << why << '\n';
        return 1;
    }
    return 0;
}

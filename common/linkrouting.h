#ifndef LINKROUTING_H
#define LINKROUTING_H

#include <QString>
#include <QUrl>

// What the main window's and the table window's linkCliked() slots share.
namespace LinkRouting {

extern const char HelpFolder[];

// Leftmost "name.html" in a link's text, or an empty string.
QString topicFileName(const QString &linkText);

// The bundled help page for a topic file name (the bare folder if empty).
QUrl helpPageUrl(const QString &topicFileName);

// Writes the link's text as a debug line and hands web and mail addresses
// to the desktop. Anything else is dropped: a link can come from the remote
// message frame, and must not launch arbitrary scheme handlers.
void openOutside(const QUrl &url);

}

#endif // LINKROUTING_H

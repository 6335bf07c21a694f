#ifndef AUTOSTARTENTRY_H
#define AUTOSTARTENTRY_H

#include <QString>

// The desktop's autostart entry for the program ($XDG_CONFIG_HOME/autostart,
// as every XDG desktop reads it): at login it starts the program hidden in
// the tray, or minimised where there is none.
namespace AutostartEntry {

// The argument the entry starts the program with.
extern const char HiddenOption[];

QString fileName();
bool exists();
// Writes the entry for this program, or removes it; false when that failed.
bool set(bool on);

// The entry's Exec value that starts program with the hidden option, quoted
// and escaped as desktop entries require.
QString execLine(const QString &program);

}

#endif // AUTOSTARTENTRY_H

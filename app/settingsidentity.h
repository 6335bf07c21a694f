#ifndef SETTINGSIDENTITY_H
#define SETTINGSIDENTITY_H

#include <QStandardPaths>
#include <QString>

// Every QSettings object of the program is opened with exactly these two
// names; the application-wide names are deliberately left empty.
namespace SettingsIdentity {
inline constexpr char Organization[] = "Tallowick";
inline constexpr char Application[] = "Tallowick Calculator";

// The program's own folder in one of the user's standard locations, named
// as the settings file is.
inline QString folderIn(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/')
           + QLatin1String(Organization) + QLatin1Char('/') + QLatin1String(Application);
}
}

#endif // SETTINGSIDENTITY_H

#ifndef SETTINGSIDENTITY_H
#define SETTINGSIDENTITY_H

// Every QSettings object of the program is opened with exactly these two
// names; the application-wide names are deliberately left empty.
namespace SettingsIdentity {
inline constexpr char Organization[] = "Tallowick";
inline constexpr char Application[] = "Tallowick Calculator";
}

#endif // SETTINGSIDENTITY_H

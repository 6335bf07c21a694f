#include "app/autostartentry.h"

#include "core/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

const char AutostartEntry::HiddenOption[] = "--hidden";

namespace {

// Set by a launcher that must be started in the program's place, as the
// self-contained package's is.
const char LauncherVariable[] = "TALLOWICK_LAUNCHER";

// An argument with any of these is quoted.
const QRegularExpression Reserved(QStringLiteral("[\\s\"'\\\\<>~|&;$*?#()`]"));

QString quoted(QString argument)
{
    argument.replace(QLatin1Char('%'), QLatin1String("%%"));
    if (!argument.contains(Reserved))
        return argument;
    QString inQuotes;
    for (const QChar c : qAsConst(argument)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            inQuotes += QLatin1Char('\\');
        inQuotes += c;
    }
    return QLatin1Char('"') + inQuotes + QLatin1Char('"');
}

// The escapes of every string value, undone before the Exec quoting is read.
QString stringValue(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

QString program()
{
    return qEnvironmentVariable(LauncherVariable, QCoreApplication::applicationFilePath());
}

}

QString AutostartEntry::fileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1String("/autostart/" TALLOWICK_APP_ID ".desktop");
}

bool AutostartEntry::exists()
{
    return QFile::exists(fileName());
}

QString AutostartEntry::execLine(const QString &program)
{
    return stringValue(quoted(program) + QLatin1Char(' ') + QLatin1String(HiddenOption));
}

bool AutostartEntry::set(bool on)
{
    const QString name = fileName();
    if (!on)
        return !QFile::exists(name) || QFile::remove(name);
    if (!QDir().mkpath(QFileInfo(name).path()))
        return false;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString entry = QLatin1String("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tallowick Calculator\n"
                                        "Comment=Compute a stock's pivot point, support and resistance levels\n"
                                        "Icon=" TALLOWICK_APP_ID "\n"
                                        "Exec=")
                          + execLine(program())
                          + QLatin1String("\nTerminal=false\n"
                                          "X-GNOME-Autostart-enabled=true\n");
    file.write(entry.toUtf8());
    return file.commit();
}

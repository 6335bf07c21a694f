#include "core/config.h"

#include <QSettings>

const char Config::Organization[] = "Tallowick";
const char Config::Application[] = "Tallowick Calculator";
const char Config::NoProvider[] = "none";

namespace {

struct Entry
{
    Config::Key key;
    const char *name;
    QVariant defaultValue;
};

// Names are stored in users' settings files: never rename one.
const Entry Entries[] = {
    {Config::QuoteProvider, "QuoteSource/provider", QLatin1String(Config::NoProvider)},
    {Config::QuoteApiKey, "QuoteSource/apiKey", QString()},
    {Config::TableCookies, "cookieJar", QVariantList()},
    // The level board's method and period as the methods page names them,
    // whether it watches from the tray, whether its alerts on the desktop
    // come with a sound, and the symbols whose alerts are off.
    {Config::BoardMethod, "LevelBoard/method", QStringLiteral("tallowick")},
    {Config::BoardPeriod, "LevelBoard/period", QStringLiteral("d")},
    {Config::BoardWatch, "LevelBoard/watch", false},
    {Config::BoardSound, "LevelBoard/sound", false},
    {Config::BoardAlertsOff, "LevelBoard/alertsOff", QStringList()},
    // Its window's place and size, as QWidget::saveGeometry() writes them.
    {Config::BoardGeometry, "LevelBoard/geometry", QByteArray()},
    // The level chart's window geometry, and what it last showed: symbol,
    // method, period and how many sessions across.
    {Config::ChartWindow, "LevelChart/geometry", QByteArray()},
    {Config::ChartSymbol, "LevelChart/symbol", QString()},
    {Config::ChartMethod, "LevelChart/method", QStringLiteral("tallowick")},
    {Config::ChartPeriod, "LevelChart/period", QStringLiteral("d")},
    {Config::ChartZoom, "LevelChart/sessions", 60},
    // The folder levels were last exported to.
    {Config::ExportFolder, "Export/folder", QString()},
    // The alert channels, an array of their settings; their secrets are in
    // the keyring alone, each under this name, a slash and the channel's id.
    {Config::AlertChannels, "AlertChannels", QVariant()},
};

const Entry &entry(Config::Key key)
{
    for (const Entry &e : Entries) {
        if (e.key == key)
            return e;
    }
    Q_UNREACHABLE();
}

}

std::unique_ptr<QSettings> Config::open()
{
    return std::make_unique<QSettings>(QLatin1String(Organization), QLatin1String(Application));
}

QString Config::name(Key key)
{
    return QLatin1String(entry(key).name);
}

QVariant Config::get(Key key)
{
    return open()->value(name(key), entry(key).defaultValue);
}

void Config::set(Key key, const QVariant &value)
{
    open()->setValue(name(key), value);
}

QString Config::folderIn(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/')
           + QLatin1String(Organization) + QLatin1Char('/') + QLatin1String(Application);
}

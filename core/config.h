#ifndef CONFIG_H
#define CONFIG_H

#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The program's settings: every key it stores, with its default, and the
// one way to open the store. The application-wide names are deliberately
// left empty, so the store is always opened with exactly these two names.
class Config
{
public:
    enum Key {
        QuoteProvider,
        QuoteApiKey,
        TableCookies,
        BoardMethod,
        BoardPeriod,
        BoardWatch,
        BoardSound,
        BoardAlertsOff,
        BoardGeometry,
        ChartWindow,
        ChartSymbol,
        ChartMethod,
        ChartPeriod,
        ChartZoom,
        ExportFolder,
        AlertChannels,
    };

    static const char Organization[];
    static const char Application[];
    // The stored provider id that means "no provider".
    static const char NoProvider[];

    static std::unique_ptr<QSettings> open();
    static QString name(Key key);
    static QVariant get(Key key);
    static void set(Key key, const QVariant &value);

    // The program's own folder in one of the user's standard locations,
    // named as the settings file is.
    static QString folderIn(QStandardPaths::StandardLocation location);
};

#endif // CONFIG_H

#include "app/highdpi.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace {

bool userChoseFactor()
{
    // Qt multiplies QT_SCALE_FACTOR with the automatic factor and ignores a
    // QT_SCREEN_SCALE_FACTORS entry of 1, so either would lose to it.
    return !qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")
        || !qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS");
}

bool onX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
}

// Whether the desktop sets Xft.dpi, as GNOME, KDE and Xfce do for their
// scale setting. Without it Qt 5 derives the DPI from the monitor's size.
bool desktopStatesDpi()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    bool stated = false;
    if (const char *resources = XResourceManagerString(display)) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        char *type = nullptr;
        XrmValue value;
        stated = XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value);
        XrmDestroyDatabase(database);
    }
    XCloseDisplay(display);
    return stated;
}

}

void HighDpi::enable()
{
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    if (userChoseFactor())
        return;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // A desktop's stated DPI is the user's own scale, 1.25 and 1.5 included.
    // A DPI measured from the monitor is only an estimate (Xvfb says 100):
    // there Qt's default rounding to whole factors keeps the picture sharp.
    if (onX11() && desktopStatesDpi())
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

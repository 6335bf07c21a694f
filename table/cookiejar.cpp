#include "cookiejar.h"

#include "settingsidentity.h"

#include <QNetworkCookie>
#include <QSettings>

namespace {
const char StoreKey[] = "cookieJar";
}

cookieJar::cookieJar(QObject *parent)
    : QNetworkCookieJar(parent)
    , settings(new QSettings(QLatin1String(SettingsIdentity::Organization),
                             QLatin1String(SettingsIdentity::Application)))
{
    load();
}

cookieJar::~cookieJar()
{
    // A save asked for by the page's last script may not have run yet.
    saveCookies();
    settings->sync();
    delete settings;
}

void cookieJar::load()
{
    const QVariantList elements = settings->value(QLatin1String(StoreKey)).toList();
    QList<QNetworkCookie> cookies;
    for (const QVariant &element : elements)
        cookies += QNetworkCookie::parseCookies(element.toByteArray());
    setAllCookies(cookies);
    stored = rawForms();
}

QVariantList cookieJar::rawForms() const
{
    QVariantList forms;
    const QList<QNetworkCookie> all = allCookies();
    for (const QNetworkCookie &cookie : all)
        forms.append(cookie.toRawForm(QNetworkCookie::Full));
    return forms;
}

bool cookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    const bool accepted = QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
    // The page writes its symbols from script when a field loses focus, after
    // the last keystroke's save; without this those writes never reach the
    // store. A script writes the whole table at once, one cookie a call: one
    // save once it is done covers them all. QSettings only writes to disk from
    // the event loop anyway, so waiting for it loses nothing.
    if (!savePending) {
        savePending = true;
        QMetaObject::invokeMethod(this, "saveCookies", Qt::QueuedConnection);
    }
    return accepted;
}

void cookieJar::saveCookies()
{
    savePending = false;
    const QVariantList cookies = rawForms();
    // Leaves the store untouched until the jar really differs from it.
    if (cookies == stored)
        return;
    stored = cookies;
    settings->setValue(QLatin1String(StoreKey), stored);
}

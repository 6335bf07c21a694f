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
    // Script-made changes that no keystroke followed would otherwise be lost.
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
    // the last keystroke's save; without this those writes never reach the store.
    saveCookies();
    return accepted;
}

void cookieJar::saveCookies()
{
    const QVariantList cookies = rawForms();
    // Leaves the store untouched until the jar really differs from it.
    if (cookies == stored)
        return;
    stored = cookies;
    settings->setValue(QLatin1String(StoreKey), stored);
}

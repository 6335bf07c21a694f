#include "table/cookiejar.h"

#include "common/storedtable.h"
#include "core/config.h"

#include <QNetworkCookie>
#include <QSettings>

#include <algorithm>

namespace {
// The maker's site, which serves the table page's message frame; the same
// host as the pages' makerSite, whatever the scheme.
const char MakerSiteHost[] = "www.tallowick.example";

// A page from the program's own bundle has no host, so the engine files its
// cookies without a domain; no server can set such a cookie.
bool isPageCookie(const QNetworkCookie &cookie)
{
    return cookie.domain().isEmpty();
}

// Whether the maker's site receives the cookie: a host-only cookie of that
// host, or a domain cookie of it or of a domain above it.
bool isMakerSiteCookie(const QNetworkCookie &cookie)
{
    const QString domain = cookie.domain();
    const QString host = QLatin1String(MakerSiteHost);
    if (!domain.startsWith(QLatin1Char('.')))
        return domain == host;
    return (QLatin1Char('.') + host).endsWith(domain);
}

// What may go to the store, in the jar's order: every cookie of the page
// first, the maker's site's in the room the page leaves, so that a flood
// from the site never pushes a symbol out.
QList<QNetworkCookie> storable(const QList<QNetworkCookie> &cookies)
{
    const int pageCookies = std::count_if(cookies.cbegin(), cookies.cend(), isPageCookie);
    int siteRoom = cookieJar::MaxStoredCookies - pageCookies;
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie &cookie : cookies) {
        if (kept.size() == cookieJar::MaxStoredCookies)
            break;
        if (isPageCookie(cookie) || (isMakerSiteCookie(cookie) && siteRoom-- > 0))
            kept.append(cookie);
    }
    return kept;
}

QVariantList rawForms(const QList<QNetworkCookie> &cookies)
{
    QVariantList forms;
    for (const QNetworkCookie &cookie : cookies)
        forms.append(cookie.toRawForm(QNetworkCookie::Full));
    return forms;
}
}

cookieJar::cookieJar(QObject *parent)
    : QNetworkCookieJar(parent)
    , settings(Config::open())
{
    load();
}

cookieJar::~cookieJar()
{
    // A save asked for by the page's last script may not have run yet.
    saveCookies();
    settings->sync();
}

void cookieJar::load()
{
    const QList<QNetworkCookie> cookies = StoredTable::cookies();
    setAllCookies(storable(cookies));
    // Cookies the store should not hold make it differ from what the jar
    // writes, so the next save drops them.
    stored = rawForms(cookies);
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
    const QVariantList cookies = rawForms(storable(allCookies()));
    // Leaves the store untouched until the jar really differs from it.
    if (cookies == stored)
        return;
    stored = cookies;
    settings->setValue(Config::name(Config::TableCookies), stored);
    Q_EMIT saved();
}

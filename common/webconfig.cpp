#include "common/webconfig.h"

#include "core/config.h"

#include <QNetworkProxyFactory>
#include <QWebSettings>

void WebConfig::apply()
{
    QWebSettings *settings = QWebSettings::globalSettings();
    // Bundled pages fetch quotes from an http service that sends no CORS
    // headers; QtWebKit 5 blocks that unless local content may read remote URLs.
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, true);
    // Pages keep small choices, such as the pivot method, in local storage,
    // which QtWebKit leaves off; without a folder it would end with the program.
    settings->setAttribute(QWebSettings::LocalStorageEnabled, true);
    settings->setLocalStoragePath(
        Config::folderIn(QStandardPaths::GenericDataLocation)
        + QLatin1String("/LocalStorage"));
    // Traders behind a company proxy expect http_proxy and friends to apply.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}


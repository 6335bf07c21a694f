#include "webconfig.h"

#include <QNetworkProxyFactory>
#include <QWebSettings>

void WebConfig::apply()
{
    // Bundled pages fetch quotes from an http service that sends no CORS
    // headers; QtWebKit 5 blocks that unless local content may read remote URLs.
    QWebSettings::globalSettings()->setAttribute(
        QWebSettings::LocalContentCanAccessRemoteUrls, true);
    // Traders behind a company proxy expect http_proxy and friends to apply.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

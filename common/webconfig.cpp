#include "common/webconfig.h"

#include "core/config.h"

#include <QNetworkProxyFactory>
#include <QWebSettings>

#include <limits>

void WebConfig::apply()
{
    // The pages' scripts are small and the baseline compiler runs them well.
    // The optimizing one starts a thread of its own, and a heap for it, the
    // first time a script has run hot, days into a run in the tray; weeks
    // later both are still there. Read once, when the engine starts, so set
    // before the first web settings; a value the user set stays.
    if (!qEnvironmentVariableIsSet("JSC_useDFGJIT"))
        qputenv("JSC_useDFGJIT", "false");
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
    // Qt's bearer management polls the network interfaces every ten seconds
    // while a network access manager exists (every page has one), and a
    // program that sits in the tray would wake all night for it. Once in
    // the longest time a timer takes is as good as never; a request still
    // fails at once when the network is gone. A value the user set stays.
    if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(std::numeric_limits<int>::max()));
}


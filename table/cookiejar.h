#ifndef COOKIEJAR_H
#define COOKIEJAR_H

#include <QNetworkCookieJar>
#include <QVariant>

class QSettings;

// Keeps the table page's cookies in the user's settings across runs.
class cookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit cookieJar(QObject *parent = nullptr);
    ~cookieJar() override;

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;

public Q_SLOTS:
    void saveCookies();

private:
    void load();
    QVariantList rawForms() const;

    QSettings *settings = nullptr;
    // The jar as the store last held it.
    QVariantList stored;
    bool savePending = false;
};

#endif // COOKIEJAR_H

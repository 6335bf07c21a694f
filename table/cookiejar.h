#ifndef COOKIEJAR_H
#define COOKIEJAR_H

#include <QNetworkCookieJar>
#include <QVariant>

#include <memory>

class QSettings;

// Keeps the table page's cookies, and those of the maker's site whose
// message frame the page shows, in the user's settings across runs. Cookies
// of any other host live for the session only.
class cookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit cookieJar(QObject *parent = nullptr);
    ~cookieJar() override;

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;

    // The most cookies the store holds, so that no server can grow the
    // settings file without bound; the table at its largest needs a row
    // count and one symbol a row, a tenth of this.
    static constexpr int MaxStoredCookies = 2000;

public Q_SLOTS:
    void saveCookies();

Q_SIGNALS:
    // The store now holds other cookies than before: the table's rows may
    // have changed.
    void saved();

private:
    void load();

    std::unique_ptr<QSettings> settings;
    // The raw forms of the cookies the store held when last read or written.
    QVariantList stored;
    bool savePending = false;
};

#endif // COOKIEJAR_H

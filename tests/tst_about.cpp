#include "about/about.h"
#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "testsupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace {

const char TermsSource[] = "../resources/texts/resources/terms.txt";
const char FixtureSource[] = "fixtures/about_terms_nul.txt";
const char CommonLicences[] = "/usr/share/common-licenses/";
const char WebKitCopyright[] = "/usr/share/doc/libqt5webkit5/copyright";

template<typename T>
T *part(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a text pane shows of Latin-1 bytes given as plain text: a CR LF pair
// ends a paragraph like a bare LF.
QString asPlainText(const QByteArray &latin1)
{
    return QString::fromLatin1(latin1).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The text of the stand-alone "License: name" paragraph of a machine-readable
// Debian copyright file: one leading space dropped, "." lines made empty.
QString debianLicence(const QString &path, const QString &name)
{
    const QStringList lines = QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'));
    const QString head = QStringLiteral("License: ") + name;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i) != head)
            continue;
        QStringList body;
        for (int j = i + 1; j < lines.size() && lines.at(j).startsWith(QLatin1Char(' ')); ++j)
            body << (lines.at(j) == QLatin1String(" .") ? QString() : lines.at(j).mid(1));
        if (!body.isEmpty())
            return body.join(QLatin1Char('\n'));
    }
    return QString();
}

// Where the label shows the link to href, found by moving over the label as
// the mouse would: the label reports each link it comes under the pointer.
QPoint linkPosition(QLabel *label, const QString &href)
{
    QString hovered;
    const auto connection = QObject::connect(label, &QLabel::linkHovered,
                                             [&hovered](const QString &link) { hovered = link; });
    QPoint found(-1, -1);
    for (int y = 1; y < label->height() && found.x() < 0; y += 2) {
        for (int x = 1; x < label->width(); x += 2) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(label, &move);
            if (hovered == href) {
                found = QPoint(x, y);
                break;
            }
        }
    }
    QObject::disconnect(connection);
    return found;
}

void clickAt(QWidget *target, QPoint pos)
{
    QWidget *window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(window, pos));
}

void click(QWidget *target)
{
    clickAt(target, target->rect().center());
}

}

// Takes the product bundle out of the resource system while an About reads
// its terms, with the test bundle, whose terms file holds a NUL byte, in its
// place if asked: the dialog reads its terms from a fixed resource path. It
// reads them when the window set is filled, or when shown before that.
static About *aboutWithoutProductBundle(bool withFixture, bool shownFirst)
{
    auto about = new About;
    Q_CLEANUP_RESOURCE(resources);
    if (withFixture)
        Q_INIT_RESOURCE(about_terms_nul);
    if (shownFirst)
        about->show();
    else
        about->loadTexts();
    if (withFixture)
        Q_CLEANUP_RESOURCE(about_terms_nul);
    Q_INIT_RESOURCE(resources);
    return about;
}

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void firstShowing();
    void fixedSize();
    void nameAndVersion();
    void termsPane();
    void termsEndAtNul_data();
    void termsEndAtNul();
    void termsFile();
    void licenceTexts_data();
    void licenceTexts();
    void links_data();
    void links();
    void aboutQtBox();
    void modalityBlocksMenu();
    void lastTabKept_data();
    void lastTabKept();
    void languageChange_data();
    void languageChange();

private:
    void showDialog();
    QPoint menuBarPoint() const;

    TallowickCalculator *window = nullptr;
    About *about = nullptr;
    QTabWidget *tabs = nullptr;
};

void TestAbout::initTestCase()
{
    // The test bundle registers itself at start-up like the product's; only
    // aboutWithoutProductBundle() may let it be seen.
    Q_CLEANUP_RESOURCE(about_terms_nul);

    // The size of Qt's generic desktop font: the offscreen platform's own
    // default is a third larger than any desktop's.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    WebConfig::apply();
    window = new TallowickCalculator;
    window->setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    about = window->findChild<About *>();
    QVERIFY(about);
    tabs = part<QTabWidget>(about, "tabWidget");
    QVERIFY(tabs);
}

void TestAbout::cleanupTestCase()
{
    delete window;
}

void TestAbout::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    about->hide();
}

// As the user opens it: "&About" in the menu of the active main window.
void TestAbout::showDialog()
{
    // The offscreen platform does not move the focus when a window hides;
    // a window manager would give it back to the main window.
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    part<QAction>(window, "actionAbout")->trigger();
    QTRY_VERIFY(about->isActiveWindow());
}

void TestAbout::firstShowing()
{
    QVERIFY(!about->isVisible());
    showDialog();
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    QCOMPARE(tabs->currentIndex(), 0);

    QStringList titles;
    QStringList pages;
    for (int i = 0; i < tabs->count(); ++i) {
        titles << tabs->tabText(i);
        pages << tabs->widget(i)->objectName();
    }
    QCOMPARE(titles, QStringList({"About", "Licence", "Third Party Licences"}));
    QCOMPARE(pages, QStringList({"tab", "tab_2", "tab_3"}));
}

void TestAbout::fixedSize()
{
    showDialog();
    const QSize fixed(373, 448);
    QCOMPARE(about->size(), fixed);
    QCOMPARE(about->minimumSize(), fixed);
    QCOMPARE(about->maximumSize(), fixed);
    about->resize(600, 700);
    QCOMPARE(about->size(), fixed);
    about->resize(200, 200);
    QCOMPARE(about->size(), fixed);

    // The fixed size must hold every tab title and every text without cutting
    // them off.
    QTabBar *bar = tabs->tabBar();
    QCOMPARE(bar->tabRect(0).left(), 0);
    QVERIFY(bar->tabRect(tabs->count() - 1).right() < bar->width());
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        const auto labels = tabs->widget(i)->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            QVERIFY2(label->minimumSizeHint().width() <= label->width(), qPrintable(label->objectName()));
            QVERIFY2(label->minimumSizeHint().height() <= label->height(), qPrintable(label->objectName()));
        }
    }
}

void TestAbout::nameAndVersion()
{
    // The window's constructor has run updateInfo(): never the placeholder.
    showDialog();
    auto name = part<QLabel>(about, "labelName");
    QTextDocument shown;
    shown.setHtml(name->text());
    QCOMPARE(shown.toPlainText(), QStringLiteral("Tallowick Calculator"));
    const QTextCharFormat format = QTextCursor(shown.lastBlock()).charFormat();
    QCOMPARE(format.fontWeight(), int(QFont::Bold));
    QCOMPARE(format.fontPointSize(), 10.0);

    QTextDocument caption;
    caption.setHtml(part<QLabel>(about, "label_4")->text());
    QCOMPARE(caption.toPlainText(), QStringLiteral("Version:"));
    QCOMPARE(part<QLabel>(about, "versionLabel")->text(), QStringLiteral("3.0.3"));

    const auto labels = about->findChildren<QLabel *>();
    for (QLabel *label : labels)
        QVERIFY2(!label->text().contains(QLatin1String("version_string")), qPrintable(label->objectName()));

    about->updateInfo();
    QCOMPARE(name->text(), QStringLiteral("<span style='font-size:10pt; font-weight:600;'>Tallowick Calculator</span>"));
    QCOMPARE(part<QLabel>(about, "versionLabel")->text(), QStringLiteral("3.0.3"));
}

void TestAbout::termsPane()
{
    const QByteArray bytes = fileBytes(QFINDTESTDATA(TermsSource));
    QVERIFY(!bytes.isEmpty());
    auto pane = part<QTextEdit>(about, "textEdit");
    QVERIFY(pane->isReadOnly());
    // Shown as plain text: as rich text the line breaks would collapse.
    QCOMPARE(pane->toPlainText(), asPlainText(bytes));
}

void TestAbout::termsEndAtNul_data()
{
    QTest::addColumn<bool>("withFixture");
    QTest::addColumn<bool>("shownFirst");
    QTest::addColumn<QString>("shown");

    const QByteArray fixture = fileBytes(QFINDTESTDATA(FixtureSource));
    QVERIFY(fixture.contains('\0'));
    const QString beforeNul = asPlainText(fixture.left(fixture.indexOf('\0')));
    QTest::newRow("NUL byte ends the text") << true << false << beforeNul;
    QTest::newRow("NUL byte, dialog shown before the filling") << true << true << beforeNul;
    QTest::newRow("no terms resource") << false << false << QString();
}

void TestAbout::termsEndAtNul()
{
    QFETCH(bool, withFixture);
    QFETCH(bool, shownFirst);
    QFETCH(QString, shown);

    QScopedPointer<About> dialog(aboutWithoutProductBundle(withFixture, shownFirst));
    QCOMPARE(part<QTextEdit>(dialog.data(), "textEdit")->toPlainText(), shown);
    // The rest of the dialog does not depend on the terms.
    dialog->updateInfo();
    QCOMPARE(part<QLabel>(dialog.data(), "versionLabel")->text(), QStringLiteral("3.0.3"));
    // And the product bundle is back in place.
    QVERIFY(QFile::exists(QStringLiteral(":/texts/resources/terms.txt")));
}

void TestAbout::termsFile()
{
    const QByteArray bytes = fileBytes(QFINDTESTDATA(TermsSource));
    QVERIFY2(bytes.size() >= 15000 && bytes.size() <= 25000, QByteArray::number(bytes.size()));

    for (int i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        const QByteArray where = "byte " + QByteArray::number(i);
        QVERIFY2(c >= 0x20 || c == '\r' || c == '\n', where.constData()); // no control characters, no NUL
        QVERIFY2(c < 0x7f || c >= 0xa0, where.constData());               // no DEL, no C1 controls
        if (c == '\n')
            QVERIFY2(i > 0 && bytes.at(i - 1) == '\r', where.constData());
        if (c == '\r')
            QVERIFY2(i + 1 < bytes.size() && bytes.at(i + 1) == '\n', where.constData());
        // A UTF-8 lead byte followed by a continuation byte is text saved in
        // the wrong encoding ("Â©" for "©").
        if (c >= 0xc2 && c <= 0xf4 && i + 1 < bytes.size())
            QVERIFY2((uchar(bytes.at(i + 1)) & 0xc0) != 0x80, where.constData());
    }
    QVERIFY(bytes.endsWith("\r\n"));
}

void TestAbout::licenceTexts_data()
{
    QTest::addColumn<QString>("text");

    const QString licences = QLatin1String(CommonLicences);
    for (const char *name : {"LGPL-3", "GPL-3", "LGPL-2.1"}) {
        // Page breaks are not text.
        QTest::newRow(name) << QString::fromUtf8(fileBytes(licences + QLatin1String(name))).remove(QLatin1Char('\f'));
    }
    for (const char *name : {"BSD-2-clause", "BSD-3-clause"})
        QTest::newRow(name) << debianLicence(QLatin1String(WebKitCopyright), QLatin1String(name));
}

void TestAbout::licenceTexts()
{
    QFETCH(QString, text);
    if (text.isEmpty())
        QSKIP("Debian's copy of this licence is not installed");

    auto browser = part<QTextBrowser>(about, "textBrowser");
    QVERIFY2(browser->toPlainText().contains(text.trimmed()), "licence text not reproduced verbatim");

    QVERIFY(browser->find(text.trimmed().section(QLatin1Char('\n'), 0, 0)));
    QCOMPARE(browser->textCursor().charFormat().fontFamily(), QStringLiteral("Courier New"));
    QCOMPARE(browser->textCursor().charFormat().fontPointSize(), 8.0);
}

void TestAbout::links_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("url");

    QTest::newRow("web site") << "label" << "https://www.tallowick.example/";
    QTest::newRow("support page") << "label" << "https://www.tallowick.example/support/";
    QTest::newRow("forum") << "label" << "https://www.tallowick.example/forum/";
    QTest::newRow("programming credit") << "label" << "https://www.tallowick.example/developers/";
    QTest::newRow("Qt sources") << "label_13" << "https://download.qt.io/archive/qt/5.15/";
    QTest::newRow("QtWebKit sources") << "label_13" << "https://github.com/qtwebkit/qtwebkit/releases";
}

void TestAbout::links()
{
    QFETCH(QString, label);
    QFETCH(QString, url);

    showDialog();
    auto shown = part<QLabel>(about, qPrintable(label));
    tabs->setCurrentWidget(shown->parentWidget());
    const QPoint at = linkPosition(shown, url);
    QVERIFY2(at.x() >= 0, "link not found in the label");

    UrlCatcher browser;
    clickAt(shown, at);
    QCOMPARE(browser.urls, QList<QUrl>{QUrl(url)});
    QVERIFY(about->isVisible());
}

void TestAbout::aboutQtBox()
{
    showDialog();
    tabs->setCurrentIndex(2);

    QString title;
    QWidget *boxParent = nullptr;
    // Runs inside the box's own event loop, as soon as it is open.
    QTimer::singleShot(0, this, [&] {
        if (auto box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            boxParent = box->parentWidget();
            box->close();
        }
    });
    click(part<QPushButton>(about, "aboutQTButton"));

    QCOMPARE(title, QStringLiteral("About Qt"));
    QCOMPARE(boxParent, static_cast<QWidget *>(about));
    QVERIFY(about->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(about));
}

// Centre of the "&Help" title in the main window's menu bar, in the window.
QPoint TestAbout::menuBarPoint() const
{
    QMenuBar *bar = window->menuBar();
    QAction *help = part<QMenu>(window, "menu_Help")->menuAction();
    return bar->mapTo(window, bar->actionGeometry(help).center());
}

void TestAbout::modalityBlocksMenu()
{
    QWidget *helpMenu = part<QMenu>(window, "menu_Help");

    // Without the dialog, the click opens the menu.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, menuBarPoint());
    QTRY_COMPARE(QApplication::activePopupWidget(), helpMenu);
    helpMenu->close();

    showDialog();
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(about));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, menuBarPoint());
    QTest::qWait(50);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(about->isVisible());

    click(part<QPushButton>(about, "closeButton"));
    QVERIFY(!about->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, menuBarPoint());
    QTRY_COMPARE(QApplication::activePopupWidget(), helpMenu);
}

void TestAbout::lastTabKept_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("closedBy");

    QTest::newRow("Licence, closed by Close") << 1 << "button";
    QTest::newRow("Third Party Licences, closed by Escape") << 2 << "escape";
    QTest::newRow("About, closed by the window") << 0 << "window";
}

void TestAbout::lastTabKept()
{
    QFETCH(int, tab);
    QFETCH(QString, closedBy);

    const QString terms = part<QTextEdit>(about, "textEdit")->toPlainText();
    showDialog();
    QTabBar *bar = tabs->tabBar();
    clickAt(bar, bar->tabRect(tab).center());
    QCOMPARE(tabs->currentIndex(), tab);

    if (closedBy == QLatin1String("button"))
        click(part<QPushButton>(about, "closeButton"));
    else if (closedBy == QLatin1String("escape"))
        QTest::keyClick(about->windowHandle(), Qt::Key_Escape);
    else
        about->windowHandle()->close();
    QTRY_VERIFY(!about->isVisible());

    showDialog();
    QCOMPARE(tabs->currentIndex(), tab);
    QCOMPARE(part<QLabel>(about, "versionLabel")->text(), QStringLiteral("3.0.3"));
    QCOMPARE(part<QTextEdit>(about, "textEdit")->toPlainText(), terms);
}

void TestAbout::languageChange_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<bool>("retranslated");

    QTest::newRow("language change") << int(QEvent::LanguageChange) << true;
    QTest::newRow("locale change") << int(QEvent::LocaleChange) << false;
    QTest::newRow("font change") << int(QEvent::FontChange) << false;
}

// The texts are set again from the form: what updateInfo() and the reading
// of the terms wrote is gone; the chosen tab stays.
void TestAbout::languageChange()
{
    QFETCH(int, event);
    QFETCH(bool, retranslated);

    About dialog;
    dialog.updateInfo();
    dialog.loadTexts();
    auto dialogTabs = part<QTabWidget>(&dialog, "tabWidget");
    dialogTabs->setCurrentIndex(2);
    const QString terms = part<QTextEdit>(&dialog, "textEdit")->toPlainText();
    QVERIFY(!terms.isEmpty());

    QEvent change(static_cast<QEvent::Type>(event));
    QCoreApplication::sendEvent(&dialog, &change);

    QCOMPARE(part<QLabel>(&dialog, "versionLabel")->text(),
             retranslated ? QStringLiteral("version_string") : QStringLiteral("3.0.3"));
    QCOMPARE(part<QTextEdit>(&dialog, "textEdit")->toPlainText(), retranslated ? QString() : terms);
    QCOMPARE(dialogTabs->currentIndex(), 2);
    QCOMPARE(dialogTabs->tabText(1), QStringLiteral("Licence"));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"

#include "about/about.h"
#include "ui_about.h"

#include "common/windowkeys.h"
#include "core/version.h"

#include <QApplication>
#include <QEvent>
#include <QFile>

namespace {
const char TermsPath[] = ":/texts/resources/terms.txt";
const char LicencesPath[] = ":/texts/resources/licences.html";

// No need to check open(): a file that cannot be opened reads as nothing
// and leaves its pane empty. A stray NUL ends the text.
QByteArray resourceText(const char *path)
{
    QFile file{QLatin1String(path)};
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}
}

About::About(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::About)
{
    ui->setupUi(this);
    connect(ui->aboutQTButton, SIGNAL(clicked()), qApp, SLOT(aboutQt()));
    WindowKeys::addQuit(this);
}

About::~About() = default;

void About::loadTexts()
{
    if (textsLoaded)
        return;
    textsLoaded = true;
    ui->textEdit->setText(QString::fromLatin1(resourceText(TermsPath)));
    ui->textBrowser->setHtml(QString::fromUtf8(resourceText(LicencesPath)));
}

void About::setVisible(bool visible)
{
    if (visible)
        loadTexts();
    QDialog::setVisible(visible);
}

void About::updateInfo()
{
    ui->labelName->setText(QStringLiteral(
        "<span style='font-size:10pt; font-weight:600;'>Tallowick Calculator</span>"));
    ui->versionLabel->setText(QStringLiteral(TALLOWICK_VERSION));
}

void About::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

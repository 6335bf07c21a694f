#include "about/about.h"
#include "ui_about.h"

#include "common/windowkeys.h"
#include "core/version.h"

#include <QApplication>
#include <QEvent>
#include <QFile>

namespace {
const char TermsPath[] = ":/texts/resources/terms.txt";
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

void About::loadTerms()
{
    if (termsLoaded)
        return;
    termsLoaded = true;
    // No need to check open(): a file that cannot be opened reads as
    // nothing and leaves the pane empty.
    QFile terms{QLatin1String(TermsPath)};
    terms.open(QIODevice::ReadOnly);
    QByteArray bytes = terms.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    ui->textEdit->setText(QString::fromLatin1(bytes));
    terms.close();
}

void About::setVisible(bool visible)
{
    if (visible)
        loadTerms();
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

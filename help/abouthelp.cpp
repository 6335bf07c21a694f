#include "help/abouthelp.h"
#include "ui_abouthelp.h"

#include "common/windowkeys.h"

#include <QEvent>

AboutHelp::AboutHelp(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AboutHelp)
{
    ui->setupUi(this);
    connect(ui->pushButton, SIGNAL(clicked()), this, SLOT(accept()));
    WindowKeys::addQuit(this);
}

AboutHelp::~AboutHelp() = default;

void AboutHelp::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

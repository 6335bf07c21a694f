#include "quotesource/quotesourcedialog.h"
#include "ui_quotesourcedialog.h"

#include "common/linkrouting.h"
#include "common/windowkeys.h"
#include "core/config.h"
#include "quotes/apikeystore.h"
#include "quotes/quoteservice.h"

#include <QPointer>

QuoteSourceDialog::QuoteSourceDialog(QuoteService *service, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QuoteSourceDialog)
    , service(service)
{
    ui->setupUi(this);
    WindowKeys::addQuit(this);
    ui->providerBox->addItem(tr("None"), QLatin1String(Config::NoProvider));
    const QStringList ids = QuoteProvider::ids();
    for (const QString &id : ids)
        ui->providerBox->addItem(QuoteProvider::create(id)->name(), id);

    connect(ui->providerBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QuoteSourceDialog::providerChosen);
    connect(ui->showKeyBox, &QCheckBox::toggled, this, [this](bool shown) {
        ui->keyEdit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(ui->keyLinkLabel, &QLabel::linkActivated, this,
            [](const QString &link) { LinkRouting::openOutside(QUrl(link)); });
    connect(ui->testButton, &QPushButton::clicked, this, &QuoteSourceDialog::runTest);
}

QuoteSourceDialog::~QuoteSourceDialog() = default;

// Starts from what is stored each time, so Cancel leaves no trace.
void QuoteSourceDialog::showEvent(QShowEvent *event)
{
    ui->providerBox->setCurrentIndex(qMax(0, ui->providerBox->findData(service->providerId())));
    bool keyringRuns = false;
    ui->keyEdit->setText(ApiKeyStore().read(&keyringRuns));
    ui->showKeyBox->setChecked(false);
    ui->testResultLabel->clear();
    ui->storageLabel->setText(keyringRuns
                                  ? QString()
                                  : tr("No keyring is running: the key is kept in the settings "
                                       "file, readable by you alone."));
    providerChosen();
    QDialog::showEvent(event);
}

QString QuoteSourceDialog::chosenProvider() const
{
    return ui->providerBox->currentData().toString();
}

void QuoteSourceDialog::providerChosen()
{
    const auto provider = QuoteProvider::create(chosenProvider());
    ui->keyEdit->setEnabled(provider != nullptr);
    ui->testButton->setEnabled(provider != nullptr);
    showKeyLink(QString());
}

// The link to the chosen provider's page for a free key, after lead, and
// what to know of the provider.
void QuoteSourceDialog::showKeyLink(const QString &lead)
{
    const auto provider = QuoteProvider::create(chosenProvider());
    ui->keyLinkLabel->setText(provider ? tr("<p>%1<a href=\"%2\">Get a free key from %3</a></p>%4")
                                             .arg(lead, provider->keyPage().toString(QUrl::FullyEncoded),
                                                  provider->name(), provider->note())
                                       : QString());
}

void QuoteSourceDialog::runTest()
{
    const auto provider = QuoteProvider::create(chosenProvider());
    const QString symbol = ui->symbolEdit->text().trimmed();
    ui->testResultLabel->setText(tr("Asking %1 for %2…").arg(provider->name(), symbol));
    ui->testButton->setEnabled(false);
    const QPointer<QuoteSourceDialog> dialog(this);
    const QString name = provider->name();
    service->test(chosenProvider(), ui->keyEdit->text().trimmed(), symbol,
                  [dialog, name, symbol](const QuoteAnswer &answer) {
                      if (!dialog)
                          return;
                      dialog->ui->testButton->setEnabled(true);
                      if (answer.failure != QuoteFailure::None) {
                          dialog->ui->testResultLabel->setText(
                              tr("%1: %2").arg(name, describe(answer.failure)));
                          return;
                      }
                      const PriceBar &bar = answer.bars.first();
                      dialog->ui->testResultLabel->setText(
                          tr("%1 on %2: high %3, low %4, close %5")
                              .arg(symbol, bar.date.toString(Qt::ISODate), bar.high, bar.low,
                                   bar.close));
                  });
}

void QuoteSourceDialog::accept()
{
    const QString provider = chosenProvider();
    const QString key = ui->keyEdit->text().trimmed();
    // A provider answers nothing without its key: better said here, beside
    // the link to a free one, than by every price asked for later.
    if (key.isEmpty() && QuoteProvider::create(provider)) {
        showKeyLink(tr("<b>The key is missing.</b> "));
        ui->keyEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    Config::set(Config::QuoteProvider, provider);
    ApiKeyStore().write(key);
    service->use(provider, key);
    QDialog::accept();
}

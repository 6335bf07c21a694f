#include "highdpi.h"
#include "qtlwkapplication.h"
#include "singleinstance.h"
#include "tallowickcalculator.h"
#include "webconfig.h"

int main(int argc, char **argv)
{
    HighDpi::enable();
    QTlwkApplication app(argc, argv);
    SingleInstance instance;
    if (!instance.claim()) {
        instance.notifyRunningCopy();
        return 0;
    }
    WebConfig::apply();
    TallowickCalculator window;
    QObject::connect(&instance, &SingleInstance::activationRequested,
                     &window, &TallowickCalculator::showFromAnotherLaunch);
    window.setVisible(true);
    return app.exec();
}

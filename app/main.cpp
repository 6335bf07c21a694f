#include "app/commandline.h"
#include "app/highdpi.h"
#include "app/levelscommand.h"
#include "app/qtlwkapplication.h"
#include "app/shutdownsignals.h"
#include "app/singleinstance.h"
#include "app/tallowickcalculator.h"
#include "common/webconfig.h"

int main(int argc, char **argv)
{
    // The console's work needs no display, and never reaches the running copy.
    const CommandLine command(CommandLine::arguments(argc, argv));
    if (command.action() != CommandLine::OpenWindow)
        return LevelsCommand::run(command, argc, argv);
    HighDpi::enable();
    QTlwkApplication app(argc, argv);
    // Set before the copy claims its place and the window set is built: a
    // request to end that comes once another launch can see this copy is
    // answered once the event loop runs.
    ShutdownSignals shutdown;
    QObject::connect(&shutdown, &ShutdownSignals::received, &app, &QCoreApplication::quit);
    SingleInstance instance;
    if (!instance.claim()) {
        instance.notifyRunningCopy();
        return 0;
    }
    WebConfig::apply();
    TallowickCalculator window;
    QObject::connect(&instance, &SingleInstance::activationRequested,
                     &window, &TallowickCalculator::showFromAnotherLaunch);
    if (command.startHidden())
        window.startHidden();
    else
        window.setVisible(true);
    return app.exec();
}

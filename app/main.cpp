#include "qtlwkapplication.h"
#include "tallowickcalculator.h"
#include "webconfig.h"

int main(int argc, char **argv)
{
    QTlwkApplication app(argc, argv);
    WebConfig::apply();
    TallowickCalculator window;
    window.setVisible(true);
    return app.exec();
}

#ifndef WEBCONFIG_H
#define WEBCONFIG_H

#include <QString>

namespace WebConfig {
// Process-wide web settings; must run after the application object exists
// and before the first web view is created, or the engine ignores them.
void apply();

// Where the pages' local storage lives: the user's data folder.
QString localStoragePath();
}

#endif // WEBCONFIG_H

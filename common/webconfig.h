#ifndef WEBCONFIG_H
#define WEBCONFIG_H

namespace WebConfig {
// Process-wide web settings; must run after the application object exists
// and before the first web view is created, or the engine ignores them.
void apply();
}

#endif // WEBCONFIG_H

#ifndef WEBCONFIG_H
#define WEBCONFIG_H

namespace WebConfig {
// Process-wide web and network settings; must run after the application
// object exists and before the first web view or network access manager is
// created, or they are ignored.
void apply();
}

#endif // WEBCONFIG_H

#!/bin/sh
# Starts the bundled program. Plugin paths from the environment (a desktop
# session may set them) would lead the bundled Qt to the system's plugins,
# built against another Qt; qt.conf beside the program names the bundled ones.
unset QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH
exec /usr/lib/tallowick-calculator/bin/tallowick-calculator "$@"

#!/bin/sh
# Starts the bundled program. Plugin paths from the environment (a desktop
# session may set them) would lead the bundled Qt to the system's plugins,
# built against another Qt; qt.conf beside the program names the bundled ones.
unset QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH
# What the program's autostart entry is to start, in its place.
export TALLOWICK_LAUNCHER=/usr/bin/tallowick-calculator
exec /usr/lib/tallowick-calculator/bin/tallowick-calculator "$@"

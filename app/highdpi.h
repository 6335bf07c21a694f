#ifndef HIGHDPI_H
#define HIGHDPI_H

namespace HighDpi {
// Makes every window keep its size in logical pixels, drawn at the screen's
// scale; must run before the application object exists.
void enable();
}

#endif // HIGHDPI_H

// The sprite atlas sprites.png (256 x 256): characters, effects and their cells.
#pragma once

#include "Image.h"

Image makeSprites();
// The alien's first slow-march frame and the cannon at their design size, for the title.
Image alienArt();
Image cannonArt();

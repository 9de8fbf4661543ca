// title.png: the title picture and the three banners stacked in one column.
#pragma once

#include "Image.h"

// 256 x 512: rows 0..255 title picture, 256..319 "press space", 320..383 won, 384..511 lost.
Image makeTitle();

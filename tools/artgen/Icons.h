// The application icons: the alien over the cannon, cut from the sprite atlas and scaled up.
#pragma once

#include <vector>

#include "Image.h"

struct IconFile {
    int size; // pixels across and down
    Image image;
};

// One square icon per size that desktops ask for, each a whole-number enlargement of the
// sprites as the game's 640 x 480 window shows them, so every size stays crisp.
std::vector<IconFile> makeIcons(const Image& sprites);

// The application icons: the alien over the cannon, cut from the sprite atlas and scaled up.
#pragma once

#include <string>
#include <vector>

#include "Image.h"

struct IconFile {
    std::string name; // file name, such as "morbleck-48.png"
    Image image;
};

// One square icon per size that desktops ask for, each a whole-number enlargement of the
// sprites as the game's 640 x 480 window shows them, so every size stays crisp.
std::vector<IconFile> makeIcons(const Image& sprites);

// The web page's icons: the favicon, the home-screen icons that browsers ask a web app for, and
// maskable ones on an opaque black square, the picture inside the circle that every mask keeps.
std::vector<IconFile> makeWebIcons(const Image& sprites);

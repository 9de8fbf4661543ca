// The game's sound effects, each rendered from its own recipe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundFile {
    std::string name; // file name under snd/
    std::vector<int16_t> samples;
};

std::vector<SoundFile> makeSounds();

// The game's music: a score that follows the fight in three layers, and two cues for its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MusicFile {
    std::string name;             // file name under music/
    std::vector<int16_t> samples; // interleaved left, right
    uint32_t serial;              // the Ogg stream's serial number
};

std::vector<MusicFile> makeMusic();

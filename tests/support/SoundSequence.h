// A fixed list of sound starts, mixed from the game's sound files as SDL_mixer mixes them, for
// the tests of the master bus on the desktop and in the page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundStart {
    double seconds;
    std::string file; // in data/snd
};

const int kSequenceRate = 44100;
const int kSequenceChannels = 2;

// Reads "seconds file" lines; lines that start with '#' are comments. Empty on failure, with
// `error` saying why.
std::vector<SoundStart> readSoundStarts(const std::string& path, std::string& error);

// The starts mixed into interleaved 16-bit stereo at 44100 Hz, until `seconds` after the last
// start: each sound file (mono, 16-bit, 44100 Hz) at full level on both channels, the sum cut
// at full scale, as SDL_mixer plays them. Empty on failure, with `error` saying why.
std::vector<int16_t> mixSoundStarts(const std::vector<SoundStart>& starts,
                                    const std::string& soundDir, double seconds,
                                    std::string& error);

// Writes samples as raw 16-bit little-endian; false if the file cannot be written.
bool writeRawSamples(const std::string& path, const std::vector<int16_t>& samples);

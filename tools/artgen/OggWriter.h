// Ogg Vorbis encoding of 16-bit stereo PCM at 44100 Hz, the same bytes on every run.
#pragma once

#include <cstdint>
#include <vector>

// `samples` are interleaved left, right. `serial` names the stream inside the file: Ogg
// encoders usually pick it at random, which would change the bytes on every run.
std::vector<uint8_t> encodeOgg(const std::vector<int16_t>& samples, uint32_t serial);

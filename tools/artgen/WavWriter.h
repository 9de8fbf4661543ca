// RIFF/WAVE encoding of 16-bit mono PCM at 44100 Hz.
#pragma once

#include <cstdint>
#include <vector>

const int kSampleRate = 44100;

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples);

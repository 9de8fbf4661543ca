// The game's step: the frame length for which every number of the game was made.
#pragma once

#include <cstdint>

// The game's motions, limits and chances were made for frames of 16 ms. It now runs by each
// frame's real milliseconds, and every rate of its own is a number per step over this: 8 units
// per step is 8.0f / kStepMs units per ms, and update n of a game in 16 ms frames is the moment
// its clock reaches n x kStepMs.
constexpr int32_t kStepMs = 16;

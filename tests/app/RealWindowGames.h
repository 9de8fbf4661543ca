// The two scripted games played in the real window, landed then won, by the whole-game test and
// by the screenshot tool: what makes them reach every pattern, and the limits that stop a broken
// game.
#pragma once

// With fresh pattern counters, this seed takes the aiming player through every pattern.
const unsigned kRealWindowGameSeed = 2011;
const char* const kGameCaption = "Morbleck";
// Far more frames than either game needs at 16 ms or more each; only there to stop a broken
// game from running on.
const int kGameFrameLimit = 20000;
// Frames to wait for a key press to take effect, or for a picture to reach the X server.
const int kSettleFrameLimit = 120;
// In the landed game the player stops aiming once the alien is this wide (the first step of its
// second grow), and the alien then lands.
const float kStopAimingWidth = 64;

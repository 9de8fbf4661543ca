// The master bus's settings: the desktop's bus, the page's (the same code in WebAssembly), and the
// Web Audio nodes that stand in for it where the page has no audio worklet. For those,
// web/MasterBus.cmake reads each `const double kBus... = number;` below into the page's script,
// and stops the configure at any statement here that is not one.
#pragma once

// The compressor: the peak level of the whole mix above which its gain falls, and how much.
// Each sound's own peaks pass the threshold, so its gain falls in proportion to how much of the
// time sounds play: sparse play keeps most of the make-up gain, a busy fight much less. Measured
// on recorded games (EBU R128): random keys -27.2 -> -24.1 LUFS, aimed at three shots a second
// -24.3 -> -22.4, the scripted games that fire every other frame -21.8 -> -21.4.
const double kBusThresholdDb = -30.0;
const double kBusRatio = 4.0;
// How fast the gain falls when a loud sound starts, and how fast it comes back: slow enough
// that the gain follows how busy play is rather than each waveform or each hit.
const double kBusAttackMs = 50.0;
const double kBusReleaseMs = 400.0;
// Gain after the compressor, applied to everything.
const double kBusMakeupDb = 5.75;

// The limiter: no true peak of the mix goes above this (a little under the -1 dBTP that games
// are delivered at, for the meter's own error), looking this far ahead so that it never clips.
const double kBusCeilingDbtp = -1.5;
const double kBusLookaheadMs = 1.5;
const double kBusLimiterReleaseMs = 60.0;

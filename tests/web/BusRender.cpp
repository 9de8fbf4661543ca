// Mixes the master bus's list of sound starts as the desktop game plays them, through the
// desktop's bus, for the browser test to compare the page's Web Audio graph with.
//
// Usage: bus_render SOUND_STARTS SOUND_DIR OUTPUT_RAW
// OUTPUT_RAW receives 16-bit little-endian stereo at 44100 Hz.
#include "audio/MasterBus.h"
#include "support/SoundSequence.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The mixer's buffer as the game opens the device.
const int kBufferFrames = 2048;
// Time after the last start for every sound to end.
const double kTailSeconds = 2;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: bus_render SOUND_STARTS SOUND_DIR OUTPUT_RAW\n";
        return 2;
    }
    std::string error;
    const std::vector<SoundStart> starts = readSoundStarts(argv[1], error);
    std::vector<int16_t> mix = starts.empty()
                                   ? std::vector<int16_t>()
                                   : mixSoundStarts(starts, argv[2], kTailSeconds, error);
    if (mix.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    MasterBus bus(kSequenceRate);
    const int frames = int(mix.size()) / kSequenceChannels;
    for (int at = 0; at < frames; at += kBufferFrames) {
        bus.process(mix.data() + at * kSequenceChannels, std::min(kBufferFrames, frames - at));
    }
    if (!writeRawSamples(argv[3], mix)) {
        std::cerr << "cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}

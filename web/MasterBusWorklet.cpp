// The desktop's master bus for the page's audio worklet: compiled on its own to a small
// WebAssembly module (web.cmake), which the worklet's processor runs on each block of the mix.
#include "audio/MasterBus.h"

#include <emscripten/emscripten.h>

#include <new>

namespace {

// Web Audio's render quantum: the processor hands over at most this many frames at once.
const int kBlockFrames = 128;

// One bus to a module instance, and the processor makes one instance for each bus: no heap, so
// the module needs nothing from the page but its own memory.
alignas(MasterBus) unsigned char busStorage[sizeof(MasterBus)];
MasterBus* bus = nullptr;
float block[kBlockFrames * MasterBus::kChannels];

} // namespace

extern "C" {

// Starts the bus at the context's rate; returns where the processor puts each block's
// interleaved frames, and finds them changed after masterBusProcess.
EMSCRIPTEN_KEEPALIVE float* masterBusStart(int sampleRate)
{
    bus = new (busStorage) MasterBus(sampleRate);
    return block;
}

EMSCRIPTEN_KEEPALIVE int masterBusBlockFrames()
{
    return kBlockFrames;
}

EMSCRIPTEN_KEEPALIVE void masterBusProcess(int frames)
{
    bus->process(block, frames);
}
}

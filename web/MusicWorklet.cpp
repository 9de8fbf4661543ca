// The desktop's MusicMix for the page's audio worklet: compiled into the master bus's module, it
// mixes the music's layers a block at a time for the bus's processor, which adds them to the
// bus's input as the desktop's music hook writes them under the effects (bus-worklet.mjs).
#include "audio/MusicMix.h"

#include <emscripten/emscripten.h>

#include <new>

namespace {

// Web Audio's render quantum, as in MasterBusWorklet.cpp.
const int kBlockFrames = 128;
const int kBlockSamples = kBlockFrames * MusicMix::kChannels;
// The score's bar (tools/artgen/Music.cpp): 70560 frames at the 44100 a second it is written
// at. The browser decodes it at its audio context's rate, where the bar keeps its 1.6 s.
const int64_t kScoreBarFrames = 70560;
const int64_t kScoreRate = 44100;

// One mix to a module instance, beside its one bus: no heap.
alignas(MusicMix) unsigned char mixStorage[sizeof(MusicMix)];
MusicMix* mix = nullptr;
int32_t barFrames = 0;
int16_t layerBlocks[MusicMix::kMaxLayers][kBlockSamples];
int16_t mixedBlock[kBlockSamples];

} // namespace

extern "C" {

// Sets the mix up at the context's rate; returns the frames of a bar at that rate.
EMSCRIPTEN_KEEPALIVE int musicStart(int sampleRate)
{
    barFrames = int32_t((kScoreBarFrames * sampleRate + kScoreRate / 2) / kScoreRate);
    mix = new (mixStorage) MusicMix(barFrames, sampleRate);
    return barFrames;
}

// Where the processor puts each block's interleaved 16-bit frames of layer `layer`, and where it
// finds them mixed after musicMix.
EMSCRIPTEN_KEEPALIVE int16_t* musicLayerBlock(int layer)
{
    return layerBlocks[layer];
}

EMSCRIPTEN_KEEPALIVE int16_t* musicMixedBlock()
{
    return mixedBlock;
}

EMSCRIPTEN_KEEPALIVE void musicPlay(int layerCount, int layers)
{
    mix->start(layerCount, layers);
}

EMSCRIPTEN_KEEPALIVE void musicSetLayers(int layers)
{
    mix->setLayers(layers);
}

EMSCRIPTEN_KEEPALIVE void musicSetMuted(int muted)
{
    mix->setMuted(muted != 0);
}

EMSCRIPTEN_KEEPALIVE void musicFadeOut()
{
    mix->fadeOut();
}

EMSCRIPTEN_KEEPALIVE void musicStop()
{
    mix->stop();
}

EMSCRIPTEN_KEEPALIVE int musicPlaying()
{
    return mix->playing() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int musicHeardLayers()
{
    return mix->heardLayers();
}

EMSCRIPTEN_KEEPALIVE void musicMix(int frames)
{
    const int16_t* layers[MusicMix::kMaxLayers];
    for (int i = 0; i < MusicMix::kMaxLayers; ++i) {
        layers[i] = layerBlocks[i];
    }
    mix->mix(layers, mixedBlock, frames);
}
}

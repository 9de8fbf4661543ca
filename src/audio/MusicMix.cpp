// Bar lines, gain ramps and the sum of the layers.
#include "audio/MusicMix.h"

#include <algorithm>
#include <cmath>

// The products are taken in 64 bits before the division. At 44100 Hz the fade lasts 13230 frames
// and the mute ramp 882. barFrames must not be 0, because mix divides by it.
MusicMix::MusicMix(int32_t barFrames, int32_t sampleRate)
    : barFrames(barFrames), fadeFrames(int32_t(int64_t(sampleRate) * kFadeMs / 1000)),
      muteRampFrames(int32_t(int64_t(sampleRate) * kMuteRampMs / 1000))
{
}

void MusicMix::start(int count, int layers)
{
    active = true;
    layerCount = std::clamp(count, 0, kMaxLayers);
    heard = std::clamp(layers, 0, layerCount);
    wanted = heard;
    frame = 0;
    fading = false;
    fadeGain = 1;
    // Set outright instead of ramped, so muted music is silent from its first frame.
    muteGain = mutedWanted ? 0.0f : 1.0f;
}

void MusicMix::setLayers(int layers)
{
    wanted = std::clamp(layers, 0, layerCount);
    // The first mixed frame would take the new count anyway; setting it here lets heardLayers
    // agree before then.
    if (frame == 0) {
        heard = wanted;
    }
}

void MusicMix::setMuted(bool muted)
{
    mutedWanted = muted;
}

void MusicMix::fadeOut()
{
    // Stopped music has nothing to fade, and a repeated call does not restart a fade under way.
    fading = active;
}

void MusicMix::stop()
{
    active = false;
    fading = false;
}

void MusicMix::mix(const int16_t* const layers[], int16_t* out, int frames)
{
    const float muteStep = 1.0f / float(std::max(muteRampFrames, 1));
    const float fadeStep = 1.0f / float(std::max(fadeFrames, 1));
    for (int i = 0; i < frames; ++i) {
        int16_t* outFrame = out + i * kChannels;
        if (!active) {
            outFrame[0] = outFrame[1] = 0;
            continue;
        }
        if (frame % barFrames == 0) {
            heard = wanted;
        }
        const float muteTarget = mutedWanted ? 0.0f : 1.0f;
        if (muteGain < muteTarget) {
            muteGain = std::min(muteTarget, muteGain + muteStep);
        } else if (muteGain > muteTarget) {
            muteGain = std::max(muteTarget, muteGain - muteStep);
        }
        if (fading) {
            fadeGain = std::max(0.0f, fadeGain - fadeStep);
        }
        const float gain = muteGain * fadeGain;
        for (int c = 0; c < kChannels; ++c) {
            float sum = 0;
            for (int layer = 0; layer < heard; ++layer) {
                sum += float(layers[layer][i * kChannels + c]);
            }
            // Three layers at full scale can add up to about 98000, far outside 16 bits, so the
            // sum is clamped before it is narrowed.
            outFrame[c] = int16_t(std::lround(std::clamp(sum * gain, -32767.0f, 32767.0f)));
        }
        ++frame;
        // The rest of the buffer is then filled with zeros by the inactive branch.
        if (fading && fadeGain <= 0.0f) {
            active = false;
            fading = false;
        }
    }
}

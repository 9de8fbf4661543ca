// A hard-knee peak compressor whose gain falls at the attack rate and comes back at the release
// rate, as the browser's DynamicsCompressorNode does with the same settings.
#include "audio/BusCompressor.h"

#include "audio/MasterBusSettings.h"

#include <cmath>

namespace {

// Below this a frame counts as silence: no reduction, and no logarithm of zero.
const float kSilence = 1e-6f;
// A reduction this close to what is wanted changes the gain by a rounding step or two of a
// float; it goes the rest of the way at once. Left to approach zero in the release, it would
// become a denormal number after half a minute of silence and stay one, slowing every frame.
const float kSettledDb = 1e-6f;

float smoothing(double milliseconds, int sampleRate)
{
    return float(1.0 - std::exp(-1000.0 / (milliseconds * sampleRate)));
}

} // namespace

BusCompressor::BusCompressor(int sampleRate)
    : attackCoefficient(smoothing(kBusAttackMs, sampleRate)),
      releaseCoefficient(smoothing(kBusReleaseMs, sampleRate)), makeupDb(float(kBusMakeupDb))
{
}

float BusCompressor::gainFor(float peak)
{
    float wanted = 0;
    if (peak > kSilence) {
        const float over = 20 * std::log10(peak) - float(kBusThresholdDb);
        if (over > 0) {
            wanted = over * float(1 - 1 / kBusRatio);
        }
    }
    const float rate = wanted > reductionDb ? attackCoefficient : releaseCoefficient;
    reductionDb += (wanted - reductionDb) * rate;
    if (std::fabs(reductionDb - wanted) < kSettledDb) {
        reductionDb = wanted;
    }
    return std::pow(10.0f, (makeupDb - reductionDb) / 20);
}

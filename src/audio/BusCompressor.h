// The master bus's compressor: one gain for both channels, from the peak of the mix.
#pragma once

class BusCompressor {
public:
    explicit BusCompressor(int sampleRate);

    // The gain for a frame whose louder channel has this absolute value (full scale is 1),
    // make-up included. Each call is the next frame.
    float gainFor(float peak);
    // The gain reduction reached so far, in dB.
    float reduction() const { return reductionDb; }

private:
    float attackCoefficient;
    float releaseCoefficient;
    float makeupDb;
    // The gain reduction in dB (0 or more) that the detector has reached.
    float reductionDb = 0;
};

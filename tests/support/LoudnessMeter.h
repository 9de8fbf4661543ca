// Loudness of a recording as the EBU R128 meter of Debian's ffmpeg reads it.
#pragma once

#include <string>

struct Loudness {
    bool measured = false;
    std::string error; // why nothing was measured
    double integratedLufs = 0;
    double truePeakDbtp = 0;
    double samplePeakDbfs = 0;
};

// Measures raw signed 16-bit little-endian interleaved samples, as SDL's disk audio driver
// writes them, with ffmpeg's ebur128 filter: integrated loudness, true peak and sample peak.
// `scratchDir` receives ffmpeg's log.
Loudness measureLoudness(const std::string& rawPath, int rate, int channels,
                         const std::string& scratchDir);

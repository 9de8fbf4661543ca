// Reading the list of sound starts, and mixing it offline from the sound files.
#include "SoundSequence.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A sound file's samples, or empty with `error` set.
std::vector<int16_t> loadMono(const std::string& path, std::string& error)
{
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &wav, &buffer, &length) == nullptr) {
        error = path + ": " + SDL_GetError();
        return {};
    }
    std::vector<int16_t> samples;
    // Nothing is converted: a file in another format is refused, since the mixer adds samples one
    // to one.
    if (wav.format == AUDIO_S16LSB && wav.channels == 1 && wav.freq == kSequenceRate) {
        // length is in bytes, two to a sample.
        samples.resize(length / 2);
        std::copy(buffer, buffer + samples.size() * 2, reinterpret_cast<Uint8*>(samples.data()));
    } else {
        error = path + " is not mono 16-bit at 44100 Hz";
    }
    // Reached on both branches, as SDL allocated the buffer.
    SDL_FreeWAV(buffer);
    return samples;
}

} // namespace

std::vector<SoundStart> readSoundStarts(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return {};
    }
    std::vector<SoundStart> starts;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        SoundStart start;
        // The name ends at white space, and further fields on the line are ignored. One malformed
        // line drops the starts read so far.
        if (!(fields >> start.seconds >> start.file)) {
            error = path + ": not \"seconds file\": " + line;
            return {};
        }
        starts.push_back(start);
    }
    if (starts.empty()) {
        error = path + " lists no sound";
    }
    return starts;
}

// Two passes: the first loads the sounds and finds the last start, which fixes the length; the
// second adds the samples in. The starts need not be in time order.
std::vector<int16_t> mixSoundStarts(const std::vector<SoundStart>& starts,
                                    const std::string& soundDir, double seconds, std::string& error)
{
    std::map<std::string, std::vector<int16_t>> sounds;
    double last = 0;
    for (const SoundStart& start : starts) {
        // A file used by several starts is loaded once.
        if (sounds.count(start.file) == 0) {
            sounds[start.file] = loadMono(soundDir + "/" + start.file, error);
            if (sounds[start.file].empty()) {
                return {};
            }
        }
        last = std::max(last, start.seconds);
    }
    // A last start at 2.0 s and 1.5 more seconds give 154350 frames.
    const size_t frames = size_t(std::lround((last + seconds) * kSequenceRate));
    // Summed as int, so overlapping sounds do not wrap before the cut to 16 bits.
    std::vector<int> sum(frames, 0);
    for (const SoundStart& start : starts) {
        const size_t from = size_t(std::lround(start.seconds * kSequenceRate));
        const std::vector<int16_t>& sound = sounds[start.file];
        // A sound that runs past the end of the mix is cut there.
        for (size_t i = 0; i < sound.size() && from + i < frames; ++i) {
            sum[from + i] += sound[i];
        }
    }
    std::vector<int16_t> mix(frames * kSequenceChannels);
    for (size_t i = 0; i < frames; ++i) {
        // 30000 and 10000 add up to 40000, which becomes 32767.
        const int16_t sample = int16_t(std::clamp(sum[i], -32768, 32767));
        for (int c = 0; c < kSequenceChannels; ++c) {
            mix[i * kSequenceChannels + size_t(c)] = sample;
        }
    }
    return mix;
}

bool writeRawSamples(const std::string& path, const std::vector<int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary);
    for (int16_t sample : samples) {
        // Split by value, so the low byte comes first on any machine: -2 is written as FE FF.
        const uint16_t bits = uint16_t(sample);
        out.put(char(bits & 0xff));
        out.put(char(bits >> 8));
    }
    return bool(out);
}

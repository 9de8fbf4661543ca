// Writes the canonical 44-byte WAV header followed by little-endian samples.
#include "WavWriter.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so 44100 (0x0000AC44) goes out as 44 AC 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Copies exactly four characters without the terminator, so a tag shorter than four needs its
// padding space, as in "fmt ".
void putTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples)
{
    const uint32_t channels = 1, bits = 16;
    const uint32_t blockAlign = channels * bits / 8;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * blockAlign;

    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // Counts all that follows this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data
    // chunk's header, then the samples.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    putTag(out, "data");
    // Always even at two bytes a sample, so the chunk needs no pad byte.
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return out;
}

// PNG files without a compression library: chunks, CRCs and a zlib stream of stored blocks.
#include "PngEncoder.h"

#include <algorithm>

namespace {

// Builds a PNG file in memory as one string. encodePng puts a filter byte before each row, wraps
// the rows in a zlib stream that stores them uncompressed, and writes the chunks in file order
// through appendChunk, which adds length and checksum. This function is that checksum, a CRC-32
// taken bit by bit.
uint32_t crc32Of(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void appendBigEndian32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += char((value >> shift) & 0xFF);
    }
}

void appendChunk(std::string& out, const char* type, const std::string& data)
{
    appendBigEndian32(out, uint32_t(data.size()));
    const std::string typed = std::string(type) + data;
    out += typed;
    appendBigEndian32(out, crc32Of(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string zlibStored(const std::string& data)
{
    std::string out("\x78\x01", 2);
    size_t offset = 0;
    // Runs at least once, so empty data still gets its final block. The length field has 16 bits,
    // so 70000 bytes become blocks of 65535 and 4465.
    do {
        const size_t length = std::min<size_t>(data.size() - offset, 65535);
        const bool last = offset + length == data.size();
        out += char(last ? 1 : 0);
        out += char(length & 0xFF);
        out += char(length >> 8);
        // The length again with its bits inverted: 5 is stored as 05 00 FA FF.
        out += char(~length & 0xFF);
        out += char((~length >> 8) & 0xFF);
        out.append(data, offset, length);
        offset += length;
    } while (offset < data.size());

    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    appendBigEndian32(out, (b << 16) | a);
    return out;
}

int channelsOf(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 6:
        return 4;
    default:
        return 1;
    }
}

} // namespace

std::string encodePng(const PngImage& image)
{
    std::string header;
    appendBigEndian32(header, uint32_t(image.width));
    appendBigEndian32(header, uint32_t(image.height));
    header += char(image.bitDepth);
    header += char(image.colourType);
    header += std::string(3, '\0'); // deflate, adaptive filtering, no interlace

    const size_t bitsPerRow =
        size_t(image.width) * size_t(channelsOf(image.colourType)) * size_t(image.bitDepth);
    // Rows start on whole bytes: 10 palette pixels of 1 bit take 2 bytes.
    const size_t rowBytes = (bitsPerRow + 7) / 8;
    std::string filtered;
    for (int row = 0; row < image.height; ++row) {
        filtered += '\0'; // filter type None
        // samples must hold at least height times rowBytes bytes.
        const auto* start = image.samples.data() + size_t(row) * rowBytes;
        filtered.append(reinterpret_cast<const char*>(start), rowBytes);
    }

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    // A reader needs the palette before tRNS, and both before IDAT.
    if (!image.palette.empty()) {
        appendChunk(png, "PLTE", std::string(image.palette.begin(), image.palette.end()));
    }
    if (!image.transparency.empty()) {
        appendChunk(png, "tRNS", std::string(image.transparency.begin(), image.transparency.end()));
    }
    appendChunk(png, "IDAT", zlibStored(filtered));
    appendChunk(png, "IEND", "");
    return png;
}

// PNG container, CRC32/Adler32 and a small deterministic deflate encoder.
#include "PngWriter.h"

#include <algorithm>
#include <cstdio>

namespace {

const int kWindow = 32768;
const int kMinMatch = 3;
const int kMaxMatch = 258;
// Caps the earlier positions tried per match, trading some compression for a bounded search on
// repetitive data.
const int kMaxChain = 128;
const int kHashBits = 15;

// Indexed by length symbol minus 257: the shortest length of each symbol, with the number of extra
// bits that reach the lengths above it in the table below.
const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Gathers bits into bytes from the lowest bit up and appends each full byte to the caller's
// vector, which must outlive the writer. Nothing else may append to that vector until flush has
// written the last partial byte.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out(out) {}

    // Deflate packs ordinary values least significant bit first.
    void bits(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    // Huffman codes go most significant bit first.
    void code(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    void flush()
    {
        // On a byte boundary there is nothing pending, so no stray zero byte is added.
        if (used > 0)
            out.push_back(current);
        current = 0;
        used = 0;
    }

private:
    void bit(uint32_t b)
    {
        current |= static_cast<uint8_t>(b << used);
        if (++used == 8)
            flush();
    }
    std::vector<uint8_t>& out;
    uint8_t current = 0;
    int used = 0;
};

// Maps a symbol to its fixed Huffman code. It serves literals (0 to 255), the end of block (256)
// and the length symbols from writeMatch. Byte 65 gives 0x30 + 65 = 0x71 in 8 bits; 256 gives
// seven zero bits.
void writeLiteral(BitWriter& bw, int symbol)
{
    if (symbol < 144)
        bw.code(0x30 + symbol, 8);
    else if (symbol < 256)
        bw.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        bw.code(symbol - 256, 7);
    else
        bw.code(0xC0 + symbol - 280, 8);
}

// Scans each table from the top for the largest base that fits. Length 20 takes base 19, symbol
// 269, and the value 1 in 2 extra bits; distance 100 takes base 97, code 13, and the value 3 in 5
// extra bits. Starting at the top also gives length 258 its own symbol instead of the one based at
// 227.
void writeMatch(BitWriter& bw, int length, int distance)
{
    int li = 28;
    while (kLengthBase[li] > length)
        --li;
    writeLiteral(bw, 257 + li);
    bw.bits(length - kLengthBase[li], kLengthExtra[li]);
    int di = 29;
    while (kDistBase[di] > distance)
        --di;
    bw.code(di, 5);
    bw.bits(distance - kDistBase[di], kDistExtra[di]);
}

// Reads three bytes, so callers first check that i + kMinMatch is within the data. Different
// triples may share a hash; the byte comparison in zlibCompress sorts them out.
uint32_t hashAt(const std::vector<uint8_t>& d, size_t i)
{
    uint32_t v = d[i] | (d[i + 1] << 8) | (d[i + 2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

void appendBigEndian(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void appendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    // The length counts the data alone, while the checksum covers the type and the data.
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    appendBigEndian(png, crc32(body.data(), body.size()));
}

} // namespace

// The inversions on entry and exit cancel between calls, so passing an earlier result as `crc`
// continues that checksum over further bytes.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size)
{
    // Starting `a` at 1 makes the checksum of empty input 1. Reducing at each step keeps both sums
    // below 65521, so they fit the two 16-bit halves.
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Greedy LZ77 in one fixed-Huffman block, between the zlib header and the Adler-32 of the
// uncompressed data. Empty input still gives a valid stream, with just the end-of-block symbol.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out = {0x78, 0x01};
    BitWriter bw(out);
    bw.bits(1, 1); // final block
    bw.bits(1, 2); // fixed Huffman codes

    // `head` holds the newest position for each hash and `prev` links each position to the one
    // before it with the same hash, as a ring of kWindow slots. Positions must be inserted in
    // rising order, so that a chain runs from near to far.
    std::vector<int> head(1 << kHashBits, -1);
    std::vector<int> prev(kWindow, -1);
    auto insert = [&](size_t pos) {
        if (pos + kMinMatch > data.size())
            return;
        uint32_t h = hashAt(data, pos);
        prev[pos % kWindow] = head[h];
        head[h] = static_cast<int>(pos);
    };

    size_t i = 0;
    while (i < data.size()) {
        int bestLen = 0, bestDist = 0;
        if (i + kMinMatch <= data.size()) {
            int candidate = head[hashAt(data, i)];
            int limit = static_cast<int>(std::min<size_t>(kMaxMatch, data.size() - i));
            for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                int dist = static_cast<int>(i) - candidate;
                // Candidates further down the chain are older still, so the search can stop here.
                if (dist > kWindow - 1)
                    break;
                int len = 0;
                // The match may run past i into the bytes being coded: five equal bytes become one
                // literal and a match of length 4 at distance 1.
                while (len < limit && data[candidate + len] == data[i + len])
                    ++len;
                // On a tie the earlier find stays, which is the nearer one and needs no more
                // distance bits.
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = dist;
                    if (len == limit)
                        break;
                }
                int next = prev[candidate % kWindow];
                if (next >= candidate)
                    break; // slot reused by a newer position: the chain is exhausted
                candidate = next;
            }
        }
        if (bestLen >= kMinMatch) {
            writeMatch(bw, bestLen, bestDist);
            // Every position inside the match is entered too, so later matches can start in its
            // middle.
            for (int k = 0; k < bestLen; ++k)
                insert(i + k);
            i += bestLen;
        } else {
            writeLiteral(bw, data[i]);
            insert(i);
            ++i;
        }
    }
    writeLiteral(bw, 256);
    // The checksum must begin on a whole byte, so the last one is padded with zero bits first.
    bw.flush();
    appendBigEndian(out, adler32(data.data(), data.size()));
    return out;
}

std::vector<uint8_t> encodePng(const Image& image)
{
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> png(signature, signature + 8);

    std::vector<uint8_t> header;
    appendBigEndian(header, static_cast<uint32_t>(image.width()));
    appendBigEndian(header, static_cast<uint32_t>(image.height()));
    // Eight bits per channel, RGBA, standard compression and filtering, no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendChunk(png, "IHDR", header);

    std::vector<uint8_t> raw;
    size_t rowBytes = static_cast<size_t>(image.width()) * 4;
    raw.reserve((rowBytes + 1) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        // Each row starts with its filter type, 0 for unfiltered, hence the rowBytes + 1 above.
        raw.push_back(0);
        auto row = image.bytes().begin() + static_cast<long>(rowBytes * y);
        raw.insert(raw.end(), row, row + static_cast<long>(rowBytes));
    }
    appendChunk(png, "IDAT", zlibCompress(raw));
    appendChunk(png, "IEND", {});
    return png;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it can also report
    // an error in writing out buffered data.
    return std::fclose(f) == 0 && ok;
}

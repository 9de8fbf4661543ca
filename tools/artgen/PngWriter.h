// PNG encoding of an RGBA image, with a self-contained zlib stream so the bytes never depend on the
// host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size);

// zlib stream of one fixed-Huffman deflate block with greedy LZ77 matching.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data);

// 8-bit RGBA (colour type 6), no interlace, filter 0 on every row.
std::vector<uint8_t> encodePng(const Image& image);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

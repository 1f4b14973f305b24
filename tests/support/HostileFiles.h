#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Small files that declare or expand into far more than they hold, made on the spot so that no such file is
// kept in the tree.
namespace testing_support {

// A valid black PNG (8-bit grey, one channel) of the given size. Deflate shrinks its rows some 1,030 times,
// so 10000x10000 takes about 97 KB. `paddingBytes` more go into a private chunk that readers skip, for a file
// as large as one whose pixels are paid for by its size (0.8 MB of 14142x14142 passes a budget of a pixel per
// thousandth of a byte).
std::string flatBlackPng(int width, int height, std::size_t paddingBytes = 0);

// An SVG of `levels` groups, each made of two <use> references to the one before: a few hundred bytes per
// level that expand to 2^levels rectangles.
std::string svgUseBomb(int levels);

// The head of a baseline JPEG of `width` x `height` with `components` components sampled alike: quantisation and
// Huffman tables of one code each and the header of its one scan, whose data is for the caller to add (a sparse
// tail of zeros, say).
std::string jpegHeadBeforeScanData(int width, int height, int components);

// `webp` (a still) with its RIFF header saying `riffBytes` follow it.
std::string webpClaiming(std::string webp, std::uint32_t riffBytes);

} // namespace testing_support

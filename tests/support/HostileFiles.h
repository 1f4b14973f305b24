#pragma once

#include <string>

// Small files that declare or expand into far more than they hold, made on the spot so that no such file is
// kept in the tree.
namespace testing_support {

// A valid black PNG (8-bit grey, one channel) of the given size. Deflate shrinks its rows some 1,030 times,
// so 10000x10000 takes about 97 KB.
std::string flatBlackPng(int width, int height);

// An SVG of `levels` groups, each made of two <use> references to the one before: a few hundred bytes per
// level that expand to 2^levels rectangles.
std::string svgUseBomb(int levels);

} // namespace testing_support

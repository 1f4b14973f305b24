/*
 * Makes PNG content in memory and writes files for the tests, so that they need no stored
 * pictures.
 */
#pragma once

// What the sticker browser's tests make on disk.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace sticker_browser_test {

inline std::string pngBytes(double width = 8, double height = 8)
{
    auto bitmap = gfx::BitmapContext::create({ width, height }, 1).value();
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    return std::string(png.begin(), png.end());
}

inline void write(const std::filesystem::path& file, const std::string& content)
{
    // Opening a file for output doesn't make its missing folders, so they come first; folders
    // already there are no error.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

} // namespace sticker_browser_test

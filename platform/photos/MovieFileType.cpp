/*
 * Reads the box type at bytes 4 to 7 and the major brand at 8 to 11, and turns the brand into an
 * extension.
 */
#include "platform/photos/MovieFileType.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace photos {

const char* movieExtension(std::span<const uint8_t> head)
{
    if (head.size() < 12)
        return nullptr;
    auto text = [&](size_t offset) { return std::string_view(reinterpret_cast<const char*>(head.data()) + offset, 4); };
    if (text(4) != "ftyp")
        return nullptr;
    static constexpr std::array<std::string_view, 16> kNotMovies { "M4A ", "M4B ", "M4P ", "F4A ", "F4B ", "heic",
        "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis", "avio" };
    auto brand = text(8);
    if (std::ranges::find(kNotMovies, brand) != kNotMovies.end())
        return nullptr;
    // A brand that is not listed above counts as MPEG-4, "isom" for example.
    return brand == "qt  " ? "mov" : "mp4";
}

} // namespace photos

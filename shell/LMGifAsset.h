#pragma once

#include <optional>
#include <string>

namespace shell {

// One featured GIF: where it lives and, once known, its size. A value type.
struct LMGifAsset {
    std::string url;
    bool isSetSize { false };
    std::optional<double> width;
    std::optional<double> height;
    // The small copy rows and cells play, where the bundle has one; the GIF itself goes onto a canvas.
    std::optional<std::string> thumbnailUrl;

    const std::string& shownUrl() const { return thumbnailUrl ? *thumbnailUrl : url; }
};

} // namespace shell

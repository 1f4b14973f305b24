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
};

} // namespace shell

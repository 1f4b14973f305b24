#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One row of the recent-items table "stickers"; also the object with which a picked recent sticker reaches
// the canvas. Made only by the queries. Main thread.
class LMRecentSticker {
public:
    std::int64_t id { 0 };
    std::optional<std::string> url;
    std::string fileName;
    // The extension the file was saved with; "svg" marks an SVG sticker.
    std::string imageType { "png" };
    bool isBasicShape { false };
    std::int64_t createdAt { 0 };
};

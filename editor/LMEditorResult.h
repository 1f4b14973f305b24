#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

enum class LMEditorResultType {
    image,
    gif,
    video,
};

// What one export hands to the save screen: a still image, or the bytes and file of a GIF or video.
class LMEditorResult {
public:
    LMEditorResult(LMEditorResultType type, std::optional<std::vector<std::uint8_t>> data,
        std::optional<std::filesystem::path> contentURL)
        : type(type)
        , data(std::move(data))
        , contentURL(std::move(contentURL))
    {
    }

    LMEditorResultType type;
    Ref<gfx::Image> image;
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<std::filesystem::path> contentURL;
};

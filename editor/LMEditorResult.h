#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// What one export of the canvas produced.
enum class LMEditorResultType {
    image,
    gif,
    video,
};

// What one export hands to the save screen: a still image, or the bytes and file of a GIF or video.
struct LMEditorResult {
    LMEditorResult() = default;
    LMEditorResult(LMEditorResultType type, std::optional<std::vector<std::uint8_t>> data,
        std::optional<std::filesystem::path> contentURL)
        : type(type)
        , data(std::move(data))
        , contentURL(std::move(contentURL))
    {
    }
    LMEditorResult(LMEditorResultType type, Ref<gfx::Image> image, std::optional<std::vector<std::uint8_t>> data,
        std::optional<std::filesystem::path> contentURL)
        : type(type)
        , image(std::move(image))
        , data(std::move(data))
        , contentURL(std::move(contentURL))
    {
    }

    LMEditorResultType type { LMEditorResultType::image };
    Ref<gfx::Image> image;
    std::optional<std::vector<std::uint8_t>> data;
    std::optional<std::filesystem::path> contentURL;
};

// The canvas's delegate (the editing screen): receives each finished export.
class LMEditorViewDelegate {
public:
    virtual ~LMEditorViewDelegate() = default;
    virtual void didFinishExport(const LMEditorResult&) = 0;
};

// A screen that shows one export result (the save and share screen); others reach it through the
// storyboard and hand it the result here.
class LMEditorResultReceiver {
public:
    virtual ~LMEditorResultReceiver() = default;
    virtual void showEditorResult(const LMEditorResult&) = 0;
};

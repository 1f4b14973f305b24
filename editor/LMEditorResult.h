#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// What one export of the canvas produced.
enum class LMEditorResultType {
    image,
    gif,
    video,
};

// The result of one export: a still image, GIF bytes or a video file. Handed to the save screen.
struct LMEditorResult {
    LMEditorResultType type { LMEditorResultType::image };
    Ref<gfx::Image> image;
    std::optional<std::string> data;
    std::optional<std::filesystem::path> contentURL;
};

// The canvas's delegate (the editing screen): receives each finished export.
class LMEditorViewDelegate {
public:
    virtual ~LMEditorViewDelegate() = default;
    virtual void didFinishExport(const LMEditorResult&) = 0;
};

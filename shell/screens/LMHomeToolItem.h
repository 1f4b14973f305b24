#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"

namespace gfx {
class Image;
}

namespace shell::screens {

enum class LM_Home_TOOL_TYPE {
    _NONE = 0,
    _MAGIC_AI = 1,
    _EDIT_PHOTO_VIDEO = 2,
    _EDIT_PHOTO = 3,
    _BACKGROUND_ERASER = 4,
    _BLANK_CANVAS = 5,
    _COLLAGE = 6,
    _MEME = 7,
    _EMOJI = 8,
    _APP_ICON = 9,
    _COVER = 10,
    _STICKER = 11,
};
std::optional<LM_Home_TOOL_TYPE> homeToolTypeForTesting(int rawValue);

// One tool button of the home's strip.
class LMHomeToolItem {
public:
    LM_Home_TOOL_TYPE toolType { LM_Home_TOOL_TYPE::_NONE };
    std::string iconName;
    std::string title;
    bool isNew { false };

    // Drawn when first asked (by the cell that shows it: the strip shows half its tools at launch), then kept.
    Ref<gfx::Image> icon() const;

    static Ref<LMHomeToolItem> aiImageTool();
    static Ref<LMHomeToolItem> aiStickerTool();
    static Ref<LMHomeToolItem> editPhotoOrVideo();
    static Ref<LMHomeToolItem> startWithPhoto();
    static Ref<LMHomeToolItem> backgroundEraser();
    static Ref<LMHomeToolItem> blankCanvas();
    static Ref<LMHomeToolItem> collage();
    static Ref<LMHomeToolItem> memeTool();
    static Ref<LMHomeToolItem> emojiTool();
    static Ref<LMHomeToolItem> appIconTool();
    static Ref<LMHomeToolItem> coverTool();
    static Ref<LMHomeToolItem> stickerTool();
};

} // namespace shell::screens

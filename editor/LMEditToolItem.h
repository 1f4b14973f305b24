#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "shell/AppEnumerations.h"

// The tools of the editor's tool grid. The raw value is the title the grid shows.
enum class LM_EDIT_TOOL_TYPE {
    _NONE,
    _IMAGES,
    _TEXT,
    _GRAPHICS,
    _BACKGROUND,
    _BORDER,
    _PAINT,
    _DRAW,
    _RESIZE,
    _COLLAGE,
    _CUTOUT,
    _EMOJI_BODY,
    _EMOJI_EYE,
    _EMOJI_HAND,
    _EMOJI_MOUTH,
    _EMOJI_HAIR,
    _EMOJI_HAT,
    _EMOJI_NOSE,
    _EMOJI_PROP,
    _MEME,
    _STICKER_PACKS,
};

std::string_view rawValue(LM_EDIT_TOOL_TYPE);
std::optional<LM_EDIT_TOOL_TYPE> editToolTypeFromRawValue(std::string_view);
// The title in the meme edition ("Add Image", ...), the raw value for the others.
std::string_view memeTitle(LM_EDIT_TOOL_TYPE);
// The bundle image name of the tool's icon ("" for _NONE).
std::string_view iconName(LM_EDIT_TOOL_TYPE);
// The icon name the edition actually loads: "meme_" before non-emoji icons in the meme edition,
// "emoji_edit_" before every icon in the emoji edition.
std::string editionIconName(LM_EDIT_TOOL_TYPE, shell::LM_APP_TARGET);

// The emoji part lists of the sticker catalogue, in case order.
enum class LM_EMOJI_GRAPHIC_MODE { _NONE, _BODY, _EYE, _MOUTH, _NOSE, _PROP, _HAND, _HAIR, _HAT };
// The emoji part a tool opens (_NONE for the other tools).
LM_EMOJI_GRAPHIC_MODE emojiGraphicMode(LM_EDIT_TOOL_TYPE);

// One cell of the tool grid: a tool with its title and icon.
class LMEditToolItem {
public:
    LMEditToolItem() = default;
    explicit LMEditToolItem(LM_EDIT_TOOL_TYPE, shell::LM_APP_TARGET = shell::LM_APP_TARGET::_VANTOR);

    LM_EDIT_TOOL_TYPE toolType { LM_EDIT_TOOL_TYPE::_NONE };
    Ref<gfx::Image> icon;
    std::optional<std::string> title;
};

// The tools of the grid, left to right, for a canvas in `mode`. Without a canvas the canvas-dependent
// tools (background, resize) and the emoji parts are left out.
std::vector<LM_EDIT_TOOL_TYPE> editToolTypes(
    shell::LM_MODE mode, bool hasCanvas, bool isEmojiEditMode, bool isEditableVideo);

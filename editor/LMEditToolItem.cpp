/*
 * Describes the editor's tools and decides which of them a given canvas offers. One constant table
 * holds the titles and icon name of each tool, and the lookups read it by the tool's enumeration
 * value; only the search by title walks it. LMEditToolItem combines those lookups with the app
 * edition to fix a cell's icon and title at construction. editToolTypes is separate from the
 * table: it builds the ordered list of tools from the mode and the canvas flags.
 */
#include "editor/LMEditToolItem.h"

#include <array>
#include <iterator>

#include "controls/BundleImages.h"
#include "platform/gfx/Image.h"

namespace {

struct ToolRow {
    LM_EDIT_TOOL_TYPE type;
    std::string_view title;
    std::string_view memeTitle;
    std::string_view icon;
};

// Rows must stand in the order of LM_EDIT_TOOL_TYPE, since row() uses the enumeration value as the
// index: _COLLAGE has value 9 and so reads the tenth row, "Edit Frame". A new enumerator needs its
// row at the same position.
constexpr std::array kTools {
    ToolRow { LM_EDIT_TOOL_TYPE::_NONE, "NONE", "NONE", "" },
    ToolRow { LM_EDIT_TOOL_TYPE::_IMAGES, "Images", "Add Image", "tool_images" },
    ToolRow { LM_EDIT_TOOL_TYPE::_TEXT, "Text", "Add Text", "tool_text" },
    ToolRow { LM_EDIT_TOOL_TYPE::_GRAPHICS, "Stickers", "Add Sticker", "tool_graphic" },
    ToolRow { LM_EDIT_TOOL_TYPE::_BACKGROUND, "Background", "Background", "tool_background" },
    ToolRow { LM_EDIT_TOOL_TYPE::_BORDER, "Borders", "Borders", "tool_border" },
    ToolRow { LM_EDIT_TOOL_TYPE::_PAINT, "Paint", "Paint", "tool_paint" },
    ToolRow { LM_EDIT_TOOL_TYPE::_DRAW, "Draw", "Draw", "tool_draw" },
    ToolRow { LM_EDIT_TOOL_TYPE::_RESIZE, "Resize", "Resize", "tool_resize" },
    ToolRow { LM_EDIT_TOOL_TYPE::_COLLAGE, "Edit Frame", "Edit Frame", "tool_collage" },
    ToolRow { LM_EDIT_TOOL_TYPE::_CUTOUT, "Cutouts", "Add Cutout", "tool_cutout" },
    ToolRow { LM_EDIT_TOOL_TYPE::_EMOJI_BODY, "Bodies", "Bodies", "tool_emoji_body" },
    ToolRow { LM_EDIT_TOOL_TYPE::_EMOJI_EYE, "Eyes", "Eyes", "tool_emoji_eye" },
    ToolRow { LM_EDIT_TOOL_TYPE::_EMOJI_HAND, "Hands", "Hands", "tool_emoji_hand" },
    ToolRow { LM_EDIT_TOOL_TYPE::_EMOJI_MOUTH, "Mouths", "Mouths", "tool_emoji_mouth" },
    ToolRow { LM_EDIT_TOOL_TYPE::_EMOJI_HAIR, "Hair", "Hair", "tool_emoji_hair" },
    ToolRow { LM_EDIT_TOOL_TYPE::_EMOJI_HAT, "Hats", "Hats", "tool_emoji_hat" },
    ToolRow { LM_EDIT_TOOL_TYPE::_EMOJI_NOSE, "Noses", "Noses", "tool_emoji_nose" },
    ToolRow { LM_EDIT_TOOL_TYPE::_EMOJI_PROP, "Props", "Props", "tool_emoji_prop" },
    ToolRow { LM_EDIT_TOOL_TYPE::_MEME, "Meme", "Memes", "tool_meme" },
    ToolRow { LM_EDIT_TOOL_TYPE::_STICKER_PACKS, "Packs", "Sticker Packs", "tool_sticker_packs" },
};

// There is no range check, so the argument must be a declared enumerator.
const ToolRow& row(LM_EDIT_TOOL_TYPE type)
{
    return kTools[static_cast<size_t>(type)];
}

} // namespace

std::string_view rawValue(LM_EDIT_TOOL_TYPE type)
{
    return row(type).title;
}

// Matches the whole title, case included, against the raw values only. "Text" gives _TEXT, while
// the meme title "Add Text" gives nullopt; "NONE" is a match and gives _NONE.
std::optional<LM_EDIT_TOOL_TYPE> editToolTypeFromRawValue(std::string_view text)
{
    for (auto& tool : kTools) {
        if (tool.title == text)
            return tool.type;
    }
    return std::nullopt;
}

std::string_view memeTitle(LM_EDIT_TOOL_TYPE type)
{
    return row(type).memeTitle;
}

std::string_view iconName(LM_EDIT_TOOL_TYPE type)
{
    return row(type).icon;
}

// For example, _TEXT becomes "meme_tool_text" or "emoji_edit_tool_text", and _EMOJI_HAT stays
// "tool_emoji_hat" in the meme edition but becomes "emoji_edit_tool_emoji_hat" in the emoji one.
// Other editions use the table's name as it is.
std::string editionIconName(LM_EDIT_TOOL_TYPE type, shell::LM_APP_TARGET target)
{
    std::string name(iconName(type));
    auto edition = shell::rawValue(target);
    if (edition == "meme")
        return name.find("_emoji_") != std::string::npos ? name : "meme_" + name;
    if (edition == "emoji")
        return "emoji_edit_" + name;
    return name;
}

LM_EMOJI_GRAPHIC_MODE emojiGraphicMode(LM_EDIT_TOOL_TYPE type)
{
    // Mapped case by case because the two enumerations order the parts differently: the hand is
    // third among the emoji tools but sixth among the graphic modes, so arithmetic on the values
    // would pick the wrong part.
    switch (type) {
    case LM_EDIT_TOOL_TYPE::_EMOJI_BODY:
        return LM_EMOJI_GRAPHIC_MODE::_BODY;
    case LM_EDIT_TOOL_TYPE::_EMOJI_EYE:
        return LM_EMOJI_GRAPHIC_MODE::_EYE;
    case LM_EDIT_TOOL_TYPE::_EMOJI_HAND:
        return LM_EMOJI_GRAPHIC_MODE::_HAND;
    case LM_EDIT_TOOL_TYPE::_EMOJI_MOUTH:
        return LM_EMOJI_GRAPHIC_MODE::_MOUTH;
    case LM_EDIT_TOOL_TYPE::_EMOJI_HAIR:
        return LM_EMOJI_GRAPHIC_MODE::_HAIR;
    case LM_EDIT_TOOL_TYPE::_EMOJI_HAT:
        return LM_EMOJI_GRAPHIC_MODE::_HAT;
    case LM_EDIT_TOOL_TYPE::_EMOJI_NOSE:
        return LM_EMOJI_GRAPHIC_MODE::_NOSE;
    case LM_EDIT_TOOL_TYPE::_EMOJI_PROP:
        return LM_EMOJI_GRAPHIC_MODE::_PROP;
    // A newly added emoji tool also lands here until it gets its own case.
    default:
        return LM_EMOJI_GRAPHIC_MODE::_NONE;
    }
}

// In the meme edition the title may differ from the raw value, so a cell's tool should be read
// from toolType, not looked up from its title.
LMEditToolItem::LMEditToolItem(LM_EDIT_TOOL_TYPE type, shell::LM_APP_TARGET target)
    : toolType(type)
    , icon(controls::bundledImage(editionIconName(type, target), 30))
    , title(std::string(shell::rawValue(target) == "meme" ? memeTitle(type) : rawValue(type)))
{
}

std::vector<LM_EDIT_TOOL_TYPE> editToolTypes(
    shell::LM_MODE mode, bool hasCanvas, bool isEmojiEditMode, bool isEditableVideo)
{
    using T = LM_EDIT_TOOL_TYPE;
    // The emoji parts come in this order, not in the order of the enumeration.
    static constexpr T kEmojiParts[] = { T::_EMOJI_BODY, T::_EMOJI_EYE, T::_EMOJI_MOUTH, T::_EMOJI_HAIR, T::_EMOJI_NOSE,
        T::_EMOJI_HAT, T::_EMOJI_PROP, T::_EMOJI_HAND };
    std::vector<T> tools;
    // Eight emoji parts plus at most ten other tools, the number a still canvas gets, so the
    // pushes below do not reallocate.
    tools.reserve(std::size(kEmojiParts) + 10);
    // The parts depend on these two flags alone, whatever the mode, and come ahead of the general
    // tools.
    if (hasCanvas && isEmojiEditMode) {
        for (auto part : kEmojiParts)
            tools.push_back(part);
    }
    bool stillCanvasMode
        = mode == shell::LM_MODE::_DESIGN || mode == shell::LM_MODE::_PHOTO || mode == shell::LM_MODE::_TOUCHUP;
    // Decides both background and resize, so the two appear or vanish together; an editable video
    // loses them even in a still mode.
    bool canvasTools = stillCanvasMode && hasCanvas && !isEditableVideo;
    if (canvasTools)
        tools.push_back(T::_BACKGROUND);
    if (mode == shell::LM_MODE::_COLLAGE)
        tools.push_back(T::_COLLAGE);
    // Added without a condition, so the list is never empty.
    tools.push_back(T::_TEXT);
    // The meme tools (meme text, keep calm, meme stickers); other canvases reach the first two from the text
    // tool's menu.
    if (mode == shell::LM_MODE::_MEME)
        tools.push_back(T::_MEME);
    tools.push_back(T::_GRAPHICS);
    // A collage gets its frame tool above and no images tool: its list runs _COLLAGE, _TEXT,
    // _GRAPHICS, _CUTOUT, _BORDER, _PAINT, _DRAW, _STICKER_PACKS.
    if (mode != shell::LM_MODE::_COLLAGE)
        tools.push_back(T::_IMAGES);
    tools.push_back(T::_CUTOUT);
    tools.push_back(T::_BORDER);
    if (canvasTools)
        tools.push_back(T::_RESIZE);
    tools.push_back(T::_PAINT);
    tools.push_back(T::_DRAW);
    // The bundle's sticker packs, paged in the tool area; their menu's first entry is the web sticker search. Last,
    // so that the tools a person knows keep their places.
    tools.push_back(T::_STICKER_PACKS);
    return tools;
}

/*
 * Builds the entries of the home's tool strip through makeTool, a fresh item on each call. The
 * strip's cells draw the icon and title, while a tap is resolved by toolType alone, so the type
 * decides what a tool does and the rest how it looks.
 */
#include "shell/screens/LMHomeToolItem.h"

#include "controls/BundleImages.h"
#include "platform/gfx/Image.h"

namespace shell::screens {

namespace {

    // The strip's cells show the icon at this size.
    constexpr double kIconSide = 60;

    Ref<LMHomeToolItem> makeTool(LM_Home_TOOL_TYPE type, const char* icon, const char* title, bool isNew = false)
    {
        auto item = base::makeRef<LMHomeToolItem>();
        item->toolType = type;
        item->iconName = icon;
        item->title = title;
        item->isNew = isNew;
        return item;
    }

} // namespace

// The item holds only the name; each call asks for the bundled image again.
Ref<gfx::Image> LMHomeToolItem::icon() const
{
    return controls::bundledImage(iconName, kIconSide);
}

// Relies on the enum running from 0 to _STICKER without gaps: 11 gives _STICKER, while -1 and 12
// give no value. A type added after _STICKER stays out of range until this bound moves.
std::optional<LM_Home_TOOL_TYPE> homeToolTypeForTesting(int rawValue)
{
    if (rawValue < 0 || rawValue > int(LM_Home_TOOL_TYPE::_STICKER))
        return std::nullopt;
    return LM_Home_TOOL_TYPE(rawValue);
}

// clang-format off
Ref<LMHomeToolItem> LMHomeToolItem::aiImageTool() { return makeTool(LM_Home_TOOL_TYPE::_MAGIC_AI, "home_tool_magic_ai", "Magic A.I.\nImage Maker", true); }
// Same type and icon as aiImageTool; the strip's openMagicAI tells them apart by edition.
Ref<LMHomeToolItem> LMHomeToolItem::aiStickerTool() { return makeTool(LM_Home_TOOL_TYPE::_MAGIC_AI, "home_tool_magic_ai", "Magic A.I.\nDecalio", true); }
Ref<LMHomeToolItem> LMHomeToolItem::editPhotoOrVideo() { return makeTool(LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO, "home_tool_edit_photo", "Edit Photo\nor Video"); }
// Shares its icon with editPhotoOrVideo, but its own type opens the photo chooser without videos.
Ref<LMHomeToolItem> LMHomeToolItem::startWithPhoto() { return makeTool(LM_Home_TOOL_TYPE::_EDIT_PHOTO, "home_tool_edit_photo", "Start with\nPhoto"); }
Ref<LMHomeToolItem> LMHomeToolItem::backgroundEraser() { return makeTool(LM_Home_TOOL_TYPE::_BACKGROUND_ERASER, "home_tool_background_eraser", "Background\nEraser"); }
Ref<LMHomeToolItem> LMHomeToolItem::blankCanvas() { return makeTool(LM_Home_TOOL_TYPE::_BLANK_CANVAS, "home_tool_blank_canvas", "Blank\nCanvas"); }
Ref<LMHomeToolItem> LMHomeToolItem::collage() { return makeTool(LM_Home_TOOL_TYPE::_COLLAGE, "home_tool_collage_maker", "Collage\nTemplates"); }
Ref<LMHomeToolItem> LMHomeToolItem::memeTool() { return makeTool(LM_Home_TOOL_TYPE::_MEME, "home_tool_jestora", "Jestora"); }
Ref<LMHomeToolItem> LMHomeToolItem::emojiTool() { return makeTool(LM_Home_TOOL_TYPE::_EMOJI, "home_tool_facette", "Facette"); }
Ref<LMHomeToolItem> LMHomeToolItem::appIconTool() { return makeTool(LM_Home_TOOL_TYPE::_APP_ICON, "home_tool_appglyphor", "App Glyphor"); }
Ref<LMHomeToolItem> LMHomeToolItem::coverTool() { return makeTool(LM_Home_TOOL_TYPE::_COVER, "home_tool_foliant", "Foliant"); }
Ref<LMHomeToolItem> LMHomeToolItem::stickerTool() { return makeTool(LM_Home_TOOL_TYPE::_STICKER, "home_tool_decalio", "Decalio"); }
// clang-format on

} // namespace shell::screens

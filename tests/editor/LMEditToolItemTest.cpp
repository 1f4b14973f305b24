/*
 * Checks which editing tools are offered, in what order, and how each is titled and drawn. Tables
 * of cases go through editToolTypes for the rows and through LMEditToolItem and editionIconName
 * for titles and icons. The last test covers the way back from raw text to a tool and the step
 * from an emoji tool to its graphic mode.
 */
#include "editor/LMEditToolItem.h"

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "tests/support/TempHome.h"

namespace {

// Turns tools into their raw texts so that a failed comparison prints readable names. These are
// not the titles of an edition: _IMAGES is "Images" here even where its title is "Add Image".
std::vector<std::string> titles(const std::vector<LM_EDIT_TOOL_TYPE>& tools)
{
    std::vector<std::string> names;
    for (auto tool : tools)
        names.emplace_back(rawValue(tool));
    return names;
}

TEST(LMEditToolItemTest, ToolRowsFollowModeEmojiEditingAndEditableVideo)
{
    using M = shell::LM_MODE;
    const std::vector<std::string> still { "Background", "Text", "Stickers", "Images", "Cutouts", "Borders", "Resize",
        "Paint", "Draw", "Packs" };
    // The same row as for stills without Background and Resize.
    const std::vector<std::string> video { "Text", "Stickers", "Images", "Cutouts", "Borders", "Paint", "Draw",
        "Packs" };
    const std::vector<std::string> emoji { "Bodies", "Eyes", "Mouths", "Hair", "Noses", "Hats", "Props", "Hands" };
    auto withEmoji = emoji;
    // The eight emoji tools go in front of the ten usual ones, which makes 18.
    withEmoji.insert(withEmoji.end(), still.begin(), still.end());
    struct Case {
        const char* name;
        M mode;
        bool hasCanvas;
        bool emoji;
        bool video;
        std::vector<std::string> expected;
    };
    // In the last case the missing canvas outweighs both the design mode and the emoji flag, and
    // leaves the short row also used for editable video.
    const Case cases[] = {
        { "photo", M::_PHOTO, true, false, false, still },
        { "design", M::_DESIGN, true, false, false, still },
        { "touch-up", M::_TOUCHUP, true, false, false, still },
        { "editable video", M::_PHOTO, true, false, true, video },
        { "collage", M::_COLLAGE, true, false, false,
            { "Edit Frame", "Text", "Stickers", "Cutouts", "Borders", "Paint", "Draw", "Packs" } },
        { "meme", M::_MEME, true, false, false,
            { "Text", "Meme", "Stickers", "Images", "Cutouts", "Borders", "Paint", "Draw", "Packs" } },
        { "emoji design", M::_DESIGN, true, true, false, withEmoji },
        { "no canvas", M::_DESIGN, false, true, false, video },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(editToolTypes(c.mode, c.hasCanvas, c.emoji, c.video)), c.expected);
    }
}

TEST(LMEditToolItemTest, TitlesAndIconsByEdition)
{
    testing_support::TempHome home;
    using T = LM_EDIT_TOOL_TYPE;
    using A = shell::LM_APP_TARGET;
    struct Case {
        T type;
        A target;
        const char* title;
        const char* icon;
    };
    // An edition changes only some tools: _EMOJI_EYE keeps its plain title and icon name under
    // _Jestora, while _IMAGES changes both.
    const Case cases[] = {
        { T::_IMAGES, A::_VANTOR, "Images", "tool_images" },
        { T::_IMAGES, A::_Jestora, "Add Image", "meme_tool_images" },
        { T::_TEXT, A::_Jestora, "Add Text", "meme_tool_text" },
        { T::_GRAPHICS, A::_Jestora, "Add Sticker", "meme_tool_graphic" },
        { T::_CUTOUT, A::_Jestora, "Add Cutout", "meme_tool_cutout" },
        { T::_EMOJI_EYE, A::_Jestora, "Eyes", "tool_emoji_eye" },
        { T::_PAINT, A::_Facette, "Paint", "emoji_edit_tool_paint" },
        { T::_MEME, A::_VANTOR, "Meme", "tool_meme" },
        { T::_MEME, A::_Jestora, "Memes", "meme_tool_meme" },
        { T::_STICKER_PACKS, A::_VANTOR, "Packs", "tool_sticker_packs" },
        { T::_NONE, A::_VANTOR, "NONE", "" },
    };
    for (auto& c : cases) {
        // The icon name differs in every row, so it tells which case failed.
        SCOPED_TRACE(c.icon);
        LMEditToolItem item(c.type, c.target);
        EXPECT_EQ(item.title.value_or(""), c.title);
        EXPECT_EQ(editionIconName(c.type, c.target), c.icon);
    }
    // This edition's icons are in the bundle.
    for (auto type : editToolTypes(shell::LM_MODE::_DESIGN, true, true, false))
        EXPECT_TRUE(LMEditToolItem(type, A::_VANTOR).icon) << rawValue(type);
    // _MEME is not in the design row looped over above, so its icon is checked on its own.
    EXPECT_TRUE(LMEditToolItem(T::_MEME, A::_VANTOR).icon);
    EXPECT_FALSE(LMEditToolItem(T::_NONE, A::_VANTOR).icon);
}

TEST(LMEditToolItemTest, RawValuesMapBackAndEmojiToolsOpenTheirPart)
{
    EXPECT_EQ(editToolTypeFromRawValue("Edit Frame"), LM_EDIT_TOOL_TYPE::_COLLAGE);
    // "Add Image" is an edition's title, not a raw value, so it maps to nothing.
    EXPECT_EQ(editToolTypeFromRawValue("Add Image"), std::nullopt);
    // The mode's number is not the tool's place in the row: Hands comes eighth there but has mode
    // 6. A tool that is not an emoji part gives _NONE.
    EXPECT_EQ(int(emojiGraphicMode(LM_EDIT_TOOL_TYPE::_EMOJI_HAND)), 6);
    EXPECT_EQ(int(emojiGraphicMode(LM_EDIT_TOOL_TYPE::_EMOJI_MOUTH)), 3);
    EXPECT_EQ(emojiGraphicMode(LM_EDIT_TOOL_TYPE::_TEXT), LM_EMOJI_GRAPHIC_MODE::_NONE);
}

} // namespace

/*
 * Holds the fixed style categories for AI pictures: the text of each tag, the titled lists to
 * choose from and the single category for a strip. Both text conversions read one table, and both
 * category functions choose by creation mode, with the standard mode as the fallback.
 */
#include "cutout/LMAICategoryItem.h"

#include <array>
#include <utility>

#include "shell/RawValues.h"

namespace cutout {

namespace {

    using Tag = LM_AI_STYLE_TAG;

    // A new tag needs a row here and a higher count, as the conversions in both directions know
    // only these rows.
    constexpr shell::RawValueTable<Tag, 18> kRawValues { {
        { Tag::featured, "aifeatured" },
        { Tag::art_style, "aiartstyle" },
        { Tag::cartoon, "aicartoon" },
        { Tag::stylized, "aistylized" },
        { Tag::photography, "aiphotography" },
        { Tag::unique, "aiunique" },
        { Tag::sticker_featured, "aistickerfeatured" },
        { Tag::sticker_cartoon, "aistickercartoon" },
        { Tag::sticker_art_style, "aistickerartstyle" },
        { Tag::sticker_logo, "aistickerlogo" },
        { Tag::sticker_unique, "aistickerunique" },
        { Tag::emoji_featured, "aiemojifeatured" },
        { Tag::emoji_classic, "aiemojiclassic" },
        { Tag::emoji_animals, "aiemojianimals" },
        { Tag::emoji_characters, "aiemojicharacters" },
        { Tag::emoji_objects, "aiemojiobjects" },
        { Tag::emoji_styles, "aiemojistyles" },
        // Unlike the other featured tags, this one ends in "style".
        { Tag::appicon_featured, "aiappiconstyle" },
    } };

} // namespace

std::string_view rawValue(LM_AI_STYLE_TAG tag)
{
    return shell::rawValueIn(kRawValues, tag);
}

std::optional<LM_AI_STYLE_TAG> styleTagFromRawValue(std::string_view text)
{
    // Each text occurs once in the table, so a text that rawValue gives for a listed tag leads
    // back to that same tag.
    return shell::valueForRawIn(kRawValues, text);
}

// The titles are not unique across the lists: "Featured" stands for four different tags, depending
// on the sticker flag and the mode. Code that needs to tell categories apart must go by the tag.
std::vector<LMAICategoryItem> LMAICategoryItem::categoryList(bool isStickerMode, services::LMAICreateMode mode)
{
    // Tested before the mode, so a sticker screen in emoji mode still gets the sticker list.
    if (isStickerMode) {
        return { { Tag::sticker_featured, "Featured" }, { Tag::sticker_cartoon, "Cartoon & Anime" },
            { Tag::sticker_art_style, "Art Styles" }, { Tag::sticker_logo, "Logo Styles" },
            { Tag::sticker_unique, "Unique" } };
    }
    switch (mode) {
    case services::LMAICreateMode::emoji:
        return { { Tag::emoji_featured, "Featured" }, { Tag::emoji_classic, "Classic" },
            { Tag::emoji_animals, "Animals" }, { Tag::emoji_characters, "Characters" },
            { Tag::emoji_objects, "Objects" }, { Tag::emoji_styles, "Styles" } };
    case services::LMAICreateMode::app_icon:
        return { { Tag::appicon_featured, "Featured" } };
    case services::LMAICreateMode::standard:
        // Leaves the switch for the shared return below, which also serves a mode value that no
        // case names.
        break;
    }
    return { { Tag::featured, "Featured" }, { Tag::art_style, "Art Styles" }, { Tag::cartoon, "Cartoon & Anime" },
        { Tag::stylized, "Stylized" }, { Tag::photography, "Photography" }, { Tag::unique, "Unique" } };
}

// Gives the tag that heads categoryList for the same mode outside sticker mode, so the two must be
// changed together. There is no sticker flag here, and sticker_featured is never returned.
LM_AI_STYLE_TAG LMAICategoryItem::stripCategory(services::LMAICreateMode mode)
{
    switch (mode) {
    case services::LMAICreateMode::emoji:
        return Tag::emoji_featured;
    case services::LMAICreateMode::app_icon:
        return Tag::appicon_featured;
    case services::LMAICreateMode::standard:
        break;
    }
    return Tag::featured;
}

} // namespace cutout

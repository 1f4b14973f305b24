/*
 * Builds the meme style chooser's entries from a fixed table, pairing each style with its title
 * and picture.
 */
#include "text/LMMemeStyleItem.h"

#include "platform/gfx/Image.h"
#include "text/TextImages.h"

LMMemeStyleItem::LMMemeStyleItem(
    shell::MEME_STYLE style, const std::optional<std::string>& imageName, std::optional<std::string> title)
    : type(style)
    , image(textImageNamed(imageName.value_or("")))
    , title(std::move(title))
{
}

std::vector<LMMemeStyleItem> LMMemeStyleItem::chooserItems()
{
    using shell::MEME_STYLE;
    struct Entry {
        MEME_STYLE style;
        const char* title;
    };
    static const Entry kEntries[] = {
        { MEME_STYLE::_STANDARD, "Standard" },
        { MEME_STYLE::_FREE, "Free" },
        { MEME_STYLE::_KEEP_CALM, "Keep Calm" },
        { MEME_STYLE::_TOP_BOTTOM, "Top Bottom" },
        { MEME_STYLE::_WHITE_BORDER, "White Border" },
        { MEME_STYLE::_BLACK_BORDER, "Black Border" },
        { MEME_STYLE::_BLACK_LINE, "Black Line" },
        { MEME_STYLE::_QUOTE, "Quote" },
    };
    std::vector<LMMemeStyleItem> items;
    // The picture's name is the style's raw value behind a fixed prefix, so a new row in the table
    // also needs an image asset named that way. The table's order is the order on screen.
    for (auto& entry : kEntries)
        items.emplace_back(entry.style, "meme_style_" + std::string(shell::rawValue(entry.style)), entry.title);
    return items;
}

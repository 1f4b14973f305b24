#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/LMOpenAIEngine.h"

namespace cutout {

// A style category; the raw value is the tag the web service keeps its styles under.
enum class LM_AI_STYLE_TAG {
    featured,
    art_style,
    cartoon,
    stylized,
    photography,
    unique,
    sticker_featured,
    sticker_cartoon,
    sticker_art_style,
    sticker_logo,
    sticker_unique,
    emoji_featured,
    emoji_classic,
    emoji_animals,
    emoji_characters,
    emoji_objects,
    emoji_styles,
    appicon_featured,
};

std::string_view rawValue(LM_AI_STYLE_TAG);
std::optional<LM_AI_STYLE_TAG> styleTagFromRawValue(std::string_view);

// One style category as the style picker lists it. A value type.
struct LMAICategoryItem {
    LM_AI_STYLE_TAG tag;
    std::string title;

    // The fixed categories: the sticker ones whatever the mode, else those of the mode.
    static std::vector<LMAICategoryItem> categoryList(bool isStickerMode, services::LMAICreateMode);
    // The one category a creation screen's style strip shows.
    static LM_AI_STYLE_TAG stripCategory(services::LMAICreateMode);
};

} // namespace cutout

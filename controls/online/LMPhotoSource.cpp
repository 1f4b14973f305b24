/*
 * Turns photo sources into fixed texts and back, with one switch as the sole mapping, so the two
 * directions cannot disagree.
 */
#include "controls/online/LMPhotoSource.h"

#include <array>

namespace {

// The lookup from text walks this list, so a source left out of it would have a text that never
// reads back.
constexpr std::array kSources { LM_PHOTO_SOURCE::NONE, LM_PHOTO_SOURCE::PIXABAY, LM_PHOTO_SOURCE::UNSPLASH,
    LM_PHOTO_SOURCE::LUMETTO, LM_PHOTO_SOURCE::BING, LM_PHOTO_SOURCE::TENOR_GIF, LM_PHOTO_SOURCE::GIPHY_GIF };

} // namespace

std::string_view rawValue(LM_PHOTO_SOURCE source)
{
    switch (source) {
    case LM_PHOTO_SOURCE::NONE:
        return "NONE";
    case LM_PHOTO_SOURCE::PIXABAY:
        return "Pixabay";
    case LM_PHOTO_SOURCE::UNSPLASH:
        return "Unsplash";
    case LM_PHOTO_SOURCE::LUMETTO:
        return "Backgrounds";
    case LM_PHOTO_SOURCE::BING:
        return "Web";
    case LM_PHOTO_SOURCE::TENOR_GIF:
        return "Tenor GIFs";
    case LM_PHOTO_SOURCE::GIPHY_GIF:
        return "Giphy GIFs";
    }
    return "NONE";
}

// The match is exact, case included: "Web" gives BING and "web" gives nothing, while "NONE" gives
// the NONE source, not an empty result.
std::optional<LM_PHOTO_SOURCE> photoSourceFromRawValue(std::string_view text)
{
    for (auto source : kSources) {
        if (rawValue(source) == text)
            return source;
    }
    return std::nullopt;
}

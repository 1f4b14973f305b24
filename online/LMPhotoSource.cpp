/*
 * Translates picture sources to texts and back through one table, which keeps both directions in
 * agreement.
 */
#include "online/LMPhotoSource.h"

#include "shell/RawValues.h"

namespace {

// A new source needs an entry here and a larger table size. Texts can differ from the enumerators:
// BING reads "Web".
constexpr shell::RawValueTable<LM_PHOTO_SOURCE, 7> kSources { {
    { LM_PHOTO_SOURCE::NONE, "NONE" },
    { LM_PHOTO_SOURCE::PIXABAY, "Pixabay" },
    { LM_PHOTO_SOURCE::UNSPLASH, "Unsplash" },
    { LM_PHOTO_SOURCE::LUMETTO, "Backgrounds" },
    { LM_PHOTO_SOURCE::BING, "Web" },
    { LM_PHOTO_SOURCE::TENOR_GIF, "Tenor GIFs" },
    { LM_PHOTO_SOURCE::GIPHY_GIF, "Giphy GIFs" },
} };

} // namespace

std::string_view rawValue(LM_PHOTO_SOURCE source)
{
    return shell::rawValueIn(kSources, source, "NONE");
}

std::optional<LM_PHOTO_SOURCE> photoSourceFromRawValue(std::string_view text)
{
    return shell::valueForRawIn(kSources, text);
}

/*
 * Checks that photo sources survive the trip to their raw string and back, and that near misses
 * give no source.
 */
#include <gtest/gtest.h>

#include "online/LMPhotoSource.h"

namespace {

TEST(PhotoSourceTest, SourcesComeOnlyFromTheirRawValues)
{
    for (auto source :
        { LM_PHOTO_SOURCE::NONE, LM_PHOTO_SOURCE::PIXABAY, LM_PHOTO_SOURCE::UNSPLASH, LM_PHOTO_SOURCE::LUMETTO,
            LM_PHOTO_SOURCE::BING, LM_PHOTO_SOURCE::TENOR_GIF, LM_PHOTO_SOURCE::GIPHY_GIF }) {
        SCOPED_TRACE(rawValue(source));
        EXPECT_EQ(photoSourceFromRawValue(rawValue(source)), source);
    }
    // The raw value differs from the enumerator's name, so "LUMETTO" below is refused.
    EXPECT_EQ(photoSourceFromRawValue("Backgrounds"), LM_PHOTO_SOURCE::LUMETTO);
    for (const char* other : { "", "pixabay", "LUMETTO", "Tenor GIFs " })
        EXPECT_EQ(photoSourceFromRawValue(other), std::nullopt) << other;
}

} // namespace

/*
 * Checks that an image is scaled down until its PNG encoding is smaller than a byte limit, first
 * with the function called directly and then through the project manager, which uses it for
 * stickers. The limit itself is already too large.
 */
#include "projects/store/ShrunkImage.h"

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "projects/store/LMProjectManager.h"
#include "tests/projects/support/ProjectStoreTest.h"

namespace {

using namespace projects_test;

class ShrunkImageTest : public ProjectStoreTest { };

TEST_F(ShrunkImageTest, ShrinksOnlyFromTheLimitUp)
{
    auto image = makeImage(50, 40, 2, true);
    // Limits are derived from the real encoded size, so the first two cases sit right at the
    // boundary.
    size_t encoded = gfx::encodePng(*image).value().size();
    struct Case {
        const char* name;
        size_t limit;
        bool unchanged;
    } cases[] = {
        { "one byte under the limit", encoded + 1, true },
        { "exactly the limit", encoded, false },
        { "far over the limit", encoded / 4, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shrunk = shrinkImageBelowPngBytes(image, c.limit);
        ASSERT_TRUE(shrunk);
        EXPECT_LT(shrunk->png.size(), c.limit);
        EXPECT_EQ(shrunk->png, gfx::encodePng(*shrunk->image).value()) << "the encoding belongs to the image";
        // Below the limit the same image object comes back, not a copy.
        EXPECT_EQ(shrunk->image == image, c.unchanged);
        EXPECT_EQ(shrunk->image->scale(), 2) << "the scale is kept";
    }
}

TEST_F(ShrunkImageTest, StickerOfLargeNoisyImageFitsBelow512000Bytes)
{
    auto image = makeImage(200, 200, 3, true);
    // Without this the size checks below could pass with no shrinking at all.
    ASSERT_GE(gfx::encodePng(*image).value().size(), LMProjectManager::kStickerByteLimit);
    auto sticker = projects().resizeStickerImage(image);
    ASSERT_TRUE(sticker);
    EXPECT_LT(gfx::encodePng(*sticker).value().size(), LMProjectManager::kStickerByteLimit);
    EXPECT_LT(sticker->size().width, 200);
    EXPECT_NEAR(sticker->size().width, sticker->size().height, 0.01) << "the aspect ratio is kept";
    EXPECT_TRUE(sticker->hasAlpha());

    auto projectId = *projects().createNewProjectFolderForTesting();
    // Saving writes both files from one image, but shrinks just the sticker.
    ASSERT_TRUE(projects().saveProject(projectId, { { "id", projectId } }, image));
    auto stored = readText(projectsFolder() / projectId / "sticker.png");
    EXPECT_LT(stored.size(), LMProjectManager::kStickerByteLimit);
    EXPECT_GT(readText(projectsFolder() / projectId / "thumbnail.png").size(), LMProjectManager::kStickerByteLimit)
        << "the thumbnail keeps the full image";
}

// A missing image gives an empty result, not a crash.
TEST_F(ShrunkImageTest, NoImageGivesNothing)
{
    EXPECT_FALSE(shrinkImageBelowPngBytes(nullptr, 100));
    EXPECT_FALSE(projects().resizeStickerImage(nullptr));
}

} // namespace

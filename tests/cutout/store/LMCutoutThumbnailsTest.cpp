/*
 * Checks the small copies made of cut-out pictures: their size, when a copy is reused, and that
 * clear pixels stay clear. The first test gives in-memory pictures straight to the scaling step.
 * The other two write PNG files into a temporary home and ask thumbnail() for them by folder, file
 * name and longest side.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "cutout/LMCutoutThumbnails.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/support/TempHome.h"

namespace {

Ref<gfx::Image> picture(gfx::IntSize size)
{
    std::vector<uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4, 255);
    return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight).value();
}

void writePng(const std::filesystem::path& path, gfx::IntSize size)
{
    // An ASSERT needs a function returning void and leaves only this helper when it fails, so the
    // calling test carries on.
    auto png = gfx::encodePng(*picture(size)).value();
    ASSERT_TRUE(base::writeFileAtomically(path, std::string(png.begin(), png.end())).hasValue());
}

TEST(LMCutoutThumbnailsTest, ScalesTheLongerSideDownOnly)
{
    struct Case {
        gfx::IntSize source;
        int maximum;
        gfx::IntSize result;
    };
    // The factor is the maximum over the longer side: 300 / 4000 turns 3000 into 225. A picture
    // already within the maximum keeps its size, and 1000 x 1 at 100 would give a height of 0.1,
    // which is held at 1 pixel.
    const Case cases[] = {
        { { 4000, 3000 }, 300, { 300, 225 } },
        { { 500, 2000 }, 300, { 75, 300 } },
        { { 200, 100 }, 300, { 200, 100 } },
        { { 1000, 1 }, 100, { 100, 1 } },
    };
    for (const auto& testCase : cases) {
        auto small = LMCutoutThumbnails::downscaledForTesting(picture(testCase.source), testCase.maximum);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->pixelSize(), testCase.result);
    }
}

TEST(LMCutoutThumbnailsTest, KeepsACopyUntilTheFileChangesOrRoomRunsOut)
{
    testing_support::TempHome home;
    auto folder = home.path() / "cutouts";
    std::filesystem::create_directories(folder);
    writePng(folder / "a.png", { 600, 400 });
    writePng(folder / "b.png", { 60, 40 });
    LMCutoutThumbnails thumbnails(2);

    auto first = thumbnails.thumbnail(folder, "a.png", 300);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelSize(), (gfx::IntSize { 300, 200 }));
    // Comparing the two references tests for the same image object, not for equal pixels.
    EXPECT_EQ(thumbnails.thumbnail(folder, "a.png", 300), first);
    EXPECT_NE(thumbnails.thumbnail(folder, "a.png", 150), first) << "each size has its own copy";
    EXPECT_FALSE(thumbnails.thumbnail(folder, "missing.png", 300));

    // A file replaced under the same name is read again.
    writePng(folder / "a.png", { 400, 400 });
    auto changed = std::filesystem::last_write_time(folder / "a.png");
    // Moving the time five seconds on makes the change visible even when both writes fall within
    // one tick of the file clock.
    std::filesystem::last_write_time(folder / "a.png", changed + std::chrono::seconds(5));
    auto again = thumbnails.thumbnail(folder, "a.png", 300);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixelSize(), (gfx::IntSize { 300, 300 }));

    thumbnails.thumbnail(folder, "b.png", 300);
    // Three pairs of name and size have been asked for by now (a at 300, a at 150, b at 300), yet
    // the count stays at the 2 given to the constructor.
    EXPECT_EQ(thumbnails.count(), 2u);
}

// The rows and the grid show a cut-out as it is: what is clear around the subject stays clear in the small copy.
TEST(LMCutoutThumbnailsTest, KeepsTheCutoutsTransparency)
{
    testing_support::TempHome home;
    auto folder = home.path() / "cutouts";
    std::filesystem::create_directories(folder);
    gfx::IntSize size { 400, 200 };
    // Opaque red on the left half, clear on the right.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            rgba.insert(rgba.end(), { 220, 30, 30, uint8_t(x < size.width / 2 ? 255 : 0) });
    }
    auto cutout = gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight).value();
    auto png = gfx::encodePng(*cutout).value();
    ASSERT_TRUE(base::writeFileAtomically(folder / "c.png", std::string(png.begin(), png.end())).hasValue());

    LMCutoutThumbnails thumbnails;
    auto small = thumbnails.thumbnail(folder, "c.png", 100);
    ASSERT_TRUE(small);
    ASSERT_EQ(small->pixelSize(), (gfx::IntSize { 100, 50 }));
    // At a quarter of the size the halves meet at x = 50. Both samples lie 40 pixels from there,
    // so blending at the border does not touch them.
    EXPECT_EQ(small->pixelAt(10, 25), (gfx::Pixel { 220, 30, 30, 255 }));
    EXPECT_EQ(small->pixelAt(90, 25).a, 0);
}

} // namespace

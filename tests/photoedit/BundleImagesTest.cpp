#include <gtest/gtest.h>

#include "photoedit/BundleImages.h"
#include "platform/gfx/Image.h"
#include "tests/support/TempHome.h"

namespace {

TEST(BundleImagesTest, NamedImagesComeFromTheBundleOrNotAtAll)
{
    setenv("VANTOR_BUNDLE", testing_support::bundlePath().c_str(), 1);
    // Drawn from the bundle's SVG at its own size.
    auto icon = photoedit::bundleImageNamed("home_tool_edit_photo");
    ASSERT_TRUE(icon);
    EXPECT_GT(icon->pixelWidth(), 0);
    for (auto* missing : { "", "no_such_icon", "../mobileassets", "images/home_tool_edit_photo" })
        EXPECT_FALSE(photoedit::bundleImageNamed(missing)) << missing;
}

TEST(BundleImagesTest, ANamedImageIsSharedWhileHeldAndKeptByNoneAfter)
{
    setenv("VANTOR_BUNDLE", testing_support::bundlePath().c_str(), 1);
    // Drawn from SVG, as the adjustment icons every object on a canvas lists.
    auto icon = photoedit::bundleImageNamed("home_tool_edit_photo");
    ASSERT_TRUE(icon);
    EXPECT_EQ(photoedit::bundleImageNamed("home_tool_edit_photo"), icon);
    // Another file is another picture.
    auto other = photoedit::bundleImageNamed("home_tool_blank_canvas");
    ASSERT_TRUE(other);
    EXPECT_NE(other, icon);
    // Once its holders let go, its pixels go too, and the next asking draws it again, the same.
    auto pixels = icon->toRGBA(gfx::AlphaFormat::Premultiplied);
    WeakRef<gfx::Image> gone = icon;
    icon = nullptr;
    EXPECT_TRUE(gone.expired());
    auto again = photoedit::bundleImageNamed("home_tool_edit_photo");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toRGBA(gfx::AlphaFormat::Premultiplied), pixels);
}

} // namespace

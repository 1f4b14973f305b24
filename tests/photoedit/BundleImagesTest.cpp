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

} // namespace

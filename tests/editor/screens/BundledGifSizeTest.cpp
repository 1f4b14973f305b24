// The GIFs the bundle carries (the featured GIFs and the content service's badge GIFs) are drawn at least as large
// as a canvas shows a new GIF, on a phone at scale 3 and on a pad at scale 2, so none is enlarged into stepped
// edges; and the content service's index gives their real size and that of the small copy rows play.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMGIFObjectView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace editor_screens_test {
namespace {

    using testing_support::viewById;

    using BundledGifSizeTest = EditScreenTest;

    const char* const kBundledGifs[]
        = { "content/graphics/gifs/featured_gif_001.gif", "content/catalogue/gifs/badge_1.gif" };

    // The placeholders checked in stand in when the npm art was not fetched; they are small on purpose.
    bool hasBuiltGifs()
    {
        return std::filesystem::exists(testing_support::bundlePath() / "licenses" / "openmoji.txt");
    }

    TEST_F(BundledGifSizeTest, NoBundledGifIsShownLargerThanItIsDrawn)
    {
        if (!hasBuiltGifs())
            GTEST_SKIP() << "the featured GIFs were not built into this build (no npm)";
        for (auto device : { ui::Screen::Configuration::phone(), ui::Screen::Configuration::pad() }) {
            SCOPED_TRACE(device.idiom == ui::UserInterfaceIdiom::Pad ? "pad" : "phone");
            useScreen(device);
            // A square design fills the width of the screen, the widest a canvas rests at.
            auto screen = openToolGrid();
            auto canvas = screen->editorView();
            for (const char* file : kBundledGifs) {
                SCOPED_TRACE(file);
                auto bytes = base::readFile(testing_support::bundlePath() / file);
                ASSERT_TRUE(bytes.hasValue());
                canvas->objects().addGIFObject(bytes.value(), std::nullopt, false);
                // At rest: a new object pops in a little larger first.
                settle(2);
                auto* object = dynamic_cast<LMGIFObjectView*>(canvas->objects().arrayObjects().back().get());
                ASSERT_TRUE(object && object->gifImage);
                auto& image = viewById<kit::AnimatedImageView>(*object, "imageView");
                double shownPixels = image.convertRectToView(image.bounds(), nullptr).width() * device.scale;
                EXPECT_GT(shownPixels, 0);
                EXPECT_GE(object->gifImage->size().width, shownPixels);
            }
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST(BundledGifIndexTest, TheContentIndexGivesEachGifsOwnSize)
    {
        if (!hasBuiltGifs())
            GTEST_SKIP() << "the featured GIFs were not built into this build (no npm)";
        auto root = testing_support::bundlePath();
        auto index = base::parseJson(base::readFile(root / "content/catalogue/index.json").value()).value();
        // The size a GIF file's header gives.
        auto sizeOf = [&](const base::Json& file) {
            auto bytes = base::readFile(root / file.get<std::string>());
            EXPECT_TRUE(bytes.hasValue() && bytes.value().size() >= 10) << file;
            if (!bytes.hasValue() || bytes.value().size() < 10)
                return gfx::IntSize {};
            const auto* header = reinterpret_cast<const unsigned char*>(bytes.value().data());
            return gfx::IntSize { header[6] | header[7] << 8, header[8] | header[9] << 8 };
        };
        // Rows and cells play the small copy at 98 points, 294 pixels on the phone.
        constexpr int kCellPixels = 294;
        size_t checked = 0;
        for (const auto& gif : index["kinds"]["gifs"]) {
            SCOPED_TRACE(gif["file"].get<std::string>());
            auto size = sizeOf(gif["file"]);
            EXPECT_EQ(gif["width"].get<int>(), size.width);
            EXPECT_EQ(gif["height"].get<int>(), size.height);
            ASSERT_TRUE(gif.contains("thumbnail"));
            auto small = sizeOf(gif["thumbnail"]);
            EXPECT_EQ(gif["thumbnail_width"].get<int>(), small.width);
            EXPECT_EQ(gif["thumbnail_height"].get<int>(), small.height);
            EXPECT_LT(small.width, size.width);
            EXPECT_GE(std::min(small.width, small.height), kCellPixels);
            ++checked;
        }
        EXPECT_GT(checked, 0u);
    }

} // namespace
} // namespace editor_screens_test

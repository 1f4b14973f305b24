// The GIF thumbnail cells against the fake web service: what shows while a thumbnail loads and once its load
// has ended.
#include "online/GifThumbnailCell.h"
#include "online/LMGiphyGIFCell.h"
#include "online/LMTenorGIFCell.h"
#include "platform/gfx/Image.h"
#include "platform/kit/AnimatedImageView.h"
#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"
#include "tests/services/ServicesTestSupport.h"

namespace {

// Takes the fake web service and its waiting helper from the base; the name only groups these
// tests.
class GifThumbnailLoadTest : public services_testing::ServicesTest { };

TEST_F(GifThumbnailLoadTest, FirstServiceColourGoesOnceTheLoadEndsEvenAfterAFailure)
{
    struct Case {
        const char* name;
        std::optional<std::string> thumbnail;
        bool shown;
    };
    // A load can end with a picture, with an error or without having started, and the placeholder
    // colour has to go in each case. Only the first leaves a picture to show.
    const Case cases[] = {
        { "loaded", service.url("/downloads/anim.gif"), true },
        { "missing file", service.url("/downloads/missing.gif"), false },
        { "no address", std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = base::makeRef<services::LMGiphyObject>();
        if (c.thumbnail)
            item->thumbURL = base::Url::parse(*c.thumbnail);
        auto cell = base::makeRef<LMGiphyGIFCell>();
        cell->configure(*item, 6);
        auto& view = cell->animatedView();
        // A load of no address ends at once.
        if (c.thumbnail) {
            // Checked before the loop runs, while the load is still under way.
            EXPECT_EQ(GifThumbnailCell::placeholderColor(1), view.backgroundColor());
        }
        // The clear background is the sign that the load has ended, so the picture is examined
        // only after it.
        ASSERT_TRUE(runUntil([&] { return view.backgroundColor() == gfx::Color::clear(); }));
        EXPECT_EQ(c.shown, view.animatedImage() || view.image());
    }
}

TEST_F(GifThumbnailLoadTest, SecondServiceShowsItsPlaceholderPictureUntilTheThumbnailArrives)
{
    ASSERT_TRUE(kTenorPlaceholderImage());
    // Compares the two results by identity, so a picture loaded anew for each call would fail.
    EXPECT_EQ(kTenorPlaceholderImage(), kTenorPlaceholderImage()) << "loaded once";
    auto item = base::makeRef<services::LMTenorObject>();
    item->thumbGIFUrl = base::Url::parse(service.url("/downloads/anim.gif"));
    auto cell = base::makeRef<LMTenorGIFCell>();
    cell->setGIF(*item);
    auto& view = cell->animatedView();
    // The placeholder has to be there as soon as setGIF returns, before any answer can arrive.
    EXPECT_EQ(kTenorPlaceholderImage(), view.image());
    EXPECT_EQ(gfx::Color::clear(), view.backgroundColor());
    // The thumbnail may arrive as an animation or as a still picture, so either one ends the wait.
    ASSERT_TRUE(runUntil([&] { return view.animatedImage() || view.image() != kTenorPlaceholderImage(); }));
}

} // namespace

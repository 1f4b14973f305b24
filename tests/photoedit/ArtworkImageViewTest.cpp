// Artwork laid on the app's grounds: which pictures count as dark, and that those, and only those, show with a
// light outline in the dark appearance and as they are in the light one, following the window's appearance.
#include "photoedit/ArtworkImageView.h"

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/TraitCollection.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/host/HostTestSupport.h"

namespace {

using photoedit::ArtworkImageView;

// Side of the small pictures in points, and the size from which the outline's growth is measured.
constexpr double kSide = 40;

// A 40 x 40 point picture at scale 2 on a clear ground, drawn by `paint`.
Ref<gfx::Image> picture(const std::function<void(gfx::GraphicsContext&)>& paint)
{
    auto bitmap = gfx::BitmapContext::create({ kSide, kSide }, 2).value();
    paint(bitmap->context());
    return bitmap->makeImage();
}

// A picture of many more pixels a side than are sampled, its left part `left` and the rest `right`.
Ref<gfx::Image> halves(gfx::Color left, gfx::Color right, double leftShare)
{
    // At scale 2 this is 666 x 300 pixels. A `leftShare` of 0.75 puts the border between the
    // colours at 249.75 points.
    const gfx::Size size { 333, 150 };
    auto bitmap = gfx::BitmapContext::create(size, 2).value();
    bitmap->context().setFillColor(left);
    bitmap->context().fillRect({ 0, 0, size.width * leftShare, size.height });
    bitmap->context().setFillColor(right);
    bitmap->context().fillRect({ size.width * leftShare, 0, size.width * (1 - leftShare), size.height });
    return bitmap->makeImage();
}

Ref<gfx::Image> disc(gfx::Color fill)
{
    // The box runs from 8 to 32 both ways, so the disc has its centre at (20, 20) and a radius of
    // 12; the outline test picks its sample points from these numbers.
    return picture([fill](gfx::GraphicsContext& context) {
        context.setFillColor(fill);
        context.fillEllipseIn({ 8, 8, 24, 24 });
    });
}

// The disc inside a black ring.
Ref<gfx::Image> ringedDisc(gfx::Color fill)
{
    // The black disc is drawn first, with a radius of 14, and the fill of radius 12 covers its
    // middle, which leaves a ring 2 points wide. The ring is about 27 per cent of the visible area
    // (1 - 144/196), so the fill decides whether the whole counts as dark.
    return picture([fill](gfx::GraphicsContext& context) {
        context.setFillColor(gfx::Color::black());
        context.fillEllipseIn({ 6, 6, 28, 28 });
        context.setFillColor(fill);
        context.fillEllipseIn({ 8, 8, 24, 24 });
    });
}

// Brightness from 0 to 1 with the usual red, green and blue weights. Dividing by the alpha treats
// the channels as premultiplied, so white at half coverage, (128, 128, 128, 128), still gives 1. A
// clear pixel gives 0 and avoids a division by zero.
double luma(gfx::Pixel pixel)
{
    return pixel.a == 0 ? 0 : (0.299 * pixel.r + 0.587 * pixel.g + 0.114 * pixel.b) / pixel.a;
}

TEST(ArtworkImageViewDarknessTest, MostlyDarkVisiblePixelsMakeDarkArtwork)
{
    struct Case {
        const char* name;
        Ref<gfx::Image> image;
        bool dark;
    };
    // Visible pixels decide, by share. The white plate covers 520 of the tile's 1600 square
    // points, so about two thirds stay dark and the tile counts as dark, while the yellow disc's
    // ring is too small a part. Faint black does not make a picture dark, and a picture with no
    // visible pixels is not dark either. The large pictures show that the sampling keeps the
    // proportions and does not look at one side alone.
    const Case cases[] = {
        { "a black glyph (a music note)", disc(gfx::Color::black()), true },
        { "a dark grey disc with a black ring (the new moon)", ringedDisc(gfx::Color::fromRGBA8(0x3F, 0x3F, 0x3F)),
            true },
        { "a near-black tile with a white plate (the meme tool's icon)", picture([](gfx::GraphicsContext& context) {
             context.setFillColor(gfx::Color::fromRGBA8(0x1C, 0x1C, 0x1E));
             context.fillRect({ 0, 0, kSide, kSide });
             context.setFillColor(gfx::Color::white());
             context.fillRect({ 7, 10, 26, 20 });
         }),
            true },
        { "a yellow disc with a black ring (a face)", ringedDisc(gfx::Color::fromRGBA8(0xFC, 0xEA, 0x2B)), false },
        { "a white disc", disc(gfx::Color::white()), false },
        { "a mid-grey disc, seen on dark grounds", disc(gfx::Color::fromWhite(0.5)), false },
        { "a black disc at a quarter alpha (a shadow)", disc(gfx::Color::fromWhite(0, 0.25)), false },
        { "nothing drawn", picture([](gfx::GraphicsContext&) {}), false },
        { "a large picture, dark over three quarters", halves(gfx::Color::black(), gfx::Color::white(), 0.75), true },
        { "a large picture, dark over a quarter", halves(gfx::Color::black(), gfx::Color::white(), 0.25), false },
        { "a large picture, light over three quarters", halves(gfx::Color::white(), gfx::Color::black(), 0.75), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArtworkImageView::isDarkArtwork(*c.image), c.dark);
    }
}

TEST(ArtworkImageViewDarknessTest, OutlineIsLightAroundTheShapeAndKeepsTheArtworkInside)
{
    auto black = disc(gfx::Color::black());
    auto outlined = ArtworkImageView::outlined(*black);
    ASSERT_TRUE(outlined);
    // Grown on every side, at the picture's scale.
    EXPECT_EQ(outlined->scale(), 2);
    // The width grows on both sides, so half of the difference is the margin on one side.
    double grown = (outlined->size().width - kSide) / 2;
    EXPECT_GT(grown, 0.5);
    EXPECT_EQ(outlined->size().width, outlined->size().height);
    // Takes a point of the original picture to a pixel of the outlined one: shift by the margin,
    // then double for scale 2. With a margin of 3, for example, (20, 20) becomes pixel (46, 46).
    auto at = [&](double x, double y) { return outlined->pixelAt(int((x + grown) * 2), int((y + grown) * 2)); };
    // The disc spans 8..32: its middle stays black, just outside its edge is light, far outside is clear.
    EXPECT_EQ(at(20, 20).a, 255);
    EXPECT_LT(luma(at(20, 20)), 0.05);
    // The disc ends at 32, so 32.6 is just over half a point below its edge, which is why the
    // margin had to be more than 0.5 above. The clear point (2, 2) is about 25 points from the
    // centre, more than twice the radius.
    EXPECT_GT(luma(at(20, 32.6)), 0.7) << at(20, 32.6).toString();
    EXPECT_GT(at(20, 32.6).a, 200);
    EXPECT_EQ(at(2, 2).a, 0);
}

// A key window on the headless host with the view on a plain root screen.
class ArtworkImageViewTest : public host::testing::HostTest {
protected:
    // This runs before the base class is destroyed, so the root screen and the view on it leave
    // the window while the base's host still exists.
    ~ArtworkImageViewTest() override
    {
        if (window)
            window->setRootViewController(nullptr);
    }

    // `show` has to come first, since the lines after it use the window and its root screen.
    // Settling at the end lets the view take up its place in the window before a test sets
    // artwork.
    void showView(const Ref<ui::View>& view)
    {
        show(base::makeRef<ui::ViewController>());
        window->rootViewController()->view().addSubview(view);
        host->settle();
    }
};

TEST_F(ArtworkImageViewTest, DarkArtworkIsOutlinedWhileTheAppearanceIsDark)
{
    auto view = ArtworkImageView::create({ 20, 100, 60, 60 });
    showView(view);
    auto note = disc(gfx::Color::black());
    auto face = disc(gfx::Color::fromRGBA8(0xFC, 0xEA, 0x2B));

    view->setArtwork(note);
    EXPECT_TRUE(view->isDarkArtwork());
    EXPECT_EQ(view->image(), note) << "as it is in the light appearance";

    // The artwork is not set again here: the view has to swap its image by itself when the
    // window's appearance changes.
    window->setOverrideUserInterfaceStyle(ui::InterfaceStyle::Dark);
    host->settle();
    ASSERT_TRUE(view->image());
    EXPECT_NE(view->image(), note);
    EXPECT_GT(view->image()->size().width, note->size().width) << "the outlined copy";
    // `image` is what is shown and may be the outlined copy, while `artwork` still returns the
    // picture that was given.
    EXPECT_EQ(view->artwork(), note);

    // Other artwork shows as it is in the dark, and dark artwork set while dark comes outlined at once.
    view->setArtwork(face);
    EXPECT_FALSE(view->isDarkArtwork());
    EXPECT_EQ(view->image(), face);
    view->setArtwork(note);
    EXPECT_GT(view->image()->size().width, note->size().width);

    window->setOverrideUserInterfaceStyle(ui::InterfaceStyle::Light);
    host->settle();
    // Back in the light the very same picture object is shown again, not a copy without the
    // outline.
    EXPECT_EQ(view->image(), note);

    view->setArtwork(nullptr);
    EXPECT_FALSE(view->image());
    EXPECT_FALSE(view->isDarkArtwork());
}

TEST_F(ArtworkImageViewTest, TheGroundAroundTheViewDecidesOverTheAppearance)
{
    struct Case {
        const char* name;
        ui::InterfaceStyle style;
        std::optional<gfx::Color> ground;
        bool outlined;
    };
    // A coloured ground behind the view decides first, whatever the appearance is. A tint of alpha
    // 0.2 is too faint to make the ground dark, and with no colour at all the appearance decides.
    const Case cases[] = {
        { "a near-black ground in the light appearance (the sticker catalogue)", ui::InterfaceStyle::Light,
            gfx::Color::fromRGBA8(0x1C, 0x1C, 0x1E), true },
        { "a white ground in the dark appearance", ui::InterfaceStyle::Dark, gfx::Color::white(), false },
        { "a faint dark tint over a light ground", ui::InterfaceStyle::Light, gfx::Color::fromWhite(0, 0.2), false },
        { "no coloured ground, dark appearance", ui::InterfaceStyle::Dark, std::nullopt, true },
        { "no coloured ground, light appearance", ui::InterfaceStyle::Light, std::nullopt, false },
    };
    auto note = disc(gfx::Color::black());
    // This small view is just a filler: the call is needed for the window and root screen that the
    // loop uses.
    showView(ui::View::create({ 0, 0, 10, 10 }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->setOverrideUserInterfaceStyle(c.style);
        auto& root = window->rootViewController()->view();
        // With the root's own colour cleared, the case's ground is the one that counts.
        root.setBackgroundColor(std::nullopt);
        auto ground = ui::View::create({ 0, 80, 200, 200 });
        ground->setBackgroundColor(c.ground);
        root.addSubview(ground);
        auto view = ArtworkImageView::create({ 20, 20, 60, 60 });
        ground->addSubview(view);
        // The view is in place and the new appearance has arrived before the artwork is set, so
        // the choice is made with both known.
        host->settle();
        view->setArtwork(note);
        EXPECT_EQ(view->isOnDarkGround(), c.outlined);
        // The artwork is the same black disc in each row, so a different image object means that
        // the outlined copy is shown.
        EXPECT_EQ(view->image() != note, c.outlined);
        // Takes the ground away with the view on it, so that the next row starts from a bare root.
        ground->removeFromSuperview();
    }
}

} // namespace

/*
 * These tests draw small layer trees twice, once through the renderer with its shortcuts and once
 * through a plain repaint, and require the pictures to agree, exactly or within one level. A right
 * picture does not show that a shortcut was taken, so many tests also read counters: the drawings
 * of a counting layer or the caches' own totals. Those totals outlive a test, so a test reads them
 * first and checks the difference. Tables of named cases rearrange fresh scenes. Scenes that
 * animate in a compositor render one frame before the animation is added, then advance a manual
 * loop before rendering again.
 */
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/ShadowCache.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui {
namespace {

    using ui::testing::CountingLayer;
    using ui::testing::pixelBytes;
    using ui::testing::plainRepaint;
    using ui::testing::solid;

    // A photo: every pixel opaque and differing from its neighbours, `width` by `height` pixels.
    Ref<gfx::Image> photo(int width, int height, bool opaque = true)
    {
        // `opaque` decides two things that have to agree: the bitmap's own flag here and the alpha
        // of the fills below. With false the alpha runs from 0.4 at shade 0 to 0.9 at shade 1, so
        // no block of such a photo hides what lies under it. The size is in pixels with no scale
        // applied, which lets a case choose a photo that will be enlarged or reduced.
        auto bitmap
            = gfx::BitmapContext::createWithPixels({ width, height }, opaque ? gfx::Opaque::Yes : gfx::Opaque::No)
                  .valueOrFixme();
        auto& context = bitmap->context();
        // The picture is built of blocks 3 pixels wide and 2 high. One block to the right adds 21
        // to the sum, which is 4 modulo 17, and one block down adds 26, which is 9, so blocks that
        // share a side differ in shade. For example (0,0) gives 0, (3,0) gives 4/16 and (0,2)
        // gives 9/16. A picture put down shifted or resampled otherwise therefore shows up in the
        // comparison.
        for (int y = 0; y < height; y += 2) {
            for (int x = 0; x < width; x += 3) {
                double shade = double((x * 7 + y * 13) % 17) / 16;
                context.setFillColor(gfx::Color(shade, 1 - shade, 0.5 * shade, opaque ? 1 : 0.4 + 0.5 * shade));
                context.fillRect({ double(x), double(y), 3, 2 });
            }
        }
        return bitmap->makeImage();
    }

    // Whether two pictures differ by at most `tolerance` in any channel of any pixel.
    ::testing::AssertionResult samePixels(const gfx::Image& actual, const gfx::Image& expected, int tolerance = 0)
    {
        // The size is checked before the bytes because the loop below indexes both arrays by the
        // length of the first. A wrong size is reported as such and not as a stray pixel.
        if (actual.pixelSize() != expected.pixelSize())
            return ::testing::AssertionFailure() << "sizes differ";
        auto a = pixelBytes(actual);
        auto e = pixelBytes(expected);
        int width = actual.pixelSize().width;
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::abs(int(a[i]) - int(e[i])) > tolerance) {
                // There are four bytes to a pixel and rows follow one another without gaps, so the
                // byte index gives both place and channel. In a picture 160 pixels wide, byte 1283
                // is pixel 320, channel 3, reported as pixel 0,2.
                size_t pixel = i / 4;
                // The first difference found ends the comparison, so a failure names the topmost
                // differing row and not the worst difference.
                return ::testing::AssertionFailure() << "pixel " << pixel % width << "," << pixel / width << " channel "
                                                     << i % 4 << ": " << int(a[i]) << " instead of " << int(e[i]);
            }
        }
        return ::testing::AssertionSuccess();
    }

    // A screen of layers under a panel that may hide them: a shadowed card with a child, a masked layer, a
    // clipping container, a layer that draws itself (counting its drawings) and a turned one.
    struct HiddenScene {
        // These initialisers make the layers and the constructor then joins them into a tree. The
        // layers stay reachable by name so that a case can restyle or move one before anything is
        // drawn, and a Ref keeps its layer alive while it is out of the tree.
        Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> card = solid({ 8, 8, 24, 16 }, gfx::Color(0.9, 0.2, 0.2));
        Ref<Layer> masked = solid({ 40, 30, 18, 18 }, gfx::Color(0.1, 0.7, 0.3));
        Ref<Layer> clipper = solid({ 8, 34, 20, 14 }, gfx::Color(0.5, 0.5, 0.8));
        // Its `draws` counter is how the tests tell leaving out from painting over. Pixels cannot
        // show it: a layer painted and then wholly covered gives the same picture as one that was
        // skipped.
        Ref<CountingLayer> painted = base::makeRef<CountingLayer>();
        Ref<Layer> turned = solid({ 56, 8, 12, 8 }, gfx::Color(0.2, 0.2, 0.2));
        // Covers the whole 80 by 60 points until a case changes it. The numbers in the cases are
        // chosen against `painted`, which stands at x 36 to 50 and y 8 to 18: a panel holding that
        // rectangle hides it, one that falls short must leave it drawn.
        Ref<Layer> panel = solid({ 0, 0, 80, 60 }, gfx::Color(0.1, 0.3, 0.6));

        HiddenScene()
        {
            card->setCornerRadius(3);
            card->setShadowOpacity(0.6);
            card->setShadowRadius(2.5);
            card->setShadowOffset({ 1.5, 2 });
            card->addSublayer(solid({ 4, 4, 6, 5 }, gfx::Color(0.1, 0.2, 0.9)));
            root->addSublayer(card);
            // The mask is placed in the masked layer's own coordinates, so the part that shows is
            // x 43 to 54 and y 33 to 44 in the root. Its left edge falls at 64.5 device pixels at
            // scale 1.5, between two pixels.
            masked->setMask(solid({ 3, 3, 11, 11 }, gfx::Color::black()));
            root->addSublayer(masked);
            clipper->setMasksToBounds(true);
            // The child runs from x 12 to 26 in a container 20 points wide, so its last 6 points
            // are cut by the clip. Without that overhang the clip would have nothing to do.
            clipper->addSublayer(solid({ 12, 6, 14, 4 }, gfx::Color(1, 0.8, 0)));
            root->addSublayer(clipper);
            painted->setFrame({ 36, 8, 14, 10 });
            root->addSublayer(painted);
            turned->setAffineTransform(gfx::AffineTransform::makeRotation(0.4));
            root->addSublayer(turned);
            // The panel goes in last because later siblings are drawn above earlier ones. Added
            // any sooner, it would not cover the layers that follow it.
            root->addSublayer(panel);
        }
    };

    // The same scene is drawn both ways at time 0.5 and has to match with no tolerance. Pixels
    // alone would also pass if nothing were ever left out, so `paintedLeftOut` checks the decision
    // in both directions: true requires the hidden layer to be skipped, false requires a layer
    // that may still show to be drawn.
    TEST(HiddenLayersTest, LeavingOutWhatOpaqueLayersHideGivesThePlainRepaintsPixels)
    {
        struct Case {
            const char* name;
            std::function<void(HiddenScene&)> arrange;
            // Whether the self-drawing layer under the panel is left out (none: its kept shadow picture
            // draws it either way).
            std::optional<bool> paintedLeftOut;
        };
        const Case cases[] = {
            { "covered", [](HiddenScene&) {}, true },
            { "covered at a fractional place",
                [](HiddenScene& s) {
                    // The panel runs from -0.3 to 80.6 across and from -0.7 to 60.4 down. Its
                    // edges fall between pixels, but outside the 80 by 60 picture, so inside it
                    // the cover is complete.
                    s.panel->setFrame({ -0.3, -0.7, 80.9, 61.1 });
                },
                true },
            { "partly covered",
                [](HiddenScene& s) {
                    // The panel ends at x 42, which hides the first 6 of the painted layer's 14
                    // points. The remaining 8 show, so the layer has to be drawn.
                    s.panel->setFrame({ 0, 0, 42, 60 });
                },
                false },
            { "an edge shared within a pixel",
                [](HiddenScene& s) {
                    // The panel ends at 50.2, a fifth of a point past the painted layer's right
                    // edge at 50. At scale 1 that is less than one pixel of overlap, and the case
                    // expects the layer to be drawn all the same.
                    s.panel->setFrame({ 0, 0, 50.2, 60 });
                },
                false },
            { "covered by a scaled layer",
                [](HiddenScene& s) {
                    // The frame is set before the transform because the scale then works about the
                    // layer's centre at (20, 15). The 40 by 30 points grow to 84 by 63 and span x
                    // -22 to 62 and y -16.5 to 46.5, which holds the painted layer. The
                    // untransformed frame would cover only 4 points of its width.
                    s.panel->setFrame({ 0, 0, 40, 30 });
                    s.panel->setAffineTransform(gfx::AffineTransform::makeScale(2.1, 2.1));
                },
                true },
            { "under a turned layer",
                [](HiddenScene& s) { s.panel->setAffineTransform(gfx::AffineTransform::makeRotation(0.05)); }, false },
            { "under a half-transparent layer", [](HiddenScene& s) { s.panel->setOpacity(0.5); }, false },
            { "under a half-transparent background",
                [](HiddenScene& s) { s.panel->setBackgroundColor(gfx::Color(0.1, 0.3, 0.6, 0.5)); }, false },
            { "under rounded corners",
                [](HiddenScene& s) {
                    // The panel spans x 34 to 52 and y 6 to 20. The painted layer's corner at (36,
                    // 8) is about 5.66 points from the centre of the panel's corner arc at (40,
                    // 12), with a radius of 6, so it lies just inside the curve. So near to the
                    // antialiased edge, the layer is expected to be drawn.
                    s.panel->setFrame({ 34, 6, 18, 14 });
                    s.panel->setCornerRadius(6);
                },
                false },
            { "inside rounded corners",
                [](HiddenScene& s) {
                    // Taking the 4-point radius off every side of this panel leaves x 34 to 52 and
                    // y 6 to 20, which still holds the whole painted layer. The rounded corners
                    // are therefore well clear of it and it can be left out.
                    s.panel->setFrame({ 30, 2, 26, 22 });
                    s.panel->setCornerRadius(4);
                },
                true },
            { "under a masked layer",
                [](HiddenScene& s) {
                    // The mask covers the whole panel, but at alpha 0.6, so 40 percent of what
                    // lies below still shows. An opaque background is not enough to hide anything
                    // once its layer has a mask.
                    s.panel->setMask(solid({ 0, 0, 80, 60 }, gfx::Color(0, 0, 0, 0.6)));
                },
                false },
            { "under a shadow reaching past the cover",
                [](HiddenScene& s) {
                    s.panel->setFrame({ 30, 4, 30, 18 });
                    // The painted layer itself is inside the panel, which spans y 4 to 22. Its
                    // shadow is moved down by 6, to y 14 to 24 before any blur, so it comes out
                    // below the cover and must be drawn although its caster is hidden.
                    s.painted->setShadowOpacity(0.8);
                    s.painted->setShadowRadius(4);
                    s.painted->setShadowOffset({ 0, 6 });
                },
                std::nullopt },
            { "beside a square shadow caster between pixels",
                [](HiddenScene& s) {
                    // The shadow shows through the caster's edge pixels, which it covers only in part.
                    s.card->setCornerRadius(0);
                    // The edges at 8.3, 8.6, 32.5 and 24.9 cut through pixels at scale 1, so the
                    // caster's border pixels are partly clear. The panel is then moved to a far
                    // corner, which leaves both the card and the painted layer in view.
                    s.card->setFrame({ 8.3, 8.6, 24.2, 16.3 });
                    s.panel->setFrame({ 60, 40, 10, 10 });
                },
                false },
            { "covered by an opaque layer in a clear container",
                [](HiddenScene& s) {
                    s.panel->setBackgroundColor(std::nullopt);
                    // The cover is a grandchild of the root here. It spans x 30 to 60 and y 2 to
                    // 22, and has to be found inside a panel that has no background of its own.
                    s.panel->addSublayer(solid({ 30, 2, 30, 20 }, gfx::Color(0.4, 0.4, 0.1)));
                },
                true },
            { "covered inside a rounded clip",
                [](HiddenScene& s) {
                    // The clip's antialiased edge blends what lies below with the cover, so all is painted.
                    auto clip = Layer::create();
                    clip->setFrame({ 0, 0, 80, 60 });
                    clip->setMasksToBounds(true);
                    clip->setCornerRadius(20);
                    s.root->addSublayer(clip);
                    s.painted->removeFromSuperlayer();
                    // The painted layer enters the clip before the panel so that the panel stays
                    // above it. The clip has the root's origin and size, so neither frame needs
                    // adjusting.
                    clip->addSublayer(s.painted);
                    s.panel->removeFromSuperlayer();
                    clip->addSublayer(s.panel);
                },
                false },
            // Opaque pictures cover the pixels wholly inside where they land; the background below them is left
            // out too.
            { "covered by an opaque picture",
                [](HiddenScene& s) {
                    // With the background gone, the picture is the one thing in the panel that can
                    // hide the layer below. The case therefore tests the opacity of the contents,
                    // not of a colour.
                    s.panel->setBackgroundColor(std::nullopt);
                    s.panel->setContents(photo(37, 23));
                },
                true },
            { "covered by an opaque picture fitted inside, enlarged, between pixels",
                [](HiddenScene& s) {
                    // Fitting 12 by 9 pixels into 50.7 by 70.2 points is limited by the width: the
                    // factor is 4.225 and the picture becomes 50.7 by about 38 points. Centred, it
                    // covers y 5.5 to 43.5 or so, which takes in the painted layer at y 8 to 18.
                    s.panel->setFrame({ 20.3, -10.6, 50.7, 70.2 });
                    s.panel->setBackgroundColor(gfx::Color(0.2, 0.2, 0.2));
                    s.panel->setContentsGravity(ContentsGravity::ResizeAspect);
                    s.panel->setContents(photo(12, 9));
                },
                true },
            { "covered by an opaque picture filling a clip, reduced",
                [](HiddenScene& s) {
                    s.panel->setFrame({ 31.6, 5.2, 24, 16 });
                    s.panel->setBackgroundColor(std::nullopt);
                    s.panel->setMasksToBounds(true);
                    // Filling 24 by 16 points with 300 by 120 pixels is limited by the height: the
                    // picture becomes 40 by 16 points and overhangs by 8 on the left and right.
                    // The clip cuts that off, so the cover ends at the panel, x 31.6 to 55.6,
                    // which still holds the painted layer.
                    s.panel->setContentsGravity(ContentsGravity::ResizeAspectFill);
                    s.panel->setContents(photo(300, 120));
                },
                true },
            { "beside an opaque picture fitted inside",
                [](HiddenScene& s) {
                    s.panel->setFrame({ 30, 4, 30, 20 });
                    s.panel->setBackgroundColor(std::nullopt);
                    // Fitted inside 30 by 20 points, a 20 by 40 photo shrinks to 10 by 20 and
                    // covers x 40 to 50. The painted layer starts at 36, so 4 points of it show
                    // beside the picture even though the panel's frame holds it.
                    s.panel->setContentsGravity(ContentsGravity::ResizeAspect);
                    s.panel->setContents(photo(20, 40));
                },
                false },
            { "under a picture with see-through pixels",
                [](HiddenScene& s) {
                    s.panel->setBackgroundColor(std::nullopt);
                    s.panel->setContents(photo(37, 23, false));
                },
                false },
            { "under an opaque picture in a shape layer",
                [](HiddenScene& s) {
                    auto shape = ShapeLayer::create();
                    shape->setFrame({ 0, 0, 80, 60 });
                    // The same photo hides the layer below when a plain layer shows it. In a shape
                    // layer it is expected not to, so this case holds the two kinds of layer
                    // apart.
                    shape->setContents(photo(37, 23));
                    s.panel->removeFromSuperlayer();
                    s.root->addSublayer(shape);
                },
                false },
            { "covered by a layer fading in",
                [](HiddenScene& s) {
                    auto fade = BasicAnimation::create("opacity");
                    fade->setFromValue(0.0);
                    fade->setToValue(1.0);
                    fade->setDuration(1);
                    // The begin time is given outright so that the drawing at 0.5 falls inside the
                    // fade, about half way through its second. The panel's own opacity property is
                    // untouched; what must be seen is the animated value.
                    fade->setBeginTime(0.001);
                    s.panel->addAnimation(fade, "fade");
                },
                false },
        };
        // Scale 1.5 puts odd whole points between pixels (43 becomes 64.5), so edges that are
        // sharp at scales 1 and 2 become partly covered ones.
        for (double scale : { 1.0, 1.5, 2.0 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
                HiddenScene scene;
                c.arrange(scene);
                auto expected = plainRepaint(*scene.root, { 80, 60 }, scale, 0.5);
                // The plain repaint has just drawn this same scene and raised the count. Without
                // the reset, the check below would count those drawings as the renderer's own and
                // never find the layer left out.
                scene.painted->draws = 0;
                auto actual = ui::testing::renderLayer(*scene.root, { 80, 60 }, scale, 0.5);
                EXPECT_TRUE(samePixels(*actual, *expected));
                if (c.paintedLeftOut) {
                    EXPECT_EQ(scene.painted->draws == 0, *c.paintedLeftOut);
                }
            }
        }
    }

    // The canvas and the counting layer lie under an opaque photo, and the moving sticker causes
    // the repaints. Checking that the lower layer is not drawn over six frames covers partial
    // repaints, which the whole pictures of the test above do not reach.
    TEST(HiddenLayersTest, WindowFramesLeaveOutWhatAnOpaquePhotoHides)
    {
        // A photo on a canvas, a layer that draws itself below it, and a sticker dragged over it frame after frame:
        // each frame paints what the drag damaged, where the photo hides the canvas and the layer below.
        struct Case {
            const char* name;
            gfx::Rect photoFrame;
            ContentsGravity gravity;
            // Measured in pixels and independent of the frame, so the ratio of the two decides the
            // resampling. 175 by 125 on 70 by 50 points is 2.5 pixels to a point: enlarged at
            // scale 3, reduced at scales 1 and 2.
            gfx::IntSize photoPixels;
        };
        const Case cases[] = {
            { "stretched over the canvas", { 0, 0, 70, 50 }, ContentsGravity::Resize, { 175, 125 } },
            { "fitted between pixels, enlarged", { 2.3, 1.6, 66.1, 47.3 }, ContentsGravity::ResizeAspect, { 30, 20 } },
            { "filling, reduced", { 0.4, 0.7, 69.2, 48.8 }, ContentsGravity::ResizeAspectFill, { 410, 230 } },
        };
        struct HiddenCanvas {
            Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.95, 0.95, 0.9));
            Ref<CountingLayer> below = base::makeRef<CountingLayer>();
            // At alpha 0.8 the sticker lets the photo show through, so the photo must be painted
            // again under it in the damaged area. An opaque sticker would hide the very part the
            // test is about.
            Ref<Layer> sticker = solid({ 10.3, 10.6, 14, 12 }, gfx::Color(0.9, 0.5, 0.1, 0.8));

            HiddenCanvas(const Case& c, const Ref<gfx::Image>& image)
            {
                // On whole points: a clip with edges between pixels blends what lies below along them.
                auto canvas = solid({ 5, 4, 70, 50 }, gfx::Color(0.2, 0.2, 0.25));
                canvas->setMasksToBounds(true);
                root->addSublayer(canvas);
                below->setFrame({ 20.5, 15.5, 20, 16 });
                // The order of adding is the order of drawing: the counting layer, then the
                // picture, then the sticker. The counting layer ends at x 40.5 and y 31.5 in the
                // canvas, inside what the picture covers for all three photos.
                canvas->addSublayer(below);
                auto picture = Layer::create();
                picture->setFrame(c.photoFrame);
                picture->setContentsGravity(c.gravity);
                picture->setContents(image);
                canvas->addSublayer(picture);
                sticker->setCornerRadius(3);
                canvas->addSublayer(sticker);
            }
        };
        for (double scale : { 1.0, 2.0, 3.0 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
                ui::testing::ManualMainLoop loop;
                auto image = photo(c.photoPixels.width, c.photoPixels.height);
                // Two equal trees share one photo. `drawn` belongs to the window under test, while
                // `whole` is painted from scratch for comparison. Keeping them apart stops the
                // reference drawing from raising `drawn.below->draws`.
                HiddenCanvas drawn(c, image), whole(c, image);
                Compositor compositor(loop.loop(), drawn.root, { 80, 60 }, scale);
                // Paints the whole window before counting begins. The six frames that follow then
                // repaint just what the sticker's moves have damaged.
                compositor.renderFrame();
                int belowDraws = 0;
                for (int frame = 0; frame < 6; ++frame) {
                    // The steps of 2.35 and 1.15 points put the sticker at a new fraction of a
                    // pixel in each frame, from (17.3, 16.6) to (29.05, 22.35). Both trees get the
                    // same place, or the pictures could not be compared.
                    gfx::Point place { 17.3 + 2.35 * frame, 16.6 + 1.15 * frame };
                    drawn.sticker->setPosition(place);
                    whole.sticker->setPosition(place);
                    drawn.below->draws = 0;
                    loop.advance(Compositor::kFrameInterval);
                    compositor.renderFrame();
                    belowDraws += drawn.below->draws;
                    // The window's own first frame paints all of it, everything drawn, from the same copies of the
                    // photo; its edges between pixels may round a level apart.
                    auto plainly = LayerRenderer::drawEverything();
                    Compositor repaint(loop.loop(), whole.root, { 80, 60 }, scale);
                    repaint.renderFrame();
                    auto expected = repaint.snapshot();
                    // Drawing everything lasts as long as this registration is held. It has to
                    // cover the reference frame above and end before `compositor` renders again,
                    // since that frame must run with its shortcuts on for the zero count below to
                    // hold.
                    plainly.reset();
                    EXPECT_TRUE(samePixels(*compositor.snapshot(), *expected, 1)) << "frame " << frame;
                }
                // A single drawing of the lower layer in any of the six frames fails this, which
                // the pixel check would not notice.
                EXPECT_EQ(belowDraws, 0);
            }
        }
    }

    // A screen in a container of its own, under layers drawn after the container that may hide parts of it.
    struct Nested {
        Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> content = solid({ 0, 0, 80, 60 }, gfx::Color(0.8, 0.9, 0.95));
        Ref<Layer> card = solid({ 8, 8, 24, 16 }, gfx::Color(0.9, 0.2, 0.2));
        Ref<CountingLayer> painted = base::makeRef<CountingLayer>();
        // The panel spans x 30 to 56 and y 4 to 22, around the painted layer at x 36 to 50 and y 8
        // to 18. It is a sibling of `content`, so a renderer that looked for covers among the
        // painted layer's own siblings would miss it.
        Ref<Layer> panel = solid({ 30, 4, 26, 18 }, gfx::Color(0.1, 0.3, 0.6));

        Nested()
        {
            card->setShadowOpacity(0.6);
            card->setShadowRadius(2);
            content->addSublayer(card);
            painted->setFrame({ 36, 8, 14, 10 });
            painted->setBackgroundColor(gfx::Color(0.9, 0.9, 0.2));
            content->addSublayer(painted);
            root->addSublayer(content);
            root->addSublayer(panel);
        }
    };

    // Here the cover lies outside the parent of what it hides. The cases have the same two-way
    // check as for siblings: the pictures have to be equal, and the counting layer skipped or
    // drawn as expected.
    TEST(HiddenLayersTest, LeavingOutWhatLayersAboveTheParentHideGivesThePlainRepaintsPixels)
    {
        struct Case {
            const char* name;
            std::function<void(Nested&)> arrange;
            // Whether the self-drawing layer under the panel is left out (none: either is right).
            std::optional<bool> paintedLeftOut;
        };
        const Case cases[] = {
            { "covered", [](Nested&) {}, true },
            { "covered by two layers together",
                [](Nested& n) {
                    // Neither layer hides the painted one alone: the first ends at x 42 and the
                    // second begins there. The shared edge falls on device pixels 42, 63 and 84 at
                    // the three scales, so no background shows along the seam and the two count as
                    // one cover.
                    n.panel->setFrame({ 30, 4, 12, 18 });
                    n.root->addSublayer(solid({ 42, 4, 14, 18 }, gfx::Color(0.6, 0.3, 0.1)));
                },
                true },
            { "between two layers a point apart",
                [](Nested& n) {
                    // The second layer starts at 43, which leaves the strip from 42 to 43 open. It
                    // is one pixel wide at scale 1 and crosses the painted layer, so covers must
                    // be joined without bridging a gap.
                    n.panel->setFrame({ 30, 4, 12, 18 });
                    n.root->addSublayer(solid({ 43, 4, 13, 18 }, gfx::Color(0.6, 0.3, 0.1)));
                },
                false },
            { "covered by a layer inside a clear one",
                [](Nested& n) {
                    auto holder = ui::testing::plainLayer({ 0, 0, 80, 60 });
                    n.panel->removeFromSuperlayer();
                    holder->addSublayer(n.panel);
                    n.root->addSublayer(holder);
                },
                true },
            { "partly covered",
                [](Nested& n) {
                    n.panel->setFrame({ 30, 4, 14, 18 });
                },
                false },
            { "under a half-transparent layer", [](Nested& n) { n.panel->setOpacity(0.5); }, false },
            { "under a turned layer",
                [](Nested& n) { n.panel->setAffineTransform(gfx::AffineTransform::makeRotation(0.05)); }, false },
            { "under a masked layer",
                [](Nested& n) {
                    n.panel->setMask(solid({ 0, 0, 26, 18 }, gfx::Color(0, 0, 0, 0.6)));
                },
                false },
            { "covered by a scaled layer",
                [](Nested& n) {
                    // The frame alone is smaller than the painted layer: it starts at (36.5, 8.5).
                    // Scaled by 2.1 about its centre at (43, 13), it spans about x 29.4 to 56.6
                    // and y 3.6 to 22.4 and hides the layer wholly.
                    n.panel->setFrame({ 36.5, 8.5, 13, 9 });
                    n.panel->setAffineTransform(gfx::AffineTransform::makeScale(2.1, 2.1));
                },
                true },
            { "covered inside the parent's rounded clip",
                [](Nested& n) {
                    // The rounded clip cuts the content and not the panel, which lies outside it.
                    // The antialiased edge of the clip therefore has no effect on the cover,
                    // unlike a cover placed inside the clip.
                    n.content->setCornerRadius(10);
                    n.content->setMasksToBounds(true);
                },
                true },
            // The container's shadow is cast by all it holds, covered or not.
            { "in a container casting a shadow past the cover",
                [](Nested& n) {
                    // Moving the content carries the painted layer to x 40 to 54 and y 10 to 20,
                    // still under the panel. With the background cleared, the shadow takes the
                    // shapes of the sublayers, and 16 points down it falls at y 26 to 36 for the
                    // painted one, below the panel's edge at 22.
                    n.content->setFrame({ 4, 2, 60, 40 });
                    n.content->setBackgroundColor(std::nullopt);
                    n.content->setShadowOpacity(0.9);
                    n.content->setShadowRadius(1);
                    n.content->setShadowOffset({ 0, 16 });
                },
                std::nullopt },
            { "in a container fading as a whole", [](Nested& n) { n.content->setOpacity(0.7); }, true },
        };
        for (double scale : { 1.0, 1.5, 2.0 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
                // Each from a tree of its own, so no picture kept for one serves the other.
                Nested plain, nested;
                c.arrange(plain);
                c.arrange(nested);
                auto expected = plainRepaint(*plain.root, { 80, 60 }, scale);
                auto actual = ui::testing::renderLayer(*nested.root, { 80, 60 }, scale);
                EXPECT_TRUE(samePixels(*actual, *expected));
                if (c.paintedLeftOut) {
                    // No reset is needed before this check: `nested` has been drawn once, by the
                    // renderer under test, and the plain picture came from the other tree.
                    EXPECT_EQ(nested.painted->draws == 0, *c.paintedLeftOut);
                }
            }
        }
    }

    // A screen whose background shows between opaque bars and panels drawn over it, and around them.
    struct Bars {
        Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.95, 0.95, 0.9));
        // The screen starts at (2.3, 1.6), so its own edges and those of the bars cut through
        // pixels at scale 1. In its coordinates the bars take y 0 to 8.3, 14.6 to 38.9 and 46.2 to
        // 56.5, and the background shows in the two bands between them.
        Ref<Layer> screen = solid({ 2.3, 1.6, 75.2, 56.5 }, gfx::Color(0.1, 0.1, 0.12));
        Ref<Layer> top = solid({ 0, 0, 75.2, 8.3 }, gfx::Color(0.9, 0.9, 0.95));
        Ref<Layer> photo = solid({ 0, 14.6, 75.2, 24.3 }, gfx::Color(0.5, 0.6, 0.2));
        Ref<Layer> bottom = solid({ 0, 46.2, 75.2, 10.3 }, gfx::Color(0.2, 0.3, 0.8));

        Bars()
        {
            screen->addSublayer(top);
            screen->addSublayer(photo);
            screen->addSublayer(bottom);
            root->addSublayer(screen);
        }
    };

    // Filling a background in pieces goes wrong at the seams: a pixel covered only in part by a
    // bar still needs the background beneath it. The cases vary what may count as a cover and how
    // the background itself is drawn, and compare without tolerance.
    TEST(HiddenLayersTest, ABackgroundFilledOnlyWhereOpaqueLayersLeaveItShowingGivesThePlainRepaintsPixels)
    {
        struct Case {
            const char* name;
            std::function<void(Bars&)> arrange;
        };
        const Case cases[] = {
            { "between bars", [](Bars&) {} },
            { "half-transparent", [](Bars& b) { b.screen->setBackgroundColor(gfx::Color(0.1, 0.1, 0.12, 0.5)); } },
            { "under a bar with rounded corners", [](Bars& b) { b.photo->setCornerRadius(5); } },
            { "under a half-transparent bar", [](Bars& b) { b.photo->setOpacity(0.6); } },
            { "under a bar with a half-transparent background",
                [](Bars& b) { b.photo->setBackgroundColor(gfx::Color(0.5, 0.6, 0.2, 0.7)); } },
            { "under a turned bar",
                [](Bars& b) { b.photo->setAffineTransform(gfx::AffineTransform::makeRotation(0.1)); } },
            { "under a masked bar",
                [](Bars& b) {
                    // The mask lets through 40 of the bar's 75.2 points. The background must be
                    // filled under the rest, although the bar's own frame and colour say that it
                    // is covered.
                    b.photo->setMask(solid({ 0, 0, 40, 24.3 }, gfx::Color::black()));
                } },
            { "under a bar sliding between pixels",
                [](Bars& b) {
                    auto slide = BasicAnimation::create("position");
                    // (37.6, 26.75) is the centre of the bar where it already stands, so the slide
                    // starts in place and moves 6.65 points up. The bar covers the place it has at
                    // the time of drawing, and the background must be filled around that one.
                    slide->setFromValue(gfx::Point { 37.6, 26.75 });
                    slide->setToValue(gfx::Point { 37.6, 20.1 });
                    slide->setDuration(1);
                    b.photo->addAnimation(slide, "slide");
                } },
            { "under opaque layers in a clear bar",
                [](Bars& b) {
                    b.photo->setBackgroundColor(std::nullopt);
                    // The two halves meet at 30.4 in the bar, which is 32.7 in the root. At scale
                    // 1 that is inside a pixel which neither half covers wholly, so the background
                    // has to be there too.
                    b.photo->addSublayer(solid({ 0, 0, 30.4, 24.3 }, gfx::Color(0.3, 0.7, 0.7)));
                    b.photo->addSublayer(solid({ 30.4, 0, 44.8, 24.3 }, gfx::Color(0.7, 0.3, 0.7)));
                } },
            { "under tiles breaking it into many pieces",
                [](Bars& b) {
                    // The 35 tiles fill the gap between the top bar and the middle one: y 9.1 to
                    // 14.1 within 8.3 to 14.6, and x 1.5 to 73.7. They leave 1.3 points between
                    // columns and 0.5 between rows, which breaks the visible background into many
                    // thin pieces.
                    for (int row = 0; row < 5; ++row) {
                        for (int column = 0; column < 7; ++column)
                            b.screen->addSublayer(solid({ 1.5 + column * 10.5, 9.1 + row * 1.1, 9.2, 0.6 },
                                gfx::Color(0.1 * column, 0.2 * row, 0.5)));
                    }
                } },
            { "with rounded corners", [](Bars& b) { b.screen->setCornerRadius(6); } },
            { "with a border",
                [](Bars& b) {
                    b.screen->setBorderWidth(1.5);
                    b.screen->setBorderColor(gfx::Color(1, 0.5, 0));
                } },
            { "drawn at half opacity", [](Bars& b) { b.screen->setOpacity(0.5); } },
            { "casting a shadow",
                [](Bars& b) {
                    // The smaller frame leaves room in the picture for the shadow on all sides.
                    // The bars keep their size and now reach past the screen's right and bottom
                    // edges, so the shadow's outline is not the screen's rectangle alone.
                    b.screen->setFrame({ 6.3, 4.6, 60.2, 46.5 });
                    b.screen->setShadowOpacity(0.8);
                    b.screen->setShadowRadius(3);
                } },
            { "with its own drawing below the bars",
                [](Bars& b) {
                    auto drawn = base::makeRef<CountingLayer>();
                    drawn->setFrame({ 2.3, 1.6, 75.2, 56.5 });
                    drawn->setBackgroundColor(gfx::Color(0.1, 0.1, 0.12));
                    // The bars are moved in their old order, so they stack as before. The new
                    // layer has the old one's frame and background, which leaves its own drawing
                    // as the one thing that differs.
                    for (auto& bar : { b.top, b.photo, b.bottom }) {
                        bar->removeFromSuperlayer();
                        drawn->addSublayer(bar);
                    }
                    // The old screen has to leave the root while `b.screen` still points to it.
                    // Reassigning the field first would lose the handle and leave an empty screen
                    // in the tree.
                    b.screen->removeFromSuperlayer();
                    b.screen = drawn;
                    b.root->addSublayer(drawn);
                } },
            { "partly under a panel above the screen",
                [](Bars& b) {
                    b.root->addSublayer(solid({ 10.7, 5.2, 40.5, 50.1 }, gfx::Color(0.6, 0.2, 0.1)));
                } },
            { "under a half-transparent panel above the screen",
                [](Bars& b) {
                    auto panel = solid({ 10.7, 5.2, 40.5, 50.1 }, gfx::Color(0.6, 0.2, 0.1));
                    panel->setOpacity(0.5);
                    b.root->addSublayer(panel);
                } },
        };
        for (double scale : { 1.0, 1.5, 3.0 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
                // Each from a tree of its own, so no picture kept for one serves the other.
                Bars plain, bars;
                c.arrange(plain);
                c.arrange(bars);
                auto expected = plainRepaint(*plain.root, { 80, 60 }, scale, 0.3);
                auto actual = ui::testing::renderLayer(*bars.root, { 80, 60 }, scale, 0.3);
                EXPECT_TRUE(samePixels(*actual, *expected));
            }
        }
    }

    // Leaving out what is hidden suits a single frame, but a picture kept for later frames must
    // also hold the parts covered when it was made. The panel goes after frame 3, and the frames
    // after it would show holes if those parts had been skipped.
    TEST(HiddenLayersTest, PicturesKeptPastAFrameHoldWhatLayersAboveCoveredWhenTheyWereMade)
    {
        // The container's screen is kept as a picture below its fading cover, and as a picture sliding in:
        // once the panel above it goes, what it hid shows from those pictures.
        struct Case {
            const char* name;
            std::function<void(Nested&, const Ref<Layer>& cover)> animate;
        };
        const Case cases[] = {
            { "below a fade",
                [](Nested& n, const Ref<Layer>& cover) {
                    // The cover joins the content as its last sublayer, so the rest of the content
                    // is what lies below the fade. The other two cases animate the content itself
                    // and leave the cover unused.
                    n.content->addSublayer(cover);
                    auto fade = BasicAnimation::create("opacity");
                    fade->setFromValue(1.0);
                    fade->setToValue(0.0);
                    fade->setDuration(1);
                    cover->addAnimation(fade, "fade");
                } },
            { "fading",
                [](Nested& n, const Ref<Layer>&) {
                    auto fade = BasicAnimation::create("opacity");
                    fade->setFromValue(1.0);
                    fade->setToValue(0.2);
                    fade->setDuration(1);
                    n.content->addAnimation(fade, "fade");
                } },
            { "sliding",
                [](Nested& n, const Ref<Layer>&) {
                    // Kept only while opaque all over: no shadow reaching past it.
                    n.card->setShadowOpacity(0);
                    auto move = BasicAnimation::create("position");
                    move->setFromValue(gfx::Point { 40, 32 });
                    move->setToValue(gfx::Point { 40, 30 });
                    move->setDuration(1);
                    n.content->addAnimation(move, "move");
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ui::testing::ManualMainLoop loop;
            Nested nested;
            Compositor compositor(loop.loop(), nested.root, { 80, 60 }, 2);
            // Draws the still window before an animation exists, so the kept pictures are made in
            // the loop, while the panel still covers the painted layer.
            compositor.renderFrame();
            // A cover big enough that each frame repaints the whole window.
            c.animate(nested, solid({ 0, 20, 80, 40 }, gfx::Color::white()));
            for (int frame = 0; frame < 6; ++frame) {
                loop.advance(Compositor::kFrameInterval);
                compositor.renderFrame();
                if (frame == 3)
                    nested.panel->removeFromSuperlayer();
                EXPECT_TRUE(
                    samePixels(*compositor.snapshot(), *plainRepaint(*nested.root, { 80, 60 }, 2, loop.now()), 1))
                    << "frame " << frame;
            }
        }
    }

    // A cover fading out over a still screen, frame after frame in the window's compositor.
    struct Fade {
        // The compositor is built from the loop and the scene's root, and members are initialised
        // in the order they are declared. The loop and the scene must therefore stay above it,
        // which also means that they are destroyed after it.
        ui::testing::ManualMainLoop loop;
        HiddenScene scene;
        Ref<Layer> cover = solid({ 0, 0, 80, 60 }, gfx::Color::white());
        Ref<Layer> logo = solid({ 30, 20, 20, 20 }, gfx::Color(0.1, 0.6, 0.9));
        // Counts paintings of the cover, as `scene.painted` counts those of the screen below it.
        // Its frame at (55.5, 6.25) begins half way down a pixel at scale 2, so a picture put back
        // at a shifted place would differ.
        Ref<CountingLayer> badge = base::makeRef<CountingLayer>();
        Compositor compositor;

        Fade()
            : compositor(loop.loop(), scene.root, { 80, 60 }, 2)
        {
            // The panel would hide the scene whatever the cover's opacity, and no fault in the
            // picture below the fade could show.
            scene.panel->removeFromSuperlayer();
            logo->setCornerRadius(4);
            cover->addSublayer(logo);
            badge->setFrame({ 55.5, 6.25, 12, 9 });
            cover->addSublayer(badge);
            scene.root->addSublayer(cover);
            // The window is drawn once with the cover still, before the fade is added. Counts
            // taken by a test after construction therefore cover the animated frames alone.
            compositor.renderFrame();
            auto fade = BasicAnimation::create("opacity");
            fade->setFromValue(1.0);
            fade->setToValue(0.0);
            fade->setDuration(1);
            cover->addAnimation(fade, "fade");
        }

        void frame()
        {
            // Time moves first, so the frame is drawn at the value `loop.now()` returns
            // afterwards. `matchesPlainRepaint` uses that same time; rendering before advancing
            // would compare two different opacities.
            loop.advance(Compositor::kFrameInterval);
            compositor.renderFrame();
        }

        ::testing::AssertionResult matchesPlainRepaint()
        {
            // Drawn as one picture, what lies below blends into the frame in another order: a level off at most.
            return samePixels(*compositor.snapshot(), *plainRepaint(*scene.root, { 80, 60 }, 2, loop.now()), 1);
        }
    };

    TEST(HiddenLayersTest, AFadeOverAStillScreenDrawsTheScreenFromOnePicture)
    {
        Fade fade;
        auto made = BackdropCache::drawCount.load();
        // Made once, on the fade's first frame (the fade asks for it every frame): the screen is drawn that once.
        int screenDraws = 0;
        for (int frame = 0; frame < 9; ++frame) {
            // The comparison at the end of the last pass drew this same scene and raised the
            // count. Clearing it here and reading it straight after the frame counts the
            // compositor's drawings alone.
            fade.scene.painted->draws = 0;
            fade.frame();
            screenDraws += fade.scene.painted->draws;
            EXPECT_TRUE(fade.matchesPlainRepaint()) << "frame " << frame;
        }
        // One new picture serves nine frames. Together with the count of one below, this shows
        // that the picture was used and not merely made while the screen was still painted.
        EXPECT_EQ(BackdropCache::drawCount.load(), made + 1);
        EXPECT_EQ(screenDraws, 1);
    }

    TEST(HiddenLayersTest, APictureOfTheScreenBelowAFadeReplacesWhatIsBelowItOnlyWhereItIsOpaque)
    {
        // The screen below the fade is a container of its own over the root: where its kept picture is clear or
        // half-transparent, the root's background must show through it.
        struct Case {
            const char* name;
            std::optional<gfx::Color> background;
        };
        const Case cases[] = {
            { "opaque", gfx::Color(0.3, 0.8, 0.4) },
            { "clear", std::nullopt },
            { "half-transparent", gfx::Color(0.3, 0.8, 0.4, 0.5) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            auto screen = ui::testing::plainLayer({ 0, 0, 80, 60 });
            screen->setBackgroundColor(c.background);
            // The new screen goes in above the scene's layers, then the card and the cover are
            // moved into it. What lies below the cover inside its container is then the screen
            // with its card, while the root's background stays outside that container.
            fade.scene.root->addSublayer(screen);
            fade.scene.card->removeFromSuperlayer();
            screen->addSublayer(fade.scene.card);
            fade.cover->removeFromSuperlayer();
            screen->addSublayer(fade.cover);
            auto made = BackdropCache::drawCount.load();
            for (int frame = 0; frame < 5; ++frame) {
                fade.frame();
                EXPECT_TRUE(fade.matchesPlainRepaint()) << "frame " << frame;
            }
            // Asks for at least one new picture, not for an exact number. Its purpose is to make
            // sure that the pixel checks above have tested a kept picture and not direct painting.
            EXPECT_GT(BackdropCache::drawCount.load(), made);
        }
    }

    // The pixels must agree in every case; the blend counter tells whether the single pass was
    // taken. It is expected where the cover and what lies below are opaque and on whole pixels,
    // and ruled out for a fractional place or a half-transparent cover.
    TEST(HiddenLayersTest, AnOpaqueFadeOverAPictureOfTheScreenBlendsWithItInOnePass)
    {
        // Where both are opaque, each pixel of a frame is the blend of the cover's picture and the screen's;
        // elsewhere each is drawn as it would be alone.
        struct Case {
            const char* name;
            std::function<void(Fade&)> arrange;
            // Whether frames blend the two pictures in one pass (none: either, as the window draws a part).
            std::optional<bool> blended;
        };
        const Case cases[] = {
            { "over the whole window", [](Fade&) {}, true },
            { "over part of the window",
                [](Fade& f) {
                    f.cover->setFrame({ 10, 6, 50, 40 });
                },
                std::nullopt },
            { "reaching past the window",
                [](Fade& f) {
                    f.cover->setFrame({ -12, 20, 70, 60 });
                },
                std::nullopt },
            { "with a spinning sublayer",
                [](Fade& f) {
                    auto ring = solid({ 34, 24, 12, 12 }, gfx::Color(0.9, 0.2, 0.1, 0.7));
                    f.cover->addSublayer(ring);
                    auto spin = BasicAnimation::create("transform.rotation");
                    spin->setFromValue(0.0);
                    spin->setToValue(6.283);
                    // A turn takes half a second and repeats 100 times, so the ring is still
                    // moving in the last frame checked. Its alpha of 0.7 means that the blended
                    // cover has to be right under it as well.
                    spin->setDuration(0.5);
                    spin->setRepeatCount(100);
                    ring->addAnimation(spin, "spin");
                },
                true },
            { "at a fractional place",
                [](Fade& f) {
                    // At scale 2 the corner lands at device (20.6, 13.2), so the cover's border
                    // pixels are only partly opaque and a plain blend of two opaque pictures would
                    // be wrong there.
                    f.cover->setFrame({ 10.3, 6.6, 50, 40 });
                },
                false },
            { "half-transparent", [](Fade& f) { f.cover->setBackgroundColor(gfx::Color(0.9, 0.4, 0.2, 0.5)); }, false },
            { "clipped by the window's own bounds", [](Fade& f) { f.scene.root->setMasksToBounds(true); }, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            c.arrange(fade);
            // Read after the case has been arranged and before the first animated frame, so a
            // blend made while the scene was being built is not counted.
            auto blends = FadeCache::blendCount.load();
            for (int frame = 0; frame < 6; ++frame) {
                fade.frame();
                EXPECT_TRUE(fade.matchesPlainRepaint()) << "frame " << frame;
            }
            if (c.blended) {
                EXPECT_EQ(FadeCache::blendCount.load() > blends, *c.blended);
            }
        }
    }

    TEST(HiddenLayersTest, WhatAScreenShowsOpaqueInItsKeptPictureHidesWhatIsBelowIt)
    {
        // The screen's content draws itself opaque, which only the screen's kept picture below a fade shows.
        class OpaqueContent : public Layer {
        public:
            void draw(gfx::GraphicsContext& context) override
            {
                // The layer is given no background colour, so nothing in its properties tells that
                // it is opaque. That can be learnt from the pixels of a picture it has been drawn
                // into, which is what the test relies on.
                context.setFillColor(gfx::Color(0.3, 0.6, 0.2));
                context.fillRect(bounds());
            }
        };
        struct Case {
            const char* name;
            // Done before the fifth frame; none: nothing changes.
            std::function<void(Layer& screen, Layer& content)> change;
        };
        const Case cases[] = {
            { "nothing changes", nullptr },
            { "the content redraws", [](Layer&, Layer& content) { content.setNeedsDisplay(); } },
            { "the content shrinks",
                [](Layer&, Layer& content) {
                    // From covering the window, the content shrinks to x 10 to 60 and y 10 to 40.
                    // The layer below then shows around it, so what was known of the old picture's
                    // opaque area must not be used any longer.
                    content.setFrame({ 10, 10, 50, 30 });
                } },
            { "the screen moves",
                [](Layer& screen, Layer&) {
                    // The screen's centre moves from (40, 30) by 4.5 and 2.25 points, which is 9
                    // and 4.5 pixels at scale 2. It uncovers strips at the top and left, and its
                    // new top edge falls inside a pixel.
                    screen.setPosition({ 44.5, 32.25 });
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ui::testing::ManualMainLoop loop;
            auto root = ui::testing::plainLayer({ 0, 0, 80, 60 });
            auto under = base::makeRef<CountingLayer>();
            under->setFrame({ 0, 0, 80, 60 });
            root->addSublayer(under);
            auto screen = ui::testing::plainLayer({ 0, 0, 80, 60 });
            root->addSublayer(screen);
            auto content = base::makeRef<OpaqueContent>();
            content->setFrame({ 0, 0, 80, 60 });
            screen->addSublayer(content);
            auto cover = solid({ 0, 0, 80, 60 }, gfx::Color::white());
            screen->addSublayer(cover);
            Compositor compositor(loop.loop(), root, { 80, 60 }, 2);
            compositor.renderFrame();
            auto fade = BasicAnimation::create("opacity");
            fade->setFromValue(1.0);
            fade->setToValue(0.0);
            fade->setDuration(1);
            cover->addAnimation(fade, "fade");
            for (int frame = 0; frame < 8; ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame));
                if (frame == 4 && c.change)
                    c.change(*screen, *content);
                // Drawn anew each frame (a live preview), so never kept in a picture of its own.
                under->setNeedsDisplay();
                under->draws = 0;
                loop.advance(Compositor::kFrameInterval);
                compositor.renderFrame();
                // Hidden once the screen's picture is kept (made on the fade's second frame) and while it holds.
                if (frame == 2 || frame == 3) {
                    EXPECT_EQ(under->draws, 0);
                }
                EXPECT_TRUE(samePixels(*compositor.snapshot(), *plainRepaint(*root, { 80, 60 }, 2, loop.now()), 1));
            }
        }
    }

    TEST(HiddenLayersTest, AFadingLayerIsPaintedOnceAndCompositedWithEachFramesOpacity)
    {
        Fade fade;
        auto made = FadeCache::drawCount.load();
        int badgeDraws = 0;
        for (int frame = 0; frame < 8; ++frame) {
            fade.badge->draws = 0;
            fade.frame();
            badgeDraws += fade.badge->draws;
            EXPECT_TRUE(fade.matchesPlainRepaint()) << "frame " << frame;
        }
        // Painted for the fade's first frame only.
        EXPECT_EQ(FadeCache::drawCount.load(), made + 1);
        EXPECT_EQ(badgeDraws, 1);
    }

    TEST(HiddenLayersTest, AFadingLayersPictureCompositesAsTheLayerWouldWhateverItsAlpha)
    {
        // An opaque picture is composited as one without alpha; any other keeps its own.
        struct Case {
            const char* name;
            std::function<void(Fade&)> arrange;
        };
        const Case cases[] = {
            { "opaque all over", [](Fade&) {} },
            { "one colour all over",
                [](Fade& f) {
                    f.logo->removeFromSuperlayer();
                    f.badge->removeFromSuperlayer();
                } },
            { "opaque, detail at an edge",
                [](Fade& f) {
                    // The logo is 20 points square, so this centre puts it at x 60 to 80 and y -5
                    // to 15. It touches the cover's right edge and runs out over the top, which
                    // brings detail to the picture's border.
                    f.logo->setPosition({ 70, 5 });
                } },
            { "half-transparent", [](Fade& f) { f.cover->setBackgroundColor(gfx::Color(0.9, 0.4, 0.2, 0.5)); } },
            { "rounded corners", [](Fade& f) { f.cover->setCornerRadius(10); } },
            { "clear with an opaque sublayer", [](Fade& f) { f.cover->setBackgroundColor(std::nullopt); } },
            { "opaque, turned a little",
                [](Fade& f) { f.cover->setAffineTransform(gfx::AffineTransform::makeRotation(0.05)); } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            c.arrange(fade);
            for (int frame = 0; frame < 6; ++frame) {
                fade.frame();
                EXPECT_TRUE(fade.matchesPlainRepaint()) << "frame " << frame;
            }
        }
    }

    TEST(HiddenLayersTest, AFadingLayerWithASpinningSublayerIsPaintedOnceAroundIt)
    {
        // A progress cover: it fades in while its ring keeps turning. The ring is drawn afresh each frame, the
        // rest of the cover from its kept picture.
        Fade fade;
        auto ring = base::makeRef<CountingLayer>();
        // The ring lies inside the logo, which spans x 30 to 50 and y 20 to 40, and is half
        // see-through. The logo has to be complete in the kept picture, without a trace of the
        // ring, or the turning ring would leave an image of itself behind.
        ring->setFrame({ 34, 24, 12, 12 });
        ring->setBackgroundColor(gfx::Color(0.9, 0.2, 0.1, 0.7));
        ring->setCornerRadius(3);
        fade.cover->addSublayer(ring);
        auto spin = BasicAnimation::create("transform.rotation");
        spin->setFromValue(0.0);
        spin->setToValue(6.283);
        spin->setDuration(0.5);
        spin->setRepeatCount(100);
        ring->addAnimation(spin, "spin");
        auto made = FadeCache::drawCount.load();
        int badgeDraws = 0;
        for (int frame = 0; frame < 6; ++frame) {
            fade.badge->draws = 0;
            ring->draws = 0;
            fade.frame();
            badgeDraws += fade.badge->draws;
            // Checked before the comparison below, which draws the same ring. In the other order
            // this would pass even if the compositor had stopped drawing the ring.
            EXPECT_GT(ring->draws, 0) << "frame " << frame;
            EXPECT_TRUE(fade.matchesPlainRepaint()) << "frame " << frame;
        }
        EXPECT_EQ(FadeCache::drawCount.load(), made + 1);
        EXPECT_EQ(badgeDraws, 1);
    }

    TEST(HiddenLayersTest, AFadingLayerWithASublayerDrawnAnewEachFrameIsPaintedOnceAroundIt)
    {
        // A live preview in a fading panel: drawn anew each frame, it is drawn afresh, the rest kept.
        class Preview : public Layer {
        public:
            // The shade sets both the colour and the place of the square. At 0.5 it stands at x 4
            // and at 0.9 at x 7.2, so an outdated drawing differs in shape as well as in colour.
            double shade { 0 };
            void draw(gfx::GraphicsContext& context) override
            {
                context.setFillColor(gfx::Color(shade, 0.4, 1 - shade, 0.9));
                context.fillRect({ shade * 8, 2, 6, 6 });
            }
        };
        Fade fade;
        auto preview = base::makeRef<Preview>();
        preview->setFrame({ 6, 30, 16, 10 });
        fade.cover->addSublayer(preview);
        auto made = FadeCache::drawCount.load();
        int badgeDraws = 0;
        for (int frame = 0; frame < 16; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            if (frame < 10) {
                preview->shade = frame / 10.0;
                // `shade` is a plain field, so changing it tells the renderer nothing; this call
                // marks the layer as changed. It stops after frame 9, and the six frames left give
                // the preview time to count as still again.
                preview->setNeedsDisplay();
            }
            // A one-off change elsewhere in the panel is drawn into its picture again.
            if (frame == 6)
                fade.logo->setBackgroundColor(gfx::Color(0.9, 0.3, 0.1));
            fade.badge->draws = 0;
            fade.frame();
            badgeDraws += fade.badge->draws;
            EXPECT_TRUE(fade.matchesPlainRepaint());
            if (frame == 9) {
                // Made for the first frame, for each of the preview's first two changes (a change may be a
                // one-off) and for the logo's change.
                EXPECT_EQ(FadeCache::drawCount.load(), made + 4);
            }
        }
        // Once the preview stops changing it goes back into the picture.
        EXPECT_EQ(FadeCache::drawCount.load(), made + 5);
        // The badge is painted once for each of the five pictures. A higher count would mean that
        // the cover was also painted directly in some frame.
        EXPECT_EQ(badgeDraws, 5);
    }

    // A kept picture must not outlive a change to anything drawn in it. Each change is made after
    // two ordinary frames, and the three frames after it have to show it and make at most one new
    // picture between them.
    TEST(HiddenLayersTest, AFadingLayersPictureFollowsEveryChangeOfItsSubtree)
    {
        struct Case {
            const char* name;
            std::function<void(Fade&)> change;
            // Whether the fading layer can still be drawn from a kept picture afterwards.
            bool kept;
        };
        const Case cases[] = {
            { "sublayer background", [](Fade& f) { f.logo->setBackgroundColor(gfx::Color(0.8, 0.1, 0.1)); }, true },
            { "sublayer moved by a fraction",
                [](Fade& f) {
                    f.logo->setPosition({ 20.3, 41.6 });
                },
                true },
            { "sublayer added",
                [](Fade& f) {
                    f.cover->addSublayer(solid({ 4, 44, 10, 8 }, gfx::Color::black()));
                },
                true },
            { "sublayer removed", [](Fade& f) { f.logo->removeFromSuperlayer(); }, true },
            { "content redisplayed", [](Fade& f) { f.badge->setNeedsDisplay(); }, true },
            { "own background", [](Fade& f) { f.cover->setBackgroundColor(gfx::Color(0.9, 0.9, 0.5)); }, true },
            { "moved by a fraction",
                [](Fade& f) {
                    // The centre moves from (40, 30) by -4.75 and -1.5 points, or -9.5 and -3
                    // pixels at scale 2. The half pixel means that the old picture cannot simply
                    // be copied to the new place.
                    f.cover->setPosition({ 35.25, 28.5 });
                },
                true },
            { "clipped to rounded bounds",
                [](Fade& f) {
                    f.cover->setCornerRadius(12);
                    f.cover->setMasksToBounds(true);
                },
                true },
            { "window resized",
                [](Fade& f) {
                    f.compositor.setSize({ 70, 50 }, 3);
                },
                true },
            // Left out of the picture, drawn afresh where it moves.
            { "sublayer starts moving",
                [](Fade& f) {
                    auto move = BasicAnimation::create("position");
                    move->setFromValue(gfx::Point { 10, 10 });
                    move->setToValue(gfx::Point { 60, 40 });
                    move->setDuration(1);
                    f.logo->addAnimation(move, "move");
                },
                true },
            { "sublayer over most of it starts moving",
                [](Fade& f) {
                    // The logo now fills 70 by 50 of the cover's 80 by 60 points, nearly three
                    // quarters of it. With so large a part drawn afresh, the case expects no new
                    // picture at all, unlike the small logo moving in the case before.
                    f.logo->setBounds({ 0, 0, 70, 50 });
                    auto move = BasicAnimation::create("position");
                    move->setFromValue(gfx::Point { 36, 26 });
                    move->setToValue(gfx::Point { 44, 34 });
                    move->setDuration(1);
                    f.logo->addAnimation(move, "move");
                },
                false },
            { "own colour animates too",
                [](Fade& f) {
                    // The colour belongs to the fading layer itself and changes in each frame, so
                    // there is no still part for a picture to hold. A new picture for every frame
                    // would fail the check as surely as an outdated one.
                    auto tint = BasicAnimation::create("backgroundColor");
                    tint->setFromValue(gfx::Color::white());
                    tint->setToValue(gfx::Color(0.2, 0.2, 0.2));
                    tint->setDuration(1);
                    f.cover->addAnimation(tint, "tint");
                },
                false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            fade.frame();
            fade.frame();
            c.change(fade);
            // Read after the change and before the next frame. The picture made in the first two
            // frames is not counted, and one made because of the change is.
            auto made = FadeCache::drawCount.load();
            for (int frame = 0; frame < 3; ++frame) {
                fade.frame();
                auto expected
                    = plainRepaint(*fade.scene.root, fade.compositor.size(), fade.compositor.scale(), fade.loop.now());
                EXPECT_TRUE(samePixels(*fade.compositor.snapshot(), *expected, 1)) << "frame " << frame;
            }
            // Made again once for the change, or not at all once something else animates.
            EXPECT_EQ(FadeCache::drawCount.load(), made + (c.kept ? 1 : 0));
        }
    }

    // Here the changes are made to the scene below the cover, and the pixels alone are checked.
    // The cases reach into a clip, a mask, a shadow, the order of siblings and the root itself,
    // since a picture of the screen depends on them all.
    TEST(HiddenLayersTest, APictureOfTheScreenBelowAFadeFollowsEveryChangeOfIt)
    {
        struct Case {
            const char* name;
            std::function<void(Fade&)> change;
        };
        const Case cases[] = {
            { "background", [](Fade& f) { f.scene.card->setBackgroundColor(gfx::Color(0.3, 0.9, 0.1)); } },
            { "moved",
                [](Fade& f) {
                    f.scene.clipper->setPosition({ 30.5, 40.25 });
                } },
            { "moved within a clip",
                [](Fade& f) {
                    // The child leaves its centre at (19, 8) for (4, 12), which puts it at x -3 to
                    // 11 within its 20-point container. The container's own frame does not change,
                    // so the change has to be noticed below it.
                    f.scene.clipper->sublayers().front()->setPosition({ 4, 12 });
                } },
            { "sublayer added",
                [](Fade& f) {
                    // Index 0 puts the new layer under the scene's other layers. It ends at (11,
                    // 9), so it meets the card's corner at (8, 8) and a wrong order would show
                    // there.
                    f.scene.root->insertSublayer(solid({ 2, 2, 9, 7 }, gfx::Color(0.6, 0, 0.6)), 0);
                } },
            { "sublayer removed", [](Fade& f) { f.scene.card->removeFromSuperlayer(); } },
            { "content redisplayed", [](Fade& f) { f.scene.painted->setNeedsDisplay(); } },
            { "mask moved",
                [](Fade& f) {
                    f.scene.masked->mask()->setPosition({ 14, 12 });
                } },
            { "shadow restyled",
                [](Fade& f) {
                    f.scene.card->setShadowOffset({ -3, 4 });
                } },
            { "root background", [](Fade& f) { f.scene.root->setBackgroundColor(gfx::Color(0.2, 0.2, 0.2)); } },
            { "animation starts below",
                [](Fade& f) {
                    auto move = BasicAnimation::create("position");
                    // (20, 16) is the card's own centre, so the movement begins where the card
                    // stands. From then on the screen below the fade is no longer still, and a
                    // picture of it would show the card left behind.
                    move->setFromValue(gfx::Point { 20, 16 });
                    move->setToValue(gfx::Point { 50, 40 });
                    move->setDuration(1);
                    f.scene.card->addAnimation(move, "move");
                } },
            { "window resized",
                [](Fade& f) {
                    f.compositor.setSize({ 70, 50 }, 3);
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fade fade;
            fade.frame();
            fade.frame();
            fade.frame();
            c.change(fade);
            for (int frame = 0; frame < 3; ++frame) {
                fade.frame();
                auto expected
                    = plainRepaint(*fade.scene.root, fade.compositor.size(), fade.compositor.scale(), fade.loop.now());
                EXPECT_TRUE(samePixels(*fade.compositor.snapshot(), *expected, 1)) << "frame " << frame;
            }
        }
    }

    // A box with a turning ring fading in over a still window, as a progress HUD arrives, frame after frame in the
    // window's compositor. A layer that draws itself lies wholly below the box.
    struct Arrival {
        ui::testing::ManualMainLoop loop;
        HiddenScene scene;
        Ref<CountingLayer> under = base::makeRef<CountingLayer>();
        // The box spans x 30 to 56 and y 12 to 34 and holds the whole of `under`, at x 36 to 48
        // and y 18 to 28. At alpha 0.95 it is not opaque, so `under` is not skipped for being
        // hidden: its pixels have to come from what the window showed earlier.
        Ref<Layer> box = solid({ 30, 12, 26, 22 }, gfx::Color(1, 1, 1, 0.95));
        Ref<CountingLayer> ring = base::makeRef<CountingLayer>();
        Compositor compositor;

        Arrival()
            : compositor(loop.loop(), scene.root, { 80, 60 }, 2)
        {
            scene.panel->removeFromSuperlayer();
            under->setFrame({ 36, 18, 12, 10 });
            scene.root->addSublayer(under);
            // The window is shown without the box before the box is added. That frame holds what
            // lies below by itself, which the arriving box can later be drawn over.
            compositor.renderFrame();
            box->setCornerRadius(5);
            ring->setFrame({ 8, 6, 10, 10 });
            box->addSublayer(ring);
            auto spin = BasicAnimation::create("transform.rotation");
            spin->setFromValue(0.0);
            spin->setToValue(6.283);
            spin->setDuration(1);
            spin->setRepeatCount(100);
            ring->addAnimation(spin, "spin");
            scene.root->addSublayer(box);
            auto fade = BasicAnimation::create("opacity");
            fade->setFromValue(0.1);
            fade->setToValue(1.0);
            fade->setDuration(0.15);
            box->addAnimation(fade, "fade");
        }

        void frame()
        {
            loop.advance(Compositor::kFrameInterval);
            compositor.renderFrame();
        }

        // A layer above the box sliding up to `place` from `rise` points below it.
        void slideIn(gfx::Rect place, double rise)
        {
            auto slider = solid(place, gfx::Color(0.2, 0.4, 0.8));
            auto position = slider->position();
            auto slide = BasicAnimation::create("position");
            // The slide ends at the layer's own position, so the layer stays in place once the
            // 0.06 seconds are over. For a frame of {1, 48, 14, 12} and a rise of 10, the centre
            // goes from (8, 64) to (8, 54).
            slide->setFromValue(gfx::Point { position.x, position.y + rise });
            slide->setToValue(position);
            slide->setDuration(0.06);
            slider->addAnimation(slide, "slide");
            scene.root->addSublayer(slider);
        }
    };

    // The box changes in every frame, yet what lies below it need not be painted again while the
    // window's earlier pixels still hold. The cases separate changes that spoil those pixels from
    // changes to the box or to layers above, and `under` counts the repaints.
    TEST(HiddenLayersTest, ALayerArrivingOverAStillWindowIsDrawnOverWhatTheWindowShowed)
    {
        struct Case {
            const char* name;
            // Done before the fifth frame; none: nothing changes.
            std::function<void(Arrival&)> change;
            // Whether the layer below the box is painted again after the change (none: either is right).
            std::optional<bool> paintedAgain;
        };
        const Case cases[] = {
            { "nothing changes", nullptr, false },
            { "the layer below changes colour",
                [](Arrival& a) { a.under->setBackgroundColor(gfx::Color(0.2, 0.8, 0.9)); }, true },
            { "the layer below redraws", [](Arrival& a) { a.under->setNeedsDisplay(); }, true },
            { "the layer below moves within the box",
                [](Arrival& a) {
                    // The centre moves from (42, 23) by 2.5 and 1.25 points, so the layer now
                    // spans x 38.5 to 50.5 and y 19.25 to 29.25. That is still inside the box, so
                    // the change is seen through the box alone.
                    a.under->setPosition({ 44.5, 24.25 });
                },
                true },
            { "a layer is added below",
                [](Arrival& a) {
                    a.scene.root->insertSublayer(solid({ 34, 14, 8, 8 }, gfx::Color(0.6, 0, 0.6)), 1);
                },
                true },
            { "the layer below goes", [](Arrival& a) { a.under->removeFromSuperlayer(); }, std::nullopt },
            { "a layer below elsewhere goes", [](Arrival& a) { a.scene.clipper->removeFromSuperlayer(); },
                std::nullopt },
            { "the window's background changes",
                [](Arrival& a) { a.scene.root->setBackgroundColor(gfx::Color(0.2, 0.2, 0.2)); }, true },
            { "the box goes", [](Arrival& a) { a.box->removeFromSuperlayer(); }, false },
            { "the box changes", [](Arrival& a) { a.box->setBackgroundColor(gfx::Color(0.1, 0.1, 0.1, 0.8)); }, false },
            { "a second layer arrives within the box",
                [](Arrival& a) {
                    a.scene.root->addSublayer(solid({ 32, 16, 20, 12 }, gfx::Color(0.9, 0.5, 0.1, 0.7)));
                },
                false },
            // Where the box was drawn, the window no longer shows what is below alone.
            { "a second layer arrives reaching past the box",
                [](Arrival& a) {
                    a.scene.root->addSublayer(solid({ 24, 20, 30, 12 }, gfx::Color(0.9, 0.5, 0.1, 0.7)));
                },
                true },
            { "the window is resized",
                [](Arrival& a) {
                    a.compositor.setSize({ 70, 50 }, 3);
                },
                true },
            // As a screen rising from the bottom while the box fades: the box's area stays drawn over what the
            // window showed, until the sliding layer reaches it.
            { "a layer slides in elsewhere",
                [](Arrival& a) {
                    a.slideIn({ 1, 48, 14, 12 }, 10);
                },
                false },
            { "a layer slides in over the box",
                [](Arrival& a) {
                    // The layer's top goes from 40.25 to 30.25 and so rises past the box's bottom
                    // edge at 34. It never reaches `under`, which ends at 28, but that layer is
                    // still expected to be painted again, since the box's area is no longer
                    // undisturbed.
                    a.slideIn({ 28.5, 30.25, 40, 20 }, 10);
                },
                true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Arrival arrival;
            int drawsAfter = 0;
            for (int frame = 0; frame < 8; ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame));
                if (frame == 4 && c.change)
                    c.change(arrival);
                arrival.under->draws = 0;
                arrival.ring->draws = 0;
                arrival.frame();
                // The window below the box is not painted again while it stays as it was.
                if (frame < 4) {
                    // Checked frame by frame, not as a sum, so a failure names the frame in which
                    // the window below was painted.
                    EXPECT_EQ(arrival.under->draws, 0);
                } else {
                    drawsAfter += arrival.under->draws;
                }
                // One case takes the box out of the tree, and its ring rightly stops being drawn.
                // While the box is there, the ring has to be drawn in each frame, which shows that
                // the box itself is not being served from an old picture.
                if (arrival.box->superlayer()) {
                    EXPECT_GT(arrival.ring->draws, 0);
                }
                auto expected = plainRepaint(
                    *arrival.scene.root, arrival.compositor.size(), arrival.compositor.scale(), arrival.loop.now());
                EXPECT_TRUE(samePixels(*arrival.compositor.snapshot(), *expected, 1));
            }
            if (c.paintedAgain) {
                EXPECT_EQ(drawsAfter > 0, *c.paintedAgain);
            }
        }
    }

    // A screen sliding in over the scene from a place a fraction of a pixel off, frame after frame in the
    // window's compositor, as a screen pushed in or a panel rising does.
    struct Slide {
        ui::testing::ManualMainLoop loop;
        HiddenScene scene;
        Ref<Layer> screen = solid({ 0, 0, 60, 50 }, gfx::Color(0.97, 0.96, 0.9));
        Ref<Layer> card = solid({ 6, 6, 30, 18 }, gfx::Color(0.3, 0.5, 0.9));
        Ref<CountingLayer> badge = base::makeRef<CountingLayer>();
        Compositor compositor;

        explicit Slide(double scale = 2)
            : compositor(loop.loop(), scene.root, { 80, 60 }, scale)
        {
            scene.panel->removeFromSuperlayer();
            card->setCornerRadius(5);
            card->setShadowOpacity(0.5);
            card->setShadowRadius(2);
            card->setShadowOffset({ 1, 2 });
            screen->addSublayer(card);
            badge->setFrame({ 38.5, 30.25, 14, 11 });
            screen->addSublayer(badge);
            // The clip keeps the card's shadow and the badge within the screen's rectangle. A
            // screen opaque over its whole rectangle, with nothing outside it, is what lets its
            // picture be copied without blending.
            screen->setMasksToBounds(true);
            scene.root->addSublayer(screen);
            compositor.renderFrame();
            auto move = BasicAnimation::create("position");
            // At the start the left edge is at 80.37, just outside the 80-point window, and at the
            // end the screen stands at x 10 and y 5. The odd fractions put its edges between
            // pixels on the way.
            move->setFromValue(gfx::Point { 110.37, 35.2 });
            move->setToValue(gfx::Point { 40, 30 });
            move->setDuration(1);
            screen->addAnimation(move, "move");
        }

        void frame()
        {
            // A step that is not a whole number of frame intervals gives the screen a different
            // fraction of a pixel from frame to frame, so rounding to whole pixels is tried at
            // many places.
            loop.advance(Compositor::kFrameInterval * 1.37);
            compositor.renderFrame();
        }

        ::testing::AssertionResult matchesPlainRepaint()
        {
            // No tolerance is given, unlike for a fade: an opaque picture copied to whole pixels
            // is not blended, so no rounding can tell it from direct painting.
            return samePixels(
                *compositor.snapshot(), *plainRepaint(*scene.root, compositor.size(), compositor.scale(), loop.now()));
        }
    };

    TEST(HiddenLayersTest, ASlidingOpaqueScreenIsPaintedOnceAndCopiedToEachFramesPlace)
    {
        for (double scale : { 1.0, 2.0, 3.0 }) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            Slide slide(scale);
            auto made = SlideCache::drawCount.load();
            int kept = SlideCache::alive.load();
            int badgeDraws = 0;
            for (int frame = 0; frame < 8; ++frame) {
                slide.badge->draws = 0;
                slide.frame();
                badgeDraws += slide.badge->draws;
                EXPECT_TRUE(slide.matchesPlainRepaint()) << "frame " << frame;
            }
            EXPECT_EQ(SlideCache::drawCount.load(), made + 1);
            EXPECT_EQ(badgeDraws, 1);
            // Exactly one more picture is alive than before this slide. The check after the
            // slide's end uses the same starting value, so it shows the picture being let go and
            // not just left unused.
            EXPECT_EQ(SlideCache::alive.load(), kept + 1);
            // Once the slide ends the picture goes, and the screen stands where the slide left it.
            slide.loop.advance(1);
            slide.compositor.renderFrame();
            EXPECT_EQ(SlideCache::alive.load(), kept);
            EXPECT_TRUE(slide.matchesPlainRepaint());
        }
    }

    // Skipping pixels that will be covered cannot be seen in the result, so the test counts the
    // pixels drawn from the kept picture. The run with a half-transparent cover gives the full
    // cost, and the opaque run must be cheaper by at least the area that is surely hidden.
    TEST(HiddenLayersTest, KeptPicturesOfASlideAreDrawnOnlyWhereNothingOpaqueDrawnLaterCoversThem)
    {
        // Each case runs the same slide twice, frame for frame: once with the covering layer opaque, once with it
        // half-transparent, hiding nothing below it.
        struct Case {
            const char* name;
            // A reference to the live counter, as its value has to be read anew around each frame.
            const std::atomic<std::uint64_t>& drawnPixels;
            // Makes the covering layer opaque or not; returns where it surely covers the kept picture now, in
            // points.
            std::function<std::function<gfx::Rect(double now)>(Slide&, bool opaque)> cover;
        };
        auto screenAt = [](Slide& slide, double now) {
            // The screen is 60 by 50 points and its position is its centre, so half the size is
            // taken off to get the corner. At the end of the slide, (40, 30) gives a rectangle
            // starting at (10, 5).
            gfx::Point at = slide.screen->presentationAt(now).position;
            return gfx::Rect { at.x - 30, at.y - 25, 60, 50 };
        };
        const Case cases[] = {
            { "the screen below a sliding screen", BackdropCache::drawnPixels,
                [&](Slide& slide, bool opaque) -> std::function<gfx::Rect(double)> {
                    slide.card->removeFromSuperlayer();
                    if (!opaque)
                        slide.screen->setBackgroundColor(gfx::Color(0.97, 0.96, 0.9, 0.5));
                    // The returned function holds the slide by reference, so it must not be called
                    // after that slide is gone. The screen's place is worked out when called,
                    // since it changes from frame to frame.
                    return [&slide, screenAt](double now) { return screenAt(slide, now); };
                } },
            { "a sliding screen below a bar", SlideCache::drawnPixels,
                [&](Slide& slide, bool opaque) -> std::function<gfx::Rect(double)> {
                    gfx::Rect bar { 0, 40, 80, 12 };
                    slide.scene.root->addSublayer(solid(bar, gfx::Color(0.2, 0.2, 0.25, opaque ? 1 : 0.5)));
                    return [&slide, screenAt, bar](double now) { return screenAt(slide, now).intersection(bar); };
                } },
        };
        auto area = [](gfx::IntRect rect) { return rect.isEmpty() ? 0.0 : double(rect.width) * rect.height; };
        for (const auto& c : cases) {
            for (double scale : { 1.0, 2.0, 3.0 }) {
                SCOPED_TRACE(std::string(c.name) + ", scale " + std::to_string(scale));
                Slide opaque(scale), seeThrough(scale);
                // Both runs are set up by the same function, but only the opaque one's rectangle
                // is kept. The two slides move alike, so it holds for both.
                auto covered = c.cover(opaque, true);
                c.cover(seeThrough, false);
                gfx::IntRect window { 0, 0, int(80 * scale), int(60 * scale) };
                int compared = 0;
                for (int frame = 0; frame < 8; ++frame) {
                    SCOPED_TRACE("frame " + std::to_string(frame));
                    std::uint64_t drawn[2];
                    int index = 0;
                    for (Slide* slide : { &opaque, &seeThrough }) {
                        auto before = c.drawnPixels.load();
                        slide->frame();
                        // The difference is taken before the comparison below, whose own drawing
                        // must not get into the count. Both slides raise the same counter, so it
                        // is read afresh around each one's frame.
                        drawn[index++] = c.drawnPixels.load() - before;
                        EXPECT_TRUE(slide->matchesPlainRepaint());
                    }
                    // A frame that asks for the picture for the first time draws the subtree directly.
                    if (drawn[1] == 0)
                        continue;
                    ++compared;
                    // The whole pixels it covers, but two around the edges: a sliding layer lands on whole pixels, and
                    // one sliding inside a covering layer may leave its edge row partly clear.
                    gfx::Rect hidden
                        = covered(opaque.loop.now()).applying(gfx::AffineTransform::makeScale(scale, scale));
                    // Edges are rounded inwards and then drawn in by two more pixels, so the area
                    // claimed is never too large. At scale 2 the bar from y 40 to 52 is 80 to 104
                    // in pixels and counts as 82 to 102, which is 20 rows.
                    int left = int(std::ceil(hidden.minX())) + 2, top = int(std::ceil(hidden.minY())) + 2;
                    gfx::IntRect pixels { left, top, int(std::floor(hidden.maxX())) - 2 - left,
                        int(std::floor(hidden.maxY())) - 2 - top };
                    // What the opaque run drew plus what was surely covered must not exceed what
                    // the other run drew. If the covered pixels were drawn after all, the left
                    // side would be larger by their number.
                    EXPECT_LE(double(drawn[0]) + area(pixels.intersection(window)), double(drawn[1]));
                }
                // Frames in which the see-through run used no kept picture are passed over above.
                // Asking for four compared frames out of eight stops the test from passing without
                // having compared anything.
                EXPECT_GE(compared, 4);
            }
        }
    }

    // Besides following changes, a sliding picture has to be given up when it could no longer be
    // copied exactly. `kept` separates changes that call for one new picture from those after
    // which the screen is painted directly in each frame.
    TEST(HiddenLayersTest, ASlidingScreensPictureFollowsEveryChangeOfItsSubtree)
    {
        struct Case {
            const char* name;
            std::function<void(Slide&)> change;
            // Whether the screen can still be drawn from a kept picture afterwards.
            bool kept;
        };
        const Case cases[] = {
            { "sublayer background", [](Slide& s) { s.card->setBackgroundColor(gfx::Color(0.8, 0.1, 0.1)); }, true },
            { "sublayer moved by a fraction",
                [](Slide& s) {
                    s.card->setPosition({ 20.3, 16.6 });
                },
                true },
            { "sublayer added",
                [](Slide& s) {
                    s.screen->addSublayer(solid({ 4, 40, 10, 8 }, gfx::Color::black()));
                },
                true },
            { "sublayer removed", [](Slide& s) { s.card->removeFromSuperlayer(); }, true },
            { "content redisplayed", [](Slide& s) { s.badge->setNeedsDisplay(); }, true },
            { "own background", [](Slide& s) { s.screen->setBackgroundColor(gfx::Color(0.9, 0.9, 0.5)); }, true },
            { "window at another scale",
                [](Slide& s) {
                    s.compositor.setSize({ 80, 60 }, 3);
                },
                true },
            { "resized as it slides",
                [](Slide& s) {
                    auto grow = BasicAnimation::create("bounds");
                    // The size changes in each frame, so a picture made for one frame would not
                    // fit the next, while a mere change of place could be served by copying.
                    grow->setFromValue(gfx::Rect { 0, 0, 60, 50 });
                    grow->setToValue(gfx::Rect { 0, 0, 70, 56 });
                    grow->setDuration(1);
                    s.screen->addAnimation(grow, "grow");
                },
                false },
            // Blended over what is below, a picture would round differently from painting it there.
            { "half-transparent background",
                [](Slide& s) { s.screen->setBackgroundColor(gfx::Color(0.97, 0.96, 0.9, 0.5)); }, false },
            { "rounded corners", [](Slide& s) { s.screen->setCornerRadius(8); }, false },
            { "a sublayer reaching past it",
                [](Slide& s) {
                    s.screen->setMasksToBounds(false);
                    // The card is 30 points wide, so this centre puts its left edge at -7. With
                    // the clip off, it stands out 7 points beyond the screen, and the screen's
                    // rectangle no longer holds all that is drawn.
                    s.card->setPosition({ 8, 16 });
                },
                false },
            { "turned", [](Slide& s) { s.screen->setAffineTransform(gfx::AffineTransform::makeRotation(0.1)); },
                false },
            { "a sublayer starts spinning",
                [](Slide& s) {
                    auto spin = BasicAnimation::create("transform.rotation");
                    spin->setFromValue(0.0);
                    spin->setToValue(6.283);
                    spin->setDuration(0.5);
                    s.badge->addAnimation(spin, "spin");
                },
                false },
            { "its colour animates too",
                [](Slide& s) {
                    auto tint = BasicAnimation::create("backgroundColor");
                    tint->setFromValue(gfx::Color::white());
                    tint->setToValue(gfx::Color(0.2, 0.2, 0.2));
                    tint->setDuration(1);
                    s.screen->addAnimation(tint, "tint");
                },
                false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Slide slide;
            slide.frame();
            slide.frame();
            c.change(slide);
            // The two counters are added because a change may be met by a whole new picture or by
            // painting some rows again; this test accepts either. They are read after the change,
            // so work done in the first two frames does not count.
            auto made = SlideCache::drawCount.load() + SlideCache::mendCount.load();
            for (int frame = 0; frame < 3; ++frame) {
                slide.frame();
                EXPECT_TRUE(slide.matchesPlainRepaint()) << "frame " << frame;
            }
            // Made again once for the change (whole, or in the rows it touches), or not at all once it cannot be
            // kept.
            EXPECT_EQ(SlideCache::drawCount.load() + SlideCache::mendCount.load(), made + (c.kept ? 1 : 0));
        }
    }

    // A picture that turns, as an animated sticker in a catalogue cell steps through its frames.
    class Turning : public Layer {
    public:
        int step { 0 };
        void draw(gfx::GraphicsContext& context) override
        {
            // The three remainders make neighbouring steps differ in colour and place: the ellipse
            // starts at x 0.4, 0.7 or 1.0, and the colours repeat with periods of 7 and 5. An
            // outdated step therefore cannot pass for the present one.
            context.setFillColor(gfx::Color(0.1 * (step % 7), 0.5, 0.9 - 0.1 * (step % 5), 0.85));
            context.fillEllipseIn({ 0.4 + 0.3 * (step % 3), 0.7, bounds().size.width - 1.3, bounds().size.height - 1 });
        }
    };

    // A tall sheet rising over the window, its cells near the bottom changing as it slides: the rows those touch
    // are painted again, the rest of its picture serves as it was.
    struct Sheet {
        ui::testing::ManualMainLoop loop;
        Ref<Layer> root = solid({ 0, 0, 80, 160 }, gfx::Color(0.95, 0.95, 0.9));
        // The sheet is 100 points tall and its top rises from y 60.2 to 2.5, so its lower part
        // begins outside the 160-point window. The cells that change are in its lower half.
        Ref<Layer> sheet = solid({ 0, 0, 76, 100 }, gfx::Color(0.97, 0.96, 0.9));
        // Far above the changes.
        Ref<CountingLayer> header = base::makeRef<CountingLayer>();
        Ref<Layer> cell = solid({ 8.5, 60.3, 30, 20.6 }, gfx::Color(0.8, 0.85, 0.9));
        Ref<Turning> sticker = base::makeRef<Turning>();
        Ref<Layer> card = solid({ 44.25, 58.6, 24, 22 }, gfx::Color(0.3, 0.5, 0.9));
        Ref<Turning> inCard = base::makeRef<Turning>();
        Ref<ShapeLayer> outline = ShapeLayer::create();
        Compositor compositor;

        explicit Sheet(double scale)
            : compositor(loop.loop(), root, { 80, 160 }, scale)
        {
            // The header takes y 4.25 to 18.25 of the sheet, while the first layer that a case
            // changes begins at 44. If the header is drawn again, more rows were painted than the
            // change called for.
            header->setFrame({ 6.5, 4.25, 30, 14 });
            sheet->addSublayer(header);
            auto banner = solid({ 40, 6, 30, 16 }, gfx::Color(0.9, 0.6, 0.2));
            banner->setCornerRadius(4);
            banner->setShadowOpacity(0.5);
            banner->setShadowRadius(2);
            sheet->addSublayer(banner);
            sticker->setFrame({ 3.3, 2.6, 16, 15 });
            cell->addSublayer(sticker);
            sheet->addSublayer(cell);
            card->setCornerRadius(5);
            card->setShadowOpacity(0.6);
            card->setShadowRadius(2.5);
            inCard->setFrame({ 4, 4, 14, 12 });
            card->addSublayer(inCard);
            sheet->addSublayer(card);
            outline->setFrame({ 10, 44, 50, 12 });
            outline->setPath(gfx::Path::rect({ 2, 2, 46, 8 }));
            outline->setStrokeColor(gfx::Color(0.2, 0.2, 0.2));
            outline->setLineWidth(1.5);
            sheet->addSublayer(outline);
            sheet->setMasksToBounds(true);
            root->addSublayer(sheet);
            compositor.renderFrame();
            auto rise = BasicAnimation::create("position");
            rise->setFromValue(gfx::Point { 40.37, 110.2 });
            rise->setToValue(gfx::Point { 40, 52.5 });
            rise->setDuration(1);
            sheet->addAnimation(rise, "rise");
        }

        void frame()
        {
            loop.advance(Compositor::kFrameInterval * 1.37);
            compositor.renderFrame();
        }
    };

    TEST(HiddenLayersTest, ASlidingSheetsPictureIsPaintedAgainOnlyInTheRowsAChangeTouches)
    {
        struct Case {
            const char* name;
            // Done before each frame.
            std::function<void(Sheet&, int frame)> change;
            // Whether the picture is mended rather than painted whole again.
            bool mended;
        };
        const Case cases[] = {
            { "a cell's sticker turns",
                [](Sheet& s, int) {
                    // The step is a plain number that the layer does not watch, so it is followed
                    // by a call that marks the drawing as outdated. Without that call the old
                    // picture would rightly be kept.
                    ++s.sticker->step;
                    s.sticker->setNeedsDisplay();
                },
                true },
            { "a cell's background changes",
                [](Sheet& s, int frame) { s.cell->setBackgroundColor(gfx::Color(0.8, 0.1 * (frame % 5), 0.9)); },
                true },
            { "a sticker moves by a fraction within its cell",
                [](Sheet& s, int frame) {
                    s.sticker->setPosition({ 11.3 + 0.35 * frame, 10.1 });
                },
                true },
            { "a layer comes and goes in a cell",
                [](Sheet& s, int frame) {
                    // The layer comes on even frames and goes on odd ones, so the six frames end
                    // with the tree as it began. It was added last, so the cell's last sublayer is
                    // the one to take away.
                    if (frame % 2 == 0)
                        s.cell->addSublayer(solid({ 20.5, 4.25, 6, 5 }, gfx::Color(0.1, 0.1, 0.1)));
                    else
                        s.cell->sublayers().back()->removeFromSuperlayer();
                },
                true },
            { "a cell's sticker is replaced",
                [](Sheet& s, int frame) {
                    s.sticker->removeFromSuperlayer();
                    // A new layer takes the old one's frame exactly. The frame alone therefore
                    // does not show the change; it must be noticed that another layer now stands
                    // in the cell.
                    s.sticker = base::makeRef<Turning>();
                    s.sticker->step = frame;
                    s.sticker->setFrame({ 3.3, 2.6, 16, 15 });
                    s.cell->addSublayer(s.sticker);
                },
                true },
            // Its shadow follows its whole outline.
            { "a picture within a card that casts a shadow turns",
                [](Sheet& s, int) {
                    ++s.inCard->step;
                    s.inCard->setNeedsDisplay();
                },
                true },
            { "a wide mitred stroke changes",
                [](Sheet& s, int frame) {
                    // At a right angle the mitred tip reaches 1.41 times as far as half the line
                    // width, about 2.1 points for a width of 3, and the limit of 4 lets it stand.
                    // The rows to paint again must include that reach beyond the path.
                    s.outline->setLineJoin(gfx::LineJoin::Miter);
                    s.outline->setMiterLimit(4);
                    s.outline->setLineWidth(3);
                    s.outline->setPath(gfx::Path::rect({ 2, 2 + 0.5 * (frame % 3), 46, 6 }));
                },
                true },
            // All of the sheet's rows.
            { "the cell moves within the sheet",
                [](Sheet& s, int frame) {
                    // The cell shifts by 0.3 points sideways from its centre at (23.5, 70.6). It
                    // is a direct sublayer of the sheet, and the case expects the whole picture to
                    // be made again, while a sticker moving inside the cell is mended.
                    s.cell->setPosition({ 23.5 + 0.3 * frame, 70.6 });
                },
                false },
            { "the sheet's own background changes",
                [](Sheet& s, int frame) { s.sheet->setBackgroundColor(gfx::Color(0.9, 0.9, 0.1 * (frame % 5))); },
                false },
        };
        for (double scale : { 1.0, 2.0, 3.0 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
                Sheet s(scale);
                s.frame();
                s.frame();
                auto made = SlideCache::drawCount.load();
                auto mended = SlideCache::mendCount.load();
                int headerDraws = 0;
                for (int frame = 0; frame < 6; ++frame) {
                    c.change(s, frame);
                    // Cleared for each frame because the comparison below draws the header too.
                    // The count is read between the frame and that comparison.
                    s.header->draws = 0;
                    s.frame();
                    headerDraws += s.header->draws;
                    EXPECT_TRUE(samePixels(*s.compositor.snapshot(),
                        *plainRepaint(*s.root, s.compositor.size(), s.compositor.scale(), s.loop.now())))
                        << "frame " << frame;
                }
                if (c.mended) {
                    EXPECT_EQ(SlideCache::drawCount.load(), made);
                    // The change is made before each of the six frames, so six mendings are
                    // expected and no whole repaint. The header's count of zero confirms that the
                    // mending kept to the rows below it.
                    EXPECT_EQ(SlideCache::mendCount.load(), mended + 6);
                    EXPECT_EQ(headerDraws, 0);
                } else {
                    EXPECT_EQ(SlideCache::drawCount.load(), made + 6);
                    EXPECT_EQ(SlideCache::mendCount.load(), mended);
                }
            }
        }
    }

    // A picture that differs from pixel to pixel, opaque, drawn by the layer itself.
    class Speckled : public Layer {
    public:
        void draw(gfx::GraphicsContext& context) override
        {
            context.setFillColor(gfx::Color(0.4, 0.5, 0.3));
            // The fill beneath the speckles makes the drawing opaque, although most of the
            // speckles are see-through. The grid ends at x 75.7 and y 29.05, just inside the 76 by
            // 29.25 frame it is given below.
            context.fillRect(bounds());
            for (int row = 0; row < 16; ++row) {
                for (int column = 0; column < 40; ++column) {
                    double shade = double((row * 7 + column * 13) % 17) / 16;
                    context.setFillColor(gfx::Color(shade, 1 - shade, 0.5 * shade, 0.3 + 0.7 * shade));
                    context.fillRect({ column * 1.9 + 0.3, row * 1.85 + 0.2, 1.3, 1.1 });
                }
            }
        }
    };

    // A canvas placed a fraction of a pixel off (a photo whose height the screen does not divide) and clipped to
    // its bounds: a photo, a sticker casting a shadow across its top edge, a masked one across its bottom edge and a
    // text that draws itself, with a new sticker animating over all of it, frame after frame in the window's
    // compositor.
    struct HiddenCanvas {
        ui::testing::ManualMainLoop loop;
        Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.95, 0.95, 0.9));
        // The top edge lies at about 20.08, 40.17 and 60.25 device pixels at scales 1, 2 and 3.
        // The clip therefore cuts through a row of pixels at each scale, and blending that row
        // twice would show.
        Ref<Layer> canvas = ui::testing::plainLayer({ 2, 20.0833, 76, 29.25 });
        Ref<Speckled> photo = base::makeRef<Speckled>();
        // Starts 3 points above the canvas, so the clip cuts both the layer and its shadow.
        // `masked` crosses the bottom in the same way: it ends at 34 in a canvas 29.25 points
        // tall.
        Ref<Layer> shadowed = solid({ 6, -3, 16, 9 }, gfx::Color(0.9, 0.2, 0.2));
        Ref<Layer> masked = solid({ 52, 24, 14, 10 }, gfx::Color(0.1, 0.7, 0.3, 0.8));
        Ref<CountingLayer> text = base::makeRef<CountingLayer>();
        // Over the whole window wherever the canvas is, so each frame is drawn whole.
        Ref<Layer> sticker = solid({ -20, -60, 116, 150 }, gfx::Color(0.2, 0.3, 0.9, 0.4));
        Compositor compositor;

        explicit HiddenCanvas(double scale)
            : compositor(loop.loop(), root, { 80, 60 }, scale)
        {
            canvas->setMasksToBounds(true);
            canvas->setBackgroundColor(gfx::Color(0.2, 0.2, 0.2));
            photo->setFrame({ 0, 0, 76, 29.25 });
            canvas->addSublayer(photo);
            shadowed->setShadowOpacity(0.6);
            shadowed->setShadowRadius(2);
            shadowed->setShadowOffset({ 1, 1.5 });
            canvas->addSublayer(shadowed);
            masked->setMask(solid({ 2, 1.5, 10, 7 }, gfx::Color::black()));
            canvas->addSublayer(masked);
            text->setFrame({ 8, 10, 14, 9 });
            canvas->addSublayer(text);
            root->addSublayer(canvas);
            compositor.renderFrame();
            // The sticker comes after the first frame, so the window has already shown the canvas
            // without it. Its animation is added later still, by the test.
            canvas->addSublayer(sticker);
        }

        void frame()
        {
            loop.advance(Compositor::kFrameInterval);
            compositor.renderFrame();
        }

        ::testing::AssertionResult matchesPlainRepaint()
        {
            return samePixels(
                *compositor.snapshot(), *plainRepaint(*root, compositor.size(), compositor.scale(), loop.now()));
        }
    };

    TEST(HiddenLayersTest, WhatLiesBelowAnAnimationInACanvasPlacedBetweenPixelsIsKeptAndDrawnAsThePlainRepaint)
    {
        struct Animate {
            const char* name;
            const char* keyPath;
            double from, to;
            // Whether a sublayer of the sticker changes each frame (a picture still loading into it).
            bool changesWithin;
        };
        const Animate animations[] = {
            { "growing", "transform.scale", 1, 1.3, false },
            { "turning", "transform.rotation", 0, 0.4, false },
            { "fading in", "opacity", 0.2, 1, false },
            { "growing as it fills in", "transform.scale", 1, 1.3, true },
        };
        struct Place {
            const char* name;
            std::function<void(HiddenCanvas&)> arrange;
            // Whether what lies below the sticker is drawn afresh each frame rather than kept.
            bool drawnAfresh;
        };
        const Place places[] = {
            { "a fraction of a pixel down", [](HiddenCanvas&) {}, false },
            { "a fraction of a pixel off both ways",
                [](HiddenCanvas& c) {
                    c.canvas->setPosition({ 40.3, 30.1 });
                },
                false },
            { "with its top on a whole point",
                [](HiddenCanvas& c) {
                    // Half the height is 14.625, so this centre puts the top at exactly 20 and the
                    // bottom at 49.25. One edge then falls on a pixel and the other cuts through
                    // one at the scales 1, 2 and 3.
                    c.canvas->setPosition({ 40, 34.625 });
                },
                false },
            { "cut by the window's edge",
                [](HiddenCanvas& c) {
                    // The canvas now spans y 37.675 to 66.925 and runs out of the 60-point window.
                    // A picture of what lies below the sticker has to end at the window's edge and
                    // not at the canvas's own.
                    c.canvas->setPosition({ 40, 52.3 });
                },
                false },
            { "with rounded corners", [](HiddenCanvas& c) { c.canvas->setCornerRadius(6); }, true },
        };
        for (double scale : { 1.0, 2.0, 3.0 }) {
            for (const auto& place : places) {
                for (const auto& animate : animations) {
                    SCOPED_TRACE(std::string(animate.name) + " over a canvas " + place.name + " at scale "
                        + std::to_string(scale));
                    HiddenCanvas canvas(scale);
                    place.arrange(canvas);
                    // The new place drawn first: a frame that repaints the whole window asks for no picture of
                    // what lies below the sticker where later frames' rectangles do.
                    canvas.frame();
                    auto animation = BasicAnimation::create(animate.keyPath);
                    animation->setFromValue(animate.from);
                    animation->setToValue(animate.to);
                    animation->setDuration(1);
                    canvas.sticker->addAnimation(animation, "arrive");
                    auto made = BackdropCache::drawCount.load();
                    int textDraws = 0;
                    // Added in every case but recoloured only where the case asks for it. That
                    // separates a sticker which merely moves from one whose own content changes,
                    // and neither may spoil the picture of what lies below.
                    auto inside = solid({ 20, 40, 30, 20 }, gfx::Color::white());
                    canvas.sticker->addSublayer(inside);
                    for (int frame = 0; frame < 6; ++frame) {
                        canvas.text->draws = 0;
                        if (animate.changesWithin)
                            inside->setBackgroundColor(gfx::Color(0.1 * frame, 0.5, 0.2));
                        canvas.frame();
                        // Kept from the animation's second frame on.
                        if (frame >= 2)
                            textDraws += canvas.text->draws;
                        EXPECT_TRUE(canvas.matchesPlainRepaint()) << "frame " << frame;
                    }
                    // Both comparisons yield a bool that has to equal `drawnAfresh`. With rounded
                    // corners no picture may be made and the text must go on being drawn; in the
                    // other places a picture is made and the text rests from the third frame.
                    EXPECT_EQ(BackdropCache::drawCount.load() == made, place.drawnAfresh);
                    EXPECT_EQ(textDraws > 0, place.drawnAfresh);
                }
            }
        }
    }

    // A layer that leaves the window is not drawn again, so its pictures cannot be dropped by its
    // own next drawing. The test asks that a single frame after the departure brings the bytes
    // held back to where they were.
    TEST(HiddenLayersTest, PicturesKeptForAnAnimationGoWhenItsLayerLeavesTheWindow)
    {
        struct Case {
            const char* name;
            std::function<void(Layer& root, const Ref<Layer>& animated)> leave;
        };
        const Case cases[] = {
            { "removed", [](Layer&, const Ref<Layer>& animated) { animated->removeFromSuperlayer(); } },
            { "moved under a hidden layer",
                [](Layer& root, const Ref<Layer>& animated) {
                    auto holder = solid({ 0, 0, 80, 60 }, gfx::Color::black());
                    // The layer stays in the tree in this case, under a parent that is not shown.
                    // Its pictures must go just as when it is removed, since being attached does
                    // not mean being drawn.
                    holder->setHidden(true);
                    root.addSublayer(holder);
                    holder->addSublayer(animated);
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Taken before either scene exists. The two blocks below end their scenes before going
            // on, so the slide is measured against the same starting value as the fade.
            std::size_t before = KeptPicture::heldBytes();
            {
                // The fade keeps the cover's picture and the screen's below it.
                Fade fade;
                for (int frame = 0; frame < 3; ++frame)
                    fade.frame();
                EXPECT_GT(KeptPicture::heldBytes(), before);
                c.leave(*fade.scene.root, fade.cover);
                fade.frame();
                EXPECT_EQ(KeptPicture::heldBytes(), before);
                EXPECT_TRUE(fade.matchesPlainRepaint());
            }
            {
                Slide slide;
                for (int frame = 0; frame < 3; ++frame)
                    slide.frame();
                EXPECT_GT(KeptPicture::heldBytes(), before);
                c.leave(*slide.scene.root, slide.screen);
                slide.frame();
                EXPECT_EQ(KeptPicture::heldBytes(), before);
                EXPECT_TRUE(slide.matchesPlainRepaint());
            }
        }
    }

    TEST(HiddenLayersTest, PicturesAnotherThreadKeepsStayThroughTheWindowsFrames)
    {
        // An export draws its own layers on its own thread while the window keeps painting: the window's
        // frames must not take the export's pictures from under it.
        struct Export {
            Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.9, 0.8, 0.1));
            Ref<Layer> cover = solid({ 10, 10, 50, 30 }, gfx::Color::white());

            Export()
            {
                cover->addSublayer(solid({ 20, 10, 12, 12 }, gfx::Color(0.1, 0.6, 0.9)));
                root->addSublayer(cover);
                auto fade = BasicAnimation::create("opacity");
                fade->setFromValue(1.0);
                fade->setToValue(0.0);
                fade->setDuration(1);
                // The drawings are made at the times 0.1, 0.2 and 0.3, and the fade has to be
                // running in them. Fixing its start at the beginning of that time puts all three
                // inside its one second.
                fade->setBeginTime(kAnimationBeginTimeAtZero);
                cover->addAnimation(fade, "fade");
            }
        };
        // One export thread for the whole export, as a real one: it draws, the window paints, it draws again.
        std::promise<std::size_t> drawn;
        std::promise<void> windowPainted;
        // The thread takes over the future it waits on, but uses `drawn` by reference. That
        // promise must outlive the thread, which the join at the end of the test makes sure of.
        std::thread exportThread([&drawn, painted = windowPainted.get_future()] {
            Export exported;
            for (double time : { 0.1, 0.2 })
                ui::testing::renderLayer(*exported.root, { 80, 60 }, 2, time);
            std::size_t kept = KeptPicture::heldBytes();
            // Hands the number of bytes to the test and lets the window start painting. From here
            // until the wait ends, this thread draws nothing, so a loss of its pictures could only
            // come from the window's frames.
            drawn.set_value(kept);
            painted.wait();

            EXPECT_EQ(KeptPicture::heldBytes(), kept);
            auto made = FadeCache::drawCount.load();
            auto image = ui::testing::renderLayer(*exported.root, { 80, 60 }, 2, 0.3);
            // An unchanged count means that the third drawing came from the picture kept before
            // the window painted. The window's thread is only waiting to join by now, so it cannot
            // raise this shared counter in between.
            EXPECT_EQ(FadeCache::drawCount.load(), made);
            EXPECT_TRUE(samePixels(*image, *plainRepaint(*exported.root, { 80, 60 }, 2, 0.3), 1));
        });
        // Blocks until the export has drawn twice, so that its pictures exist before the first
        // window frame. The check does not end the test when it fails, so the signal and the join
        // below still happen.
        EXPECT_GT(drawn.get_future().get(), 0u);
        {
            // The block destroys the fade before the signal is given. Its own pictures are then
            // gone when the export thread counts the bytes held.
            Fade fade;
            for (int frame = 0; frame < 4; ++frame)
                fade.frame();
        }
        windowPainted.set_value();
        exportThread.join();
    }

    TEST(HiddenLayersTest, AKeptMaskFollowsEveryChangeOfWhatItDependsOn)
    {
        struct Case {
            const char* name;
            std::function<void(Layer& owner, ShapeLayer& mask)> change;
        };
        const Case cases[] = {
            { "path",
                [](Layer&, ShapeLayer& m) {
                    m.setPath(gfx::Path::rect({ 2, 2, 10, 14 }));
                } },
            { "colour", [](Layer&, ShapeLayer& m) { m.setFillColor(gfx::Color(0, 0, 0, 0.4)); } },
            { "mask moved within the same pixels",
                [](Layer&, ShapeLayer& m) {
                    // The mask's centre was at (13.2, 13), so this is a shift of 0.3 points, or
                    // 0.6 pixels at scale 2. So small a move still changes the coverage along the
                    // edge and must not be answered with the old mask.
                    m.setPosition({ 13.5, 13 });
                } },
            { "mask moved",
                [](Layer&, ShapeLayer& m) {
                    m.setPosition({ 12, 13 });
                } },
            { "mask resized",
                [](Layer&, ShapeLayer& m) {
                    m.setBounds({ 0, 0, 30, 20 });
                } },
            { "mask turned",
                [](Layer&, ShapeLayer& m) { m.setAffineTransform(gfx::AffineTransform::makeRotation(0.3)); } },
            { "mask sublayer",
                [](Layer&, ShapeLayer& m) {
                    m.addSublayer(solid({ 14, 0, 6, 6 }, gfx::Color::black()));
                } },
            { "mask background", [](Layer&, ShapeLayer& m) { m.setBackgroundColor(gfx::Color(0, 0, 0, 0.3)); } },
            { "owner moved by a fraction",
                [](Layer& o, ShapeLayer&) {
                    // The owner's centre moves from (19, 19) by 1.4 and 1.3 points, which is 2.8
                    // and 2.6 pixels at scale 2. The mask moves with it to another fraction of a
                    // pixel.
                    o.setPosition({ 20.4, 20.3 });
                } },
            { "owner resized",
                [](Layer& o, ShapeLayer&) {
                    o.setBounds({ 0, 0, 16, 30 });
                } },
            { "owner turned",
                [](Layer& o, ShapeLayer&) { o.setAffineTransform(gfx::AffineTransform::makeScale(1.3, 0.8)); } },
            { "owner's content", [](Layer& o, ShapeLayer&) { o.setBackgroundColor(gfx::Color(0.9, 0.1, 0.7)); } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto root = solid({ 0, 0, 40, 40 }, gfx::Color::white());
            auto owner = solid({ 6, 6, 26, 26 }, gfx::Color(0.1, 0.5, 0.8));
            auto mask = ShapeLayer::create();
            mask->setFrame({ 2.2, 3, 22, 20 });
            mask->setPath(gfx::Path::ellipseIn({ 0, 0, 22, 20 }));
            owner->setMask(mask);
            root->addSublayer(owner);
            // Makes the kept mask, and its result is not needed. The drawing after it must then
            // add nothing to the count, which shows that the mask was in use before the case
            // changes something.
            ui::testing::renderLayer(*root, { 40, 40 }, 2);
            // Unchanged, the kept mask is drawn.
            auto drawn = MaskCache::drawCount.load();
            auto again = ui::testing::renderLayer(*root, { 40, 40 }, 2);
            EXPECT_EQ(MaskCache::drawCount.load(), drawn);
            EXPECT_TRUE(samePixels(*again, *plainRepaint(*root, { 40, 40 }, 2)));
            c.change(*owner, *mask);
            auto changed = ui::testing::renderLayer(*root, { 40, 40 }, 2);
            EXPECT_TRUE(samePixels(*changed, *plainRepaint(*root, { 40, 40 }, 2)));
            // Drawn at another density, the mask is made again.
            auto denser = ui::testing::renderLayer(*root, { 40, 40 }, 3);
            EXPECT_TRUE(samePixels(*denser, *plainRepaint(*root, { 40, 40 }, 3)));
        }
    }

    TEST(HiddenLayersTest, AKeptMaskServesItsOwnerMovedByWholePixelsAndDrawnAtTwoDensitiesInTurn)
    {
        auto root = solid({ 0, 0, 40, 40 }, gfx::Color::white());
        auto holder = ui::testing::plainLayer({ 0, 0, 40, 40 });
        auto owner = solid({ 6.3, 6, 26, 26 }, gfx::Color(0.1, 0.5, 0.8));
        auto mask = ShapeLayer::create();
        mask->setFrame({ 2.2, 3, 22, 20 });
        mask->setPath(gfx::Path::ellipseIn({ 0, 0, 22, 20 }));
        owner->setMask(mask);
        holder->addSublayer(owner);
        root->addSublayer(holder);
        // Drawn shifted by whole device pixels (as in a strip of a frame), or by a fraction of one; odd shifts move
        // the owner's container, even ones the drawing.
        auto draw = [&](double scale, double shiftX, double shiftY, bool plain) {
            auto bitmap = gfx::BitmapContext::create({ 40, 40 }, scale).value();
            // The whole part of the shift picks the way: 5, 7.3 and 9 move the container, while -4
            // and 0.5 move the drawing. Comparing with zero and not with one also takes in
            // negative odd numbers, whose remainder is -1. Dividing by the scale turns pixels into
            // points: 5 pixels at scale 2 are 2.5 points.
            if (int(std::floor(shiftX)) % 2 != 0)
                holder->setFrame({ shiftX / scale, shiftY / scale, 40, 40 });
            else
                bitmap->context().translate(shiftX / scale, shiftY / scale);
            // With `plain` false this is an empty registration, so both kinds of drawing go
            // through the same code and the reset below is harmless.
            auto plainly = plain ? LayerRenderer::drawEverything() : LayerRenderer::SwitchRegistration {};
            root->renderInContext(bitmap->context(), 0);
            plainly.reset();
            // Puts the container back for the next call. Otherwise an odd shift would add itself
            // to a later drawing that expects to move the context alone.
            holder->setFrame({ 0, 0, 40, 40 });
            return bitmap->makeImage();
        };
        struct Drawing {
            double scale, shiftX, shiftY;
        };
        const Drawing drawings[] = { { 2, 0, 0 }, { 3, 0, 0 }, { 2, 5, -7 }, { 3, -4, 11 }, { 2, 0.5, 0.25 },
            { 3, 7.3, 0 }, { 3, 9, -3 }, { 2, 0, 0 } };
        // One drawing at each density makes the two masks. The eight that follow change between
        // the densities and must add no mask, so keeping one has to leave the other in place.
        draw(2, 0, 0, false);
        draw(3, 0, 0, false);
        for (const auto& d : drawings) {
            SCOPED_TRACE("scale " + std::to_string(d.scale) + " shifted by " + std::to_string(d.shiftX) + ","
                + std::to_string(d.shiftY));
            auto made = MaskCache::drawCount.load();
            auto kept = draw(d.scale, d.shiftX, d.shiftY, false);
            // Checked before the plain drawing below is made, so that drawing cannot affect the
            // count. It holds for the two fractional shifts as well as for the whole ones.
            EXPECT_EQ(MaskCache::drawCount.load(), made);
            EXPECT_TRUE(samePixels(*kept, *draw(d.scale, d.shiftX, d.shiftY, true)));
        }
    }

    // A masked layer (a sticker cut out by its mask) in a clipping container at a fractional place, drawn as window
    // frames draw it.
    struct MaskedScene {
        Ref<Layer> root = solid({ 0, 0, 40, 40 }, gfx::Color::white());
        // The container spans y 0.25 to 38.75, so its clip cuts through pixels at the top and
        // bottom. The owner inside it begins at 6.25 and ends at 32.25, clear of both edges until
        // a case or a shift brings one to it.
        Ref<Layer> holder = ui::testing::plainLayer({ 0, 0.25, 40, 38.5 });
        Ref<Layer> owner = solid({ 6, 6, 26, 26 }, gfx::Color(0.1, 0.5, 0.8));
        Ref<ShapeLayer> mask = ShapeLayer::create();
        Ref<Layer> inside = solid({ 3, 14, 18, 9 }, gfx::Color(0.9, 0.3, 0.1, 0.7));

        MaskedScene()
        {
            holder->setMasksToBounds(true);
            mask->setFrame({ 2.2, 3, 22, 20 });
            mask->setPath(gfx::Path::ellipseIn({ 0, 0, 22, 20 }));
            owner->setMask(mask);
            inside->setCornerRadius(2.5);
            owner->addSublayer(inside);
            holder->addSublayer(owner);
            root->addSublayer(holder);
        }

        // Drawn shifted by whole device pixels, as into a strip of a frame.
        Ref<gfx::Image> draw(
            double scale, gfx::IntPoint shift = {}, bool plain = false, std::optional<gfx::Rect> clip = std::nullopt)
        {
            // Nothing reads this variable, but it lives until the function returns, so the whole
            // drawing is done under it as a window's frame would be. It is not a leftover name
            // that can be dropped.
            gfx::ResampledCopiesAllowed frames;
            auto bitmap = gfx::BitmapContext::create({ 40, 40 }, scale).value();
            // The clip is set before the translation, so it is given in the bitmap's own points. A
            // strip stays where it is while the scene is shifted under it.
            if (clip)
                bitmap->context().clipToRect(*clip);
            bitmap->context().translate(shift.x / scale, shift.y / scale);
            auto plainly = plain ? LayerRenderer::drawEverything() : LayerRenderer::SwitchRegistration {};
            root->renderInContext(bitmap->context(), 0);
            plainly.reset();
            return bitmap->makeImage();
        }
    };

    TEST(HiddenLayersTest, AKeptMaskedLayerFollowsEveryChangeOfWhatItDependsOn)
    {
        struct Case {
            const char* name;
            std::function<void(MaskedScene&)> change;
        };
        const Case cases[] = {
            { "nothing", [](MaskedScene&) {} },
            { "mask path",
                [](MaskedScene& s) {
                    s.mask->setPath(gfx::Path::rect({ 2, 2, 10, 14 }));
                } },
            { "mask colour", [](MaskedScene& s) { s.mask->setFillColor(gfx::Color(0, 0, 0, 0.4)); } },
            { "mask moved",
                [](MaskedScene& s) {
                    s.mask->setPosition({ 12.5, 13 });
                } },
            { "owner moved by a fraction",
                [](MaskedScene& s) {
                    s.owner->setPosition({ 20.4, 20.3 });
                } },
            { "owner moved by whole pixels",
                [](MaskedScene& s) {
                    // The centre goes from (19, 19) by 3 and -2 points, which is 6 and -4 pixels
                    // at scale 2. No edge changes its fraction of a pixel, in contrast to the case
                    // above.
                    s.owner->setPosition({ 22, 17 });
                } },
            { "owner's background", [](MaskedScene& s) { s.owner->setBackgroundColor(gfx::Color(0.9, 0.1, 0.7)); } },
            { "owner's sublayer", [](MaskedScene& s) { s.inside->setBackgroundColor(gfx::Color(0.2, 0.8, 0.1)); } },
            { "owner fading", [](MaskedScene& s) { s.owner->setOpacity(0.6); } },
            { "owner cut by its container",
                [](MaskedScene& s) {
                    // The container now ends at y 21.95, while the owner reaches 32.25. The lower
                    // part is cut off without any change to the owner or its mask, so the pictures
                    // kept depend on the clip around them too.
                    s.holder->setFrame({ 0, 0.25, 40, 21.7 });
                } },
        };
        auto held = MaskedLayerCache::keptBytes.load();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            MaskedScene scene;
            // Drawn straight, then kept, then composited from what was kept.
            scene.draw(2);
            scene.draw(2);
            EXPECT_GT(MaskedLayerCache::keptBytes.load(), held);
            auto reused = MaskedLayerCache::reuseCount.load();
            auto kept = scene.draw(2);
            // Exactly one reuse, read before the plain drawing is made. It shows that the kept
            // pictures were in use, so the comparisons after the change test pictures that could
            // have become outdated.
            EXPECT_EQ(MaskedLayerCache::reuseCount.load(), reused + 1);
            EXPECT_TRUE(samePixels(*kept, *scene.draw(2, {}, true)));
            c.change(scene);
            // Three drawings, because a changed layer may be drawn straight first, kept next and
            // then composited from what was kept. A fault in any of the stages has its own frame
            // in the message.
            for (int frame = 0; frame < 3; ++frame)
                EXPECT_TRUE(samePixels(*scene.draw(2), *scene.draw(2, {}, true))) << "frame " << frame;
        }
        // Gone with their layers.
        EXPECT_EQ(MaskedLayerCache::keptBytes.load(), held);
    }

    TEST(HiddenLayersTest, AKeptMaskedLayerServesFramesDrawnWholePixelsAwayAndNoExport)
    {
        MaskedScene scene;
        scene.draw(3);
        scene.draw(3);
        struct Drawing {
            gfx::IntPoint shift;
            // Whether the kept pictures serve. Cut by the bitmap's edge, the layer is another drawing: drawn straight
            // the first time, kept the second.
            bool reused;
        };
        // At scale 3 the bitmap is 120 pixels high and the owner spans about 18.75 to 96.75.
        // Shifts of -7 and 11 leave it whole, while -60 takes its top to about -41 and cuts it.
        // The last entry moves the cut layer 2 pixels sideways, where the cut is the same and the
        // pictures serve again.
        const Drawing drawings[] = { { { 0, 0 }, true }, { { 5, -7 }, true }, { { -4, 11 }, true },
            { { 0, -60 }, false }, { { 0, -60 }, false }, { { 0, -60 }, true }, { { 2, -60 }, true } };
        for (const auto& d : drawings) {
            SCOPED_TRACE("shifted by " + std::to_string(d.shift.x) + "," + std::to_string(d.shift.y));
            auto reused = MaskedLayerCache::reuseCount.load();
            auto kept = scene.draw(3, d.shift);
            EXPECT_EQ(MaskedLayerCache::reuseCount.load(), reused + (d.reused ? 1 : 0));
            EXPECT_TRUE(samePixels(*kept, *scene.draw(3, d.shift, true)));
        }
        // Exports and snapshots draw everything afresh.
        auto reused = MaskedLayerCache::reuseCount.load();
        ui::testing::renderLayer(*scene.root, { 40, 40 }, 3);
        EXPECT_EQ(MaskedLayerCache::reuseCount.load(), reused);
    }

    // A frame that repaints a thin strip sees the masked layer cut to that strip and may keep
    // pictures of the piece. Those must not push out the pictures of the whole layer, or the next
    // full frame would have to paint it all again.
    TEST(HiddenLayersTest, AStripOfDamageThroughAKeptMaskedLayerLeavesItsWholePicturesKept)
    {
        // Thin strips across the masked layer, each drawn twice (so kept too), between frames showing all of it.
        const gfx::Rect strips[] = { { 0, 12, 40, 1 }, { 0, 12.5, 40, 0.5 }, { 0, 20, 40, 2 } };
        for (double scale : { 1.0, 2.0, 3.0, 1.5 }) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            MaskedScene scene;
            scene.draw(scale);
            scene.draw(scale);
            for (const auto& strip : strips) {
                SCOPED_TRACE("strip at " + std::to_string(strip.origin.y));
                // Drawn twice so that the strip's own pictures have the chance to be kept as well.
                // After one drawing they might not exist yet and there would be nothing to compete
                // with the whole ones.
                for (int time = 0; time < 2; ++time)
                    EXPECT_TRUE(samePixels(*scene.draw(scale, {}, false, strip), *scene.draw(scale, {}, true, strip)));
                auto reused = MaskedLayerCache::reuseCount.load();
                auto masks = MaskCache::drawCount.load();
                auto whole = scene.draw(scale);
                EXPECT_EQ(MaskedLayerCache::reuseCount.load(), reused + 1);
                // Reusing the layer's pictures is not enough here: the count of masks must stay
                // the same too, so the whole mask has also outlived the strips.
                EXPECT_EQ(MaskCache::drawCount.load(), masks);
                EXPECT_TRUE(samePixels(*whole, *scene.draw(scale, {}, true)));
            }
        }
    }

} // namespace
} // namespace ui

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
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    TEST(LayerRendererOcclusionTest, LeavingOutWhatOpaqueLayersHideGivesThePlainRepaintsPixels)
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
                    s.panel->setFrame({ -0.3, -0.7, 80.9, 61.1 });
                },
                true },
            { "partly covered",
                [](HiddenScene& s) {
                    s.panel->setFrame({ 0, 0, 42, 60 });
                },
                false },
            { "an edge shared within a pixel",
                [](HiddenScene& s) {
                    s.panel->setFrame({ 0, 0, 50.2, 60 });
                },
                false },
            { "covered by a scaled layer",
                [](HiddenScene& s) {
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
                    s.panel->setFrame({ 34, 6, 18, 14 });
                    s.panel->setCornerRadius(6);
                },
                false },
            { "inside rounded corners",
                [](HiddenScene& s) {
                    s.panel->setFrame({ 30, 2, 26, 22 });
                    s.panel->setCornerRadius(4);
                },
                true },
            { "under a masked layer",
                [](HiddenScene& s) {
                    s.panel->setMask(solid({ 0, 0, 80, 60 }, gfx::Color(0, 0, 0, 0.6)));
                },
                false },
            { "under a shadow reaching past the cover",
                [](HiddenScene& s) {
                    s.panel->setFrame({ 30, 4, 30, 18 });
                    s.painted->setShadowOpacity(0.8);
                    s.painted->setShadowRadius(4);
                    s.painted->setShadowOffset({ 0, 6 });
                },
                std::nullopt },
            { "beside a square shadow caster between pixels",
                [](HiddenScene& s) {
                    // The shadow shows through the caster's edge pixels, which it covers only in part.
                    s.card->setCornerRadius(0);
                    s.card->setFrame({ 8.3, 8.6, 24.2, 16.3 });
                    s.panel->setFrame({ 60, 40, 10, 10 });
                },
                false },
            { "covered by an opaque layer in a clear container",
                [](HiddenScene& s) {
                    s.panel->setBackgroundColor(std::nullopt);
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
                    clip->addSublayer(s.painted);
                    s.panel->removeFromSuperlayer();
                    clip->addSublayer(s.panel);
                },
                false },
            // Opaque pictures cover the pixels wholly inside where they land; the background below them is left
            // out too.
            { "covered by an opaque picture",
                [](HiddenScene& s) {
                    s.panel->setBackgroundColor(std::nullopt);
                    s.panel->setContents(photo(37, 23));
                },
                true },
            { "covered by an opaque picture fitted inside, enlarged, between pixels",
                [](HiddenScene& s) {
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
                    s.panel->setContentsGravity(ContentsGravity::ResizeAspectFill);
                    s.panel->setContents(photo(300, 120));
                },
                true },
            { "beside an opaque picture fitted inside",
                [](HiddenScene& s) {
                    s.panel->setFrame({ 30, 4, 30, 20 });
                    s.panel->setBackgroundColor(std::nullopt);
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
                    shape->setContents(photo(37, 23));
                    s.panel->removeFromSuperlayer();
                    s.root->addSublayer(shape);
                },
                false },
            { "covered by a layer fading in",
                [](HiddenScene& s) {
                    auto fade = animation("opacity", 0.0, 1.0);
                    fade->setBeginTime(0.001);
                    s.panel->addAnimation(fade, "fade");
                },
                false },
        };
        for (double scale : { 1.0, 1.5, 2.0 }) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
                HiddenScene scene;
                c.arrange(scene);
                auto expected = plainRepaint(*scene.root, { 80, 60 }, scale, 0.5);
                scene.painted->draws = 0;
                auto actual = ui::testing::renderLayer(*scene.root, { 80, 60 }, scale, 0.5);
                EXPECT_TRUE(samePixels(*actual, *expected));
                if (c.paintedLeftOut) {
                    EXPECT_EQ(scene.painted->draws == 0, *c.paintedLeftOut);
                }
            }
        }
    }

    TEST(LayerRendererOcclusionTest, WindowFramesLeaveOutWhatAnOpaquePhotoHides)
    {
        // A photo on a canvas, a layer that draws itself below it, and a sticker dragged over it frame after frame:
        // each frame paints what the drag damaged, where the photo hides the canvas and the layer below.
        struct Case {
            const char* name;
            gfx::Rect photoFrame;
            ContentsGravity gravity;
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
            Ref<Layer> sticker = solid({ 10.3, 10.6, 14, 12 }, gfx::Color(0.9, 0.5, 0.1, 0.8));

            HiddenCanvas(const Case& c, const Ref<gfx::Image>& image)
            {
                // On whole points: a clip with edges between pixels blends what lies below along them.
                auto canvas = solid({ 5, 4, 70, 50 }, gfx::Color(0.2, 0.2, 0.25));
                canvas->setMasksToBounds(true);
                root->addSublayer(canvas);
                below->setFrame({ 20.5, 15.5, 20, 16 });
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
                HiddenCanvas drawn(c, image), whole(c, image);
                Compositor compositor(loop.loop(), drawn.root, { 80, 60 }, scale);
                compositor.renderFrame();
                int belowDraws = 0;
                for (int frame = 0; frame < 6; ++frame) {
                    gfx::Point place { 17.3 + 2.35 * frame, 16.6 + 1.15 * frame };
                    drawn.sticker->setPosition(place);
                    whole.sticker->setPosition(place);
                    drawn.below->draws = 0;
                    loop.advance(Compositor::kFrameInterval);
                    compositor.renderFrame();
                    belowDraws += drawn.below->draws;
                    // The window's own first frame paints all of it, everything drawn, from the same copies of the
                    // photo; its edges between pixels may round a level apart.
                    auto plainly = LayerRenderer::drawEverythingForTesting();
                    Compositor repaint(loop.loop(), whole.root, { 80, 60 }, scale);
                    repaint.renderFrame();
                    auto expected = repaint.snapshot();
                    plainly.reset();
                    EXPECT_TRUE(samePixels(*compositor.snapshot(), *expected, 1)) << "frame " << frame;
                }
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

    TEST(LayerRendererOcclusionTest, LeavingOutWhatLayersAboveTheParentHideGivesThePlainRepaintsPixels)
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
                    n.panel->setFrame({ 30, 4, 12, 18 });
                    n.root->addSublayer(solid({ 42, 4, 14, 18 }, gfx::Color(0.6, 0.3, 0.1)));
                },
                true },
            { "between two layers a point apart",
                [](Nested& n) {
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
                    n.panel->setFrame({ 36.5, 8.5, 13, 9 });
                    n.panel->setAffineTransform(gfx::AffineTransform::makeScale(2.1, 2.1));
                },
                true },
            { "covered inside the parent's rounded clip",
                [](Nested& n) {
                    n.content->setCornerRadius(10);
                    n.content->setMasksToBounds(true);
                },
                true },
            // The container's shadow is cast by all it holds, covered or not.
            { "in a container casting a shadow past the cover",
                [](Nested& n) {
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
                    EXPECT_EQ(nested.painted->draws == 0, *c.paintedLeftOut);
                }
            }
        }
    }

    // A screen whose background shows between opaque bars and panels drawn over it, and around them.
    struct Bars {
        Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.95, 0.95, 0.9));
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

    TEST(LayerRendererOcclusionTest, ABackgroundFilledOnlyWhereOpaqueLayersLeaveItShowingGivesThePlainRepaintsPixels)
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
                    b.photo->setMask(solid({ 0, 0, 40, 24.3 }, gfx::Color::black()));
                } },
            { "under a bar sliding between pixels",
                [](Bars& b) {
                    b.photo->addAnimation(
                        animation("position", gfx::Point { 37.6, 26.75 }, gfx::Point { 37.6, 20.1 }), "slide");
                } },
            { "under a clear bar whose picture slides between pixels",
                [](Bars& b) {
                    b.photo->setBackgroundColor(std::nullopt);
                    auto picture = solid({ 0, 0, 75.2, 24.3 }, gfx::Color(0.3, 0.7, 0.7));
                    picture->addAnimation(
                        animation("position", gfx::Point { 37.6, 12.15 }, gfx::Point { 37.6, 5.7 }), "slide");
                    b.photo->addSublayer(picture);
                } },
            { "under opaque layers in a clear bar",
                [](Bars& b) {
                    b.photo->setBackgroundColor(std::nullopt);
                    b.photo->addSublayer(solid({ 0, 0, 30.4, 24.3 }, gfx::Color(0.3, 0.7, 0.7)));
                    b.photo->addSublayer(solid({ 30.4, 0, 44.8, 24.3 }, gfx::Color(0.7, 0.3, 0.7)));
                } },
            { "under tiles breaking it into many pieces",
                [](Bars& b) {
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
                    b.screen->setFrame({ 6.3, 4.6, 60.2, 46.5 });
                    b.screen->setShadowOpacity(0.8);
                    b.screen->setShadowRadius(3);
                } },
            { "casting a wide shadow from a picture sliding between pixels",
                [](Bars& b) {
                    // The outline is drawn on the blur's coarse grid, where the picture lands otherwise.
                    b.screen->setFrame({ 6.3, 4.6, 60.2, 46.5 });
                    b.screen->setBackgroundColor(std::nullopt);
                    auto picture = solid({ 0, 0, 60.2, 46.5 }, gfx::Color(0.3, 0.7, 0.7));
                    picture->addAnimation(
                        animation("position", gfx::Point { 33.37, 26.13 }, gfx::Point { 27.9, 21.1 }), "slide");
                    b.screen->insertSublayer(picture, 0);
                    b.screen->setShadowOpacity(0.8);
                    b.screen->setShadowRadius(12);
                } },
            { "with its own drawing below the bars",
                [](Bars& b) {
                    auto drawn = base::makeRef<CountingLayer>();
                    drawn->setFrame({ 2.3, 1.6, 75.2, 56.5 });
                    drawn->setBackgroundColor(gfx::Color(0.1, 0.1, 0.12));
                    for (auto& bar : { b.top, b.photo, b.bottom }) {
                        bar->removeFromSuperlayer();
                        drawn->addSublayer(bar);
                    }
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

    TEST(LayerRendererOcclusionTest, PicturesKeptPastAFrameHoldWhatLayersAboveCoveredWhenTheyWereMade)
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
                    n.content->addSublayer(cover);
                    cover->addAnimation(animation("opacity", 1.0, 0.0), "fade");
                } },
            { "fading",
                [](Nested& n, const Ref<Layer>&) { n.content->addAnimation(animation("opacity", 1.0, 0.2), "fade"); } },
            { "sliding",
                [](Nested& n, const Ref<Layer>&) {
                    // Kept only while opaque all over: no shadow reaching past it.
                    n.card->setShadowOpacity(0);
                    n.content->addAnimation(
                        animation("position", gfx::Point { 40, 32 }, gfx::Point { 40, 30 }), "move");
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ui::testing::ManualMainLoop loop;
            Nested nested;
            Compositor compositor(loop.loop(), nested.root, { 80, 60 }, 2);
            compositor.renderFrame();
            // A cover big enough that each frame repaints the whole window.
            c.animate(nested, solid({ 0, 20, 80, 40 }, gfx::Color::white()));
            for (int frame = 0; frame < 6; ++frame) {
                loop.advance(Compositor::kFrameInterval);
                compositor.renderFrame();
                if (frame == 3)
                    nested.panel->removeFromSuperlayer();
                EXPECT_TRUE(matchesPlainRepaint(compositor, *nested.root, loop.now(), 1)) << "frame " << frame;
            }
        }
    }

} // namespace
} // namespace ui::testing

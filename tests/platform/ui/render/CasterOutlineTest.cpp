#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/ShadowCache.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/support/NoisyPicture.h"

namespace ui::testing {
namespace {

    // What a sticker on the canvas is: where it lies, how it turns, its picture and its mask's inset, its own
    // shadow and whether it shows.
    struct StickerValues {
        gfx::Rect place;
        double turn { 0 };
        std::uint32_t seed { 1 };
        double maskInset { 2 };
        double shadowOpacity { 0 };
        bool hidden { false };
        // The picture's own, inside the mask.
        double pictureOpacity { 1 };
    };

    // A clear canvas casting a wide shadow, clipping its stickers (pictures shrunk from bigger ones, cut by masks of
    // the same pictures), at fractional places so the outline's edges fall inside cells of the blur's grid.
    struct StickerCanvas {
        Ref<Layer> root = solid({ 0, 0, 150, 110 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> canvas = Layer::create();
        Ref<Layer> content = Layer::create();
        std::vector<Ref<Layer>> stickers;

        explicit StickerCanvas(const std::vector<StickerValues>& from)
        {
            canvas->setFrame({ 13.3, 11.7, 120.5, 80.25 });
            canvas->setShadowOpacity(0.5);
            canvas->setShadowRadius(14);
            canvas->setShadowOffset({ 0, 1.5 });
            content->setFrame({ 0, 0, 120.5, 80.25 });
            content->setMasksToBounds(true);
            canvas->addSublayer(content);
            root->addSublayer(canvas);
            for (const auto& sticker : from)
                content->addSublayer(make(sticker));
        }

        static Ref<Layer> make(const StickerValues& sticker)
        {
            auto layer = Layer::create();
            auto picture = Layer::create();
            auto mask = Layer::create();
            auto cut = Layer::create();
            mask->addSublayer(cut);
            layer->addSublayer(picture);
            layer->setMask(mask);
            set(*layer, sticker);
            return layer;
        }

        // Gives the sticker's layers the values it holds; values they hold already change nothing.
        static void set(Layer& layer, const StickerValues& sticker)
        {
            layer.setBounds({ { 0, 0 }, sticker.place.size });
            layer.setPosition(sticker.place.center());
            layer.setAffineTransform(gfx::AffineTransform::makeRotation(sticker.turn));
            layer.setShadowOpacity(sticker.shadowOpacity);
            layer.setShadowRadius(1.5);
            layer.setShadowOffset({ 1, 1 });
            layer.setHidden(sticker.hidden);
            gfx::Rect inset = gfx::Rect { { 0, 0 }, sticker.place.size }.insetBy(1.5, 1.25);
            auto& picture = *layer.sublayers()[0];
            picture.setFrame(inset);
            picture.setOpacity(sticker.pictureOpacity);
            // The picture is made again only for another seed (the layer's name holds the one it shows).
            if (picture.name() != std::to_string(sticker.seed)) {
                picture.setContents(testing_support::noisyPicture({ 90, 77 }, sticker.seed));
                picture.setName(std::to_string(sticker.seed));
            }
            auto& mask = *layer.mask();
            mask.setFrame({ { 0, 0 }, sticker.place.size });
            auto& cut = *mask.sublayers()[0];
            cut.setFrame(gfx::Rect { { 0, 0 }, sticker.place.size }.insetBy(sticker.maskInset, sticker.maskInset));
            if (cut.contents() != picture.contents())
                cut.setContents(picture.contents());
        }
    };

    std::vector<StickerValues> someStickerValues()
    {
        return { { { 6.5, 5.25, 30, 26 }, 0, 3 }, { { 30.75, 20.5, 28, 24 }, 0.2, 4 }, { { 62, 8.5, 26, 30 }, 0, 5, 3 },
            { { 80.5, 40.75, 32, 25 }, -0.3, 6 }, { { 14, 44, 24, 22 }, 0, 7 }, { { 44.25, 50.5, 30, 20 }, 0, 8 } };
    }

    // Stickers on a clear canvas change frame after frame as a person edits them, without animations: each frame
    // must hold the pixels of a fresh canvas holding the same, though the canvas's outline is drawn again only
    // where the stickers changed.
    TEST(CasterOutlineTest, EveryFrameOfACanvasWhoseStickersChangeIsThatOfAFreshCanvas)
    {
        struct Case {
            const char* name;
            // Changes the stickers (and the live canvas's layers, where the list itself changes) before a frame.
            std::function<void(std::vector<StickerValues>&, StickerCanvas&, int frame)> change;
        };
        const Case cases[] = {
            { "a sticker dragged",
                [](auto& stickers, auto&, int frame) {
                    stickers[1].place = stickers[1].place.offsetBy(7.3, frame % 2 ? -4.6 : 5.1);
                } },
            { "a sticker dragged past the canvas's edge",
                [](auto& stickers, auto&, int) { stickers[3].place = stickers[3].place.offsetBy(9.5, 6.25); } },
            { "a sticker turned", [](auto& stickers, auto&, int frame) { stickers[2].turn = 0.35 * (frame + 1); } },
            { "a sticker's picture replaced", [](auto& stickers, auto&, int frame) { stickers[4].seed = 20 + frame; } },
            { "a sticker's picture faded",
                [](auto& stickers, auto&, int frame) { stickers[2].pictureOpacity = frame % 2 ? 1 : 0.4; } },
            { "a sticker's mask cut otherwise",
                [](auto& stickers, auto&, int frame) { stickers[0].maskInset = 2 + 1.5 * (frame % 3); } },
            { "a sticker's own shadow shown",
                [](auto& stickers, auto&, int frame) { stickers[5].shadowOpacity = frame % 2 ? 0 : 0.8; } },
            { "a sticker hidden and shown",
                [](auto& stickers, auto&, int frame) { stickers[1].hidden = frame % 2 == 0; } },
            { "a sticker added",
                [](auto& stickers, auto& live, int frame) {
                    StickerValues added { { 10.5 + 17 * frame, 30.25, 22, 20 }, 0.1, std::uint32_t(40 + frame) };
                    stickers.insert(stickers.begin() + 2, added);
                    live.content->insertSublayer(StickerCanvas::make(added), 2);
                } },
            { "a sticker removed",
                [](auto& stickers, auto& live, int) {
                    if (stickers.empty())
                        return;
                    stickers.erase(stickers.begin() + 1);
                    live.content->sublayers()[1]->removeFromSuperlayer();
                } },
            { "one sticker removed as another is added",
                [](auto& stickers, auto& live, int frame) {
                    StickerValues added { { 70.5 - 9 * frame, 12.25, 24, 20 }, 0, std::uint32_t(60 + frame) };
                    stickers.erase(stickers.begin());
                    stickers.push_back(added);
                    live.content->sublayers()[0]->removeFromSuperlayer();
                    live.content->addSublayer(StickerCanvas::make(added));
                } },
            { "a sticker brought to the front",
                [](auto& stickers, auto& live, int) {
                    std::rotate(stickers.begin(), stickers.begin() + 1, stickers.end());
                    auto first = live.content->sublayers()[0];
                    first->removeFromSuperlayer();
                    live.content->addSublayer(first);
                } },
        };
        const double scales[] = { 1, 2, 1.75, 3 };
        for (const auto& c : cases) {
            for (double scale : scales) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
                ManualMainLoop loop;
                auto stickers = someStickerValues();
                StickerCanvas live(stickers);
                Compositor compositor(loop.loop(), live.root, { 150, 110 }, scale);
                compositor.renderFrame();
                compositor.renderFrame();
                for (int frame = 0; frame < 4; ++frame) {
                    SCOPED_TRACE("frame " + std::to_string(frame));
                    c.change(stickers, live, frame);
                    for (size_t index = 0; index < stickers.size(); ++index)
                        StickerCanvas::set(*live.content->sublayers()[index], stickers[index]);
                    compositor.renderFrame();
                    StickerCanvas fresh(stickers);
                    EXPECT_TRUE(pixelBytes(*compositor.frameBuffer()->makeImage())
                        == pixelBytes(*renderLayer(*fresh.root, { 150, 110 }, scale)));
                    EXPECT_TRUE(frameMatchesFullRepaint(compositor, *live.root, loop.now()));
                }
            }
        }
    }

    // A canvas of many objects, one dragged frame after frame: its outline is drawn again around that one, not
    // over every object on the canvas.
    TEST(CasterOutlineTest, DraggingOneObjectDrawsTheOutlineAgainOnlyAroundIt)
    {
        ManualMainLoop loop;
        auto root = solid({ 0, 0, 200, 160 }, gfx::Color(0.95, 0.95, 0.9));
        auto canvas = Layer::create();
        canvas->setFrame({ 10, 10, 180, 140 });
        canvas->setShadowOpacity(0.3);
        canvas->setShadowRadius(8);
        root->addSublayer(canvas);
        std::vector<Ref<CountingLayer>> objects;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 9; ++column) {
                auto object = base::makeRef<CountingLayer>();
                object->setFrame({ 2.0 + 20 * column, 2.0 + 20 * row, 16, 16 });
                canvas->addSublayer(object);
                objects.push_back(object);
            }
        }
        Compositor compositor(loop.loop(), root, { 200, 160 }, 2);
        compositor.renderFrame();
        compositor.renderFrame();
        auto& dragged = *objects[30];
        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(frame);
            int before = 0;
            for (auto& object : objects)
                before += object->draws;
            dragged.setPosition({ dragged.position().x + 1.5, dragged.position().y + 1 });
            compositor.renderFrame();
            int drawn = 0;
            for (auto& object : objects)
                drawn += object->draws;
            // The dragged one and its neighbours, in the outline and in the frame's damage.
            EXPECT_LT(drawn - before, int(objects.size()) / 2);
            EXPECT_TRUE(frameMatchesFullRepaint(compositor, *root, loop.now()));
        }
    }

    // A layer filling its bounds in its own drawing: opaque or not, nothing tells before it is drawn.
    class FilledLayer : public Layer {
    public:
        explicit FilledLayer(gfx::Color color)
            : m_color(color)
        {
        }

        void draw(gfx::GraphicsContext& context) override
        {
            context.setFillColor(m_color);
            context.fillRect(bounds());
        }

    private:
        gfx::Color m_color;
    };

    // A clear canvas casting a wide shadow, drawings filling parts of it first (of the opacity given; one unless
    // told where), and the objects a test adds above them.
    struct CanvasOverADrawing {
        Ref<Layer> root = solid({ 0, 0, 150, 110 }, gfx::Color(0.95, 0.95, 0.9));
        Ref<Layer> canvas = Layer::create();

        explicit CanvasOverADrawing(
            double belowAlpha, const std::vector<gfx::Rect>& drawings = { { 10.25, 8.5, 70, 55 } })
        {
            canvas->setFrame({ 13.3, 11.7, 120.5, 80.25 });
            canvas->setShadowOpacity(0.5);
            canvas->setShadowRadius(14);
            root->addSublayer(canvas);
            for (const auto& place : drawings) {
                auto below = base::makeRef<FilledLayer>(gfx::Color(0.2, 0.4, 0.8, belowAlpha));
                below->setFrame(place);
                canvas->addSublayer(below);
            }
        }

        Ref<CountingLayer> add(gfx::Rect place)
        {
            auto object = base::makeRef<CountingLayer>();
            object->setFrame(place);
            canvas->addSublayer(object);
            return object;
        }
    };

    // On a clear canvas casting a wide shadow, an object lying where what was drawn before it already made the
    // outline opaque changes nothing there and is left out of the outline; one reaching past it, or lying over
    // something translucent, is drawn into it. The frames, the first and those dragging the object, are the
    // canvas drawn plainly.
    TEST(CasterOutlineTest, ObjectsOverCellsTheOutlineHoldsOpaqueAlreadyAreLeftOutOfIt)
    {
        struct Case {
            const char* name;
            gfx::Rect place;
            double belowAlpha;
            // How often a frame draws the object: straight into the frame, and into the outline unless left out.
            int draws;
            std::vector<gfx::Rect> drawings { { 10.25, 8.5, 70, 55 } };
        };
        const Case cases[] = {
            { "wholly over an opaque drawing", { 30.5, 22.25, 16, 12 }, 1, 1 },
            { "reaching past an opaque drawing", { 70.5, 22.25, 30, 12 }, 1, 2 },
            { "over a translucent drawing", { 30.5, 22.25, 16, 12 }, 0.6, 2 },
            // Its corners over opaque drawings, its middle over the clear canvas between them.
            { "spanning a clear gap between two opaque drawings", { 25.5, 25.25, 70, 20 }, 1, 2,
                { { 5.25, 5.5, 40, 70 }, { 75.25, 5.5, 40, 70 } } },
        };
        for (const auto& c : cases) {
            for (double scale : { 1.0, 2.0, 1.75 }) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
                ManualMainLoop loop;
                CanvasOverADrawing scene(c.belowAlpha, c.drawings);
                auto object = scene.add(c.place);
                auto& root = scene.root;
                Compositor compositor(loop.loop(), root, { 150, 110 }, scale);
                compositor.renderFrame();
                EXPECT_EQ(object->draws, c.draws);
                EXPECT_TRUE(matchesPlainRepaint(compositor, *root, loop.now()));
                compositor.renderFrame();
                for (int frame = 0; frame < 3; ++frame) {
                    SCOPED_TRACE("dragged " + std::to_string(frame));
                    int before = object->draws;
                    object->setPosition({ object->position().x + 1.5, object->position().y + 1.25 });
                    compositor.renderFrame();
                    EXPECT_EQ(object->draws - before, c.draws);
                    EXPECT_TRUE(matchesPlainRepaint(compositor, *root, loop.now()));
                }
            }
        }
    }

    // Dragging one object draws the outline again only in the cells around it: an object reaching those cells where
    // they are opaque already is left out, however far it reaches past them into cells kept as they were.
    TEST(CasterOutlineTest, ObjectsOpaqueUnderInTheCellsDrawnAgainAreLeftOutOfADrag)
    {
        for (double scale : { 1.0, 2.0, 1.75 }) {
            SCOPED_TRACE(scale);
            ManualMainLoop loop;
            CanvasOverADrawing scene(1);
            auto dragged = scene.add({ 30.5, 24.25, 8, 8 });
            // Over the opaque drawing where the dragged one is, and past its edge far from it.
            auto wide = scene.add({ 20.5, 21.25, 95, 12 });
            auto& root = scene.root;
            Compositor compositor(loop.loop(), root, { 150, 110 }, scale);
            compositor.renderFrame();
            compositor.renderFrame();
            for (int frame = 0; frame < 3; ++frame) {
                SCOPED_TRACE("dragged " + std::to_string(frame));
                int before = wide->draws;
                dragged->setPosition({ dragged->position().x + 1.5, dragged->position().y + 0.5 });
                compositor.renderFrame();
                // Straight into the frame's damage only.
                EXPECT_EQ(wide->draws - before, 1);
                EXPECT_TRUE(matchesPlainRepaint(compositor, *root, loop.now()));
            }
        }
    }

    // A drag paints the canvas's shadow only where the outline changed, which the outline drawn again before the
    // damage is decided tells: an object moved over what is opaque before and after leaves the outline and its
    // blur as they were, so only its old and new place are painted; one changing the outline (over the clear
    // canvas, or out past an opaque drawing's edge) has the shadow around it painted, and the objects there.
    TEST(CasterOutlineTest, ADragPaintsTheShadowAroundItOnlyWhereTheOutlineChanges)
    {
        struct Case {
            const char* name;
            gfx::Rect dragged;
            // Within the blur's reach of the dragged one, apart from it.
            gfx::Rect bystander;
            bool outlineStays;
        };
        const Case cases[] = {
            { "over an opaque drawing", { 30.5, 24.25, 8, 8 }, { 50.5, 40.25, 6, 6 }, true },
            { "over the clear canvas", { 92.5, 64.25, 8, 8 }, { 108.5, 56.25, 6, 6 }, false },
            { "out past an opaque drawing's edge", { 74.5, 40.25, 8, 8 }, { 55.5, 50.25, 6, 6 }, false },
        };
        for (const auto& c : cases) {
            for (double scale : { 1.0, 2.0, 1.75 }) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
                ManualMainLoop loop;
                CanvasOverADrawing scene(1);
                auto bystander = scene.add(c.bystander);
                auto dragged = scene.add(c.dragged);
                auto& root = scene.root;
                Compositor compositor(loop.loop(), root, { 150, 110 }, scale);
                compositor.renderFrame();
                compositor.renderFrame();
                for (int frame = 0; frame < 3; ++frame) {
                    SCOPED_TRACE("dragged " + std::to_string(frame));
                    auto blurs = ShadowCache::blurCount.watch();
                    int before = bystander->draws;
                    gfx::Rect was = dragged->frame();
                    dragged->setPosition({ dragged->position().x + 1.5, dragged->position().y + 0.5 });
                    compositor.renderFrame();
                    // Its old and new place on the device, with the pixels its edges blend.
                    gfx::Rect moved = was.unionWith(dragged->frame())
                                          .offsetBy(13.3, 11.7)
                                          .applying(gfx::AffineTransform::makeScale(scale, scale))
                                          .insetBy(-2, -2);
                    gfx::IntRect place = gfx::IntRect::enclosing(moved);
                    bool beyond = std::any_of(compositor.lastDamage().begin(), compositor.lastDamage().end(),
                        [&](gfx::IntRect rect) { return rect.unionWith(place) != place; });
                    if (c.outlineStays) {
                        EXPECT_FALSE(beyond) << "more than the dragged object's old and new place";
                        EXPECT_EQ(bystander->draws - before, 0);
                        EXPECT_EQ(blurs.count(), 0u);
                    } else {
                        EXPECT_TRUE(beyond);
                        EXPECT_GE(bystander->draws - before, 1);
                        EXPECT_GE(blurs.count(), 1u);
                    }
                    EXPECT_TRUE(matchesPlainRepaint(compositor, *root, loop.now()));
                }
            }
        }
    }

} // namespace
} // namespace ui::testing

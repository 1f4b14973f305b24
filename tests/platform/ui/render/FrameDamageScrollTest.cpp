#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Path.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/render/FrameDamage.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/support/NoisyPicture.h"

namespace ui {
namespace {

    using ui::testing::CountingLayer;
    using ui::testing::damagedArea;
    using ui::testing::pixelBytes;
    using ui::testing::plainRepaint;
    using ui::testing::solid;

    constexpr gfx::Size kWindow { 60, 90 };
    constexpr gfx::Rect kListFrame { 0, 10, 60, 70 };
    constexpr double kRowHeight = 14;

    // A list that draws a mark of its own in its content, as a text view draws its text: it scrolls with the rows,
    // by parts of a device pixel too.
    class MarkedList : public Layer {
    public:
        gfx::Color mark { 0.1, 0.6, 0.2 };

        void draw(gfx::GraphicsContext& context) override
        {
            // Where row 4 lies until it is taken away.
            context.setFillColor(mark);
            context.fillRect({ 2, 4 * kRowHeight + 2, 20, 8 });
        }
    };

    // A window with a list that clips its rows and scrolls through its bounds' origin, as a scroll view does: rows
    // with a rounded card casting a shadow, a stroked shape, a photo and a translucent drawing; a scroll indicator
    // kept in view; a translucent bar and a badge drawn over the list.
    struct ListScene {
        ui::testing::ManualMainLoop loop;
        Ref<Layer> root = solid({ { 0, 0 }, kWindow }, gfx::Color(0.97, 0.96, 0.93));
        Ref<MarkedList> list = base::makeRef<MarkedList>();
        Ref<Layer> indicator = solid({ 56, 0, 2, 12 }, gfx::Color(0, 0, 0, 0.4));
        Ref<Layer> bar = solid({ 0, 6, 60, 8 }, gfx::Color(0.2, 0.3, 0.6, 0.8));
        Ref<Layer> badge = solid({ 40, 44, 12, 12 }, gfx::Color(0.9, 0.2, 0.2));
        std::vector<Ref<Layer>> rows;
        Compositor compositor;

        ListScene(double scale, bool opaqueList)
            : compositor(loop.loop(), root, kWindow, scale)
        {
            list->setFrame(kListFrame);
            list->setMasksToBounds(true);
            if (opaqueList)
                list->setBackgroundColor(gfx::Color::white());
            for (int index = 0; index < 12; ++index)
                addRow(index, scale);
            list->addSublayer(indicator);
            root->addSublayer(list);
            root->addSublayer(bar);
            badge->setCornerRadius(6);
            root->addSublayer(badge);
        }

        void addRow(int index, double scale)
        {
            auto row = solid(
                { 0, index * kRowHeight, 70, kRowHeight - 1 }, gfx::Color(0.5 + 0.04 * index, 0.8, 0.9 - 0.05 * index));
            auto card = solid({ 3, 2.5, 12, 8 }, gfx::Color(1, 1, 1));
            card->setCornerRadius(2.5);
            card->setShadowOpacity(0.5);
            card->setShadowRadius(1.5);
            card->setShadowOffset({ 0.5, 1 });
            row->addSublayer(card);
            auto shape = ShapeLayer::create();
            shape->setFrame({ 18, 2, 10, 9 });
            shape->setPath(gfx::Path::ellipseIn({ 0.3, 0.3, 9.4, 8.4 }));
            shape->setFillColor(gfx::Color(0.1, 0.5, 0.3, 0.7));
            shape->setStrokeColor(gfx::Color(0.3, 0, 0.4));
            shape->setLineWidth(1.25);
            row->addSublayer(shape);
            // Pixel for pixel: a picture resampled in a frame is a level off here and there from one drawn exactly,
            // however it scrolls.
            auto photo = Layer::create();
            photo->setFrame({ 31, 2, 11, 10 });
            photo->setContents(
                testing_support::noisyPicture({ int(11 * scale), int(10 * scale) }, std::uint32_t(index + 1)));
            row->addSublayer(photo);
            auto drawn = base::makeRef<CountingLayer>(gfx::Color(0.8, 0.3, 0.1, 0.6));
            drawn->setFrame({ 43, 3, 8, 7 });
            row->addSublayer(drawn);
            list->insertSublayerBelow(row, *indicator);
            rows.push_back(row);
        }

        void scrollTo(gfx::Point offset)
        {
            list->setBounds({ offset, kListFrame.size });
            // Kept in view, as a scroll view keeps its indicator.
            indicator->setPosition({ offset.x + 57, offset.y + 8 + offset.y / 10 });
        }
    };

    // A copy of the frames as a window holds them: it takes only the rectangles each frame reports changed.
    struct ShownCopy {
        std::vector<uint8_t> bytes;

        void take(const Compositor& compositor, const std::vector<uint8_t>& frame)
        {
            size_t stride = size_t(compositor.frameBuffer()->pixelSize().width) * 4;
            if (bytes.size() != frame.size()) {
                bytes = frame;
                return;
            }
            for (auto rect : compositor.lastChanges()) {
                for (int y = rect.y; y < rect.maxY(); ++y) {
                    size_t at = size_t(y) * stride + size_t(rect.x) * 4;
                    std::copy_n(frame.begin() + long(at), size_t(rect.width) * 4, bytes.begin() + long(at));
                }
            }
        }

        // The pixels that differ from the frame's.
        size_t stalePixels(const std::vector<uint8_t>& frame) const
        {
            size_t stale = 0;
            for (size_t at = 0; at < frame.size(); at += 4)
                stale += std::memcmp(&frame[at], &bytes[at], 4) != 0 ? 1 : 0;
            return stale;
        }
    };

    // A step of a scroll: the offset it moves to, and what changes in the same frame.
    struct Step {
        gfx::Point offset;
        std::function<void(ListScene&)> change;
    };

    TEST(FrameDamageScrollTest, EveryFrameOfAScrollMatchesAFullRepaint)
    {
        const std::vector<Step> steps {
            { { 0, 3 }, nullptr },
            // Between device pixels at both scales, and by less than one.
            { { 0, 3.5 }, nullptr },
            { { 0, 3.25 }, nullptr },
            { { 0, 7.3333 }, nullptr },
            { { 0, 20 }, [](ListScene& s) { s.rows[3]->setBackgroundColor(gfx::Color(0.2, 0.2, 0.2)); } },
            // Back up, with a row's drawing redone and the bar over the list restyled.
            { { 0, 17.6 },
                [](ListScene& s) {
                    auto& drawn = static_cast<CountingLayer&>(*s.rows[2]->sublayers()[3]);
                    drawn.color = gfx::Color(0.1, 0.1, 0.9, 0.5);
                    drawn.setNeedsDisplay();
                    s.bar->setBackgroundColor(gfx::Color(0.6, 0.3, 0.2, 0.7));
                } },
            { { 0, 24 }, [](ListScene& s) { s.addRow(12, s.compositor.scale()); } },
            { { 0, 31.5 }, [](ListScene& s) { s.rows[4]->removeFromSuperlayer(); } },
            { { 0, 33 },
                [](ListScene& s) {
                    s.rows[5]->setPosition({ 36, 5.5 * kRowHeight + 3 });
                } },
            { { 0, 38 },
                [](ListScene& s) {
                    s.badge->setPosition({ 20, 60 });
                } },
            // The list's own drawing redone as it scrolls, as a text view's is when a letter is typed.
            { { 0, 41 },
                [](ListScene& s) {
                    s.list->mark = gfx::Color(0.9, 0.5, 0.1);
                    s.list->setNeedsDisplay();
                } },
            // Further than the list is tall: nothing kept serves.
            { { 0, 110 }, nullptr },
            { { 0, 104 }, nullptr },
            { { 2.5, 100 }, nullptr },
            { { 0, 100 }, nullptr },
        };
        struct Case {
            const char* name;
            double scale;
            bool opaqueList;
        };
        for (const Case& c : { Case { "clear list, scale 2", 2, false }, Case { "clear list, scale 3", 3, false },
                 Case { "opaque list, scale 2", 2, true }, Case { "opaque list, scale 3", 3, true } }) {
            SCOPED_TRACE(c.name);
            ListScene scene(c.scale, c.opaqueList);
            scene.compositor.renderFrame();
            ShownCopy shown;
            shown.take(scene.compositor, pixelBytes(*scene.compositor.snapshot()));
            auto shifted = FrameDamage::shiftedFrames.watch();
            for (size_t index = 0; index < steps.size(); ++index) {
                SCOPED_TRACE("step " + std::to_string(index));
                scene.scrollTo(steps[index].offset);
                if (steps[index].change)
                    steps[index].change(scene);
                scene.compositor.renderFrame();
                auto frame = pixelBytes(*scene.compositor.snapshot());
                ASSERT_EQ(frame, pixelBytes(*plainRepaint(*scene.root, kWindow, c.scale, scene.loop.now())));
                // Pixels the scroll moved changed as much as those painted.
                shown.take(scene.compositor, frame);
                ASSERT_EQ(shown.stalePixels(frame), 0u);
            }
            // The scroll moved the last frame's pixels rather than paint the list again.
            EXPECT_GT(shifted.count(), 0u);
        }
    }

    TEST(FrameDamageScrollTest, AScrollByAFewPixelsPaintsOnlyWhatComesIntoView)
    {
        for (bool opaqueList : { false, true }) {
            SCOPED_TRACE(opaqueList ? "opaque list" : "clear list");
            ListScene scene(3, opaqueList);
            scene.badge->setHidden(true);
            scene.compositor.renderFrame();
            scene.scrollTo({ 0, 2 });
            scene.compositor.renderFrame();
            double window = kWindow.width * kWindow.height * 9;
            // The band of 6 rows that came in, the indicator's old and new place and the bar over the list.
            EXPECT_LT(damagedArea(scene.compositor), 0.3 * window);
            EXPECT_EQ(pixelBytes(*scene.compositor.snapshot()),
                pixelBytes(*plainRepaint(*scene.root, kWindow, 3, scene.loop.now())));
        }
    }

    TEST(FrameDamageScrollTest, AListWhosePixelsCannotMoveIsPaintedAgain)
    {
        struct Case {
            const char* name;
            std::function<void(ListScene&)> setUp;
        };
        const Case cases[] = {
            // A picture below the clear list would move with its rows.
            { "something below a clear list",
                [](ListScene& s) {
                    s.root->insertSublayerBelow(solid({ 10, 30, 20, 20 }, gfx::Color(0.3, 0.8, 0.3)), *s.list);
                } },
            // A gradient drawn whole pixels away is sampled a level apart here and there.
            { "a gradient in a row",
                [](ListScene& s) {
                    auto gradient = GradientLayer::create();
                    gradient->setFrame({ 53, 1, 6, 11 });
                    gradient->setColors({ gfx::Color(0.9, 0.9, 0.2), gfx::Color(0.2, 0.4, 0.9) });
                    s.rows[3]->addSublayer(gradient);
                } },
            { "a translucent list", [](ListScene& s) { s.list->setOpacity(0.9); } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ListScene scene(3, false);
            c.setUp(scene);
            scene.compositor.renderFrame();
            auto shifted = FrameDamage::shiftedFrames.watch();
            for (double offset : { 5.0, 11.0, 12.0 }) {
                scene.scrollTo({ 0, offset });
                scene.compositor.renderFrame();
                EXPECT_EQ(pixelBytes(*scene.compositor.snapshot()),
                    pixelBytes(*plainRepaint(*scene.root, kWindow, 3, scene.loop.now())));
            }
            EXPECT_EQ(shifted.count(), 0u);
        }
    }

    TEST(FrameDamageScrollTest, RowsSetToThePlaceTheyHoldAreNotPaintedAgain)
    {
        // A list lays out its rows on every scroll, setting frames they already have.
        ListScene scene(2, true);
        scene.compositor.renderFrame();
        for (auto& row : scene.rows) {
            row->setFrame(row->frame());
            row->setHidden(false);
            row->setBackgroundColor(row->backgroundColor());
        }
        scene.compositor.renderFrame();
        EXPECT_EQ(damagedArea(scene.compositor), 0);
    }

} // namespace
} // namespace ui

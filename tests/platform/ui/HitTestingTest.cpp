#include <gtest/gtest.h>
#include <numbers>

#include "platform/ui/View.h"

namespace ui {
namespace {

    // Accepts touches only inside a circle, as round buttons do.
    class RoundView : public View {
    public:
        using View::View;
        bool pointInside(gfx::Point point, const Event*) const override
        {
            gfx::Point centre = bounds().center();
            double dx = point.x - centre.x;
            double dy = point.y - centre.y;
            return dx * dx + dy * dy <= bounds().width() * bounds().width() / 4;
        }
    };

    // A picker whose touch area reaches past its bounds by a margin.
    class WideTouchView : public View {
    public:
        using View::View;
        bool pointInside(gfx::Point point, const Event*) const override
        {
            return bounds().insetBy(-20, -20).contains(point);
        }
    };

    TEST(HitTestingTest, FindsTheFrontmostViewHonouringVisibilityAndInteraction)
    {
        struct Case {
            const char* name;
            std::function<void(View& back, View& front)> setup;
            const char* expected;
        };
        const Case cases[] = {
            { "front wins", [](View&, View&) {}, "front" },
            { "hidden front is skipped", [](View&, View& front) { front.setHidden(true); }, "back" },
            { "transparent front is skipped", [](View&, View& front) { front.setAlpha(0.005); }, "back" },
            { "faint front still hit", [](View&, View& front) { front.setAlpha(0.02); }, "front" },
            { "front without interaction is skipped",
                [](View&, View& front) { front.setUserInteractionEnabled(false); }, "back" },
            { "both off leaves the window",
                [](View& back, View& front) {
                    back.setHidden(true);
                    front.setUserInteractionEnabled(false);
                },
                "window" },
            { "front moved away",
                [](View&, View& front) {
                    front.setCenter({ 300, 300 });
                },
                "back" },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto window = View::create({ 0, 0, 400, 400 });
            auto back = View::create({ 50, 50, 100, 100 });
            auto front = View::create({ 60, 60, 50, 50 });
            window->addSubview(back);
            window->addSubview(front);
            c.setup(*back, *front);
            View* hit = window->hitTest({ 80, 80 }, nullptr);
            const char* name = hit == front.get() ? "front"
                : hit == back.get()               ? "back"
                : hit == window.get()             ? "window"
                                                  : "none";
            EXPECT_STREQ(name, c.expected);
        }
    }

    TEST(HitTestingTest, WorksInLocalCoordinatesThroughTransforms)
    {
        auto window = View::create({ 0, 0, 400, 400 });
        // A 200x20 bar turned a quarter about its centre (200, 200): it now covers x 190..210, y 100..300.
        auto bar = View::create({ 100, 190, 200, 20 });
        bar->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 2));
        window->addSubview(bar);
        EXPECT_EQ(window->hitTest({ 200, 110 }, nullptr), bar.get());
        EXPECT_EQ(window->hitTest({ 120, 200 }, nullptr), window.get());

        // Scaled down to half: a touch near the old edge misses.
        auto box = View::create({ 0, 0, 100, 100 });
        box->setTransform(gfx::AffineTransform::makeScale(0.5, 0.5));
        window->addSubview(box);
        EXPECT_EQ(window->hitTest({ 50, 50 }, nullptr), box.get());
        EXPECT_EQ(window->hitTest({ 10, 10 }, nullptr), window.get());
    }

    TEST(HitTestingTest, PointInsideOverridesShapeTheTouchArea)
    {
        auto window = View::create({ 0, 0, 400, 400 });
        auto round = base::makeRef<RoundView>(gfx::Rect(0, 0, 100, 100));
        auto wide = base::makeRef<WideTouchView>(gfx::Rect(200, 200, 50, 50));
        window->addSubview(round);
        window->addSubview(wide);
        EXPECT_EQ(window->hitTest({ 50, 50 }, nullptr), round.get());
        EXPECT_EQ(window->hitTest({ 5, 5 }, nullptr), window.get());
        EXPECT_EQ(window->hitTest({ 190, 260 }, nullptr), wide.get());
    }

    TEST(HitTestingTest, SubviewsOutsideTheirSuperviewsBoundsAreNotHit)
    {
        auto window = View::create({ 0, 0, 400, 400 });
        auto parent = View::create({ 0, 0, 100, 100 });
        auto overhang = View::create({ 90, 90, 40, 40 });
        window->addSubview(parent);
        parent->addSubview(overhang);
        EXPECT_EQ(window->hitTest({ 95, 95 }, nullptr), overhang.get());
        EXPECT_EQ(window->hitTest({ 120, 120 }, nullptr), window.get());
    }

    TEST(HitTestingTest, OuterHandlesPlacedInAnAncestorAreFoundThere)
    {
        // The editor keeps an object's rotate/move/delete handles in the host view two levels above the
        // object's parent, so they stay clickable beyond the object and above everything in the canvas.
        auto window = View::create({ 0, 0, 400, 800 });
        auto host = View::create({ 0, 0, 400, 800 });
        auto canvas = View::create({ 20, 100, 360, 360 });
        canvas->setTransform(gfx::AffineTransform::makeScale(0.8, 0.8));
        auto objectParent = View::create({ 0, 0, 360, 360 });
        auto object = View::create({ 100, 100, 120, 80 });
        object->setTransform(gfx::AffineTransform::makeRotation(0.4));
        window->addSubview(host);
        host->addSubview(canvas);
        canvas->addSubview(objectParent);
        objectParent->addSubview(object);

        // Place the rotate handle on the object's top-right corner, converted into the host.
        gfx::Point corner = object->convertPointToView({ 120, 0 }, host.get());
        auto rotateHandle = View::create({ corner.x - 15, corner.y - 15, 30, 30 });
        host->addSubview(rotateHandle);

        EXPECT_EQ(window->hitTest(host->convertPointToView(corner, nullptr), nullptr), rotateHandle.get());
        // A point inside the object away from the handle reaches the object through both transforms.
        gfx::Point middle = object->convertPointToView({ 60, 40 }, nullptr);
        EXPECT_EQ(window->hitTest(middle, nullptr), object.get());
        // Just outside the handle, beyond the object's corner, the touch lands on what lies under it.
        gfx::Point beyond = host->convertPointToView({ corner.x + 16, corner.y - 16 }, nullptr);
        EXPECT_EQ(window->hitTest(beyond, nullptr), objectParent.get());
    }

} // namespace
} // namespace ui

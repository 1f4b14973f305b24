/*
 * Checks a slider that has a marker at the middle of its track: where its layers go, how a drag
 * becomes a value and what is drawn. The thumb's centre keeps half the control's height away from
 * both ends, so a 200 by 30 control has 170 points for its whole range. The fixture shows a slider
 * at a given frame and counts its value changes, and the tests read the layers directly.
 */
#include "controls/MidpointSlider.h"

#include <cmath>

#include "ControlsTestSupport.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"

namespace controls::testing {
namespace {

    class MidpointSliderTest : public ControlsTest {
    protected:
        Ref<MidpointSlider> place(gfx::Rect frame)
        {
            auto slider = MidpointSlider::create(frame);
            slider->addAction([this](ui::Control&) { ++changes; }, ui::ControlEvent::ValueChanged);
            showView(slider);
            return slider;
        }
        int changes { 0 };
    };

    TEST_F(MidpointSliderTest, DefaultsPlaceTrackMarkerAndThumb)
    {
        auto slider = place({ 0, 100, 200, 30 });
        // The value 7 is (7 + 10) / 20 of the range, which is 144.5 of 170 points; adding the half
        // height of 15 gives 159.5.
        EXPECT_DOUBLE_EQ(slider->positionForValue(7), 159.5);
        EXPECT_DOUBLE_EQ(slider->positionForValue(0), 100);
        EXPECT_EQ(slider->thumbLayerForTesting().frame(), (gfx::Rect { 144.5, 0, 30, 30 }));
        EXPECT_EQ(slider->trackMidpointLayerForTesting().frame(), (gfx::Rect { 85, 0, 30, 30 }));
        EXPECT_EQ(slider->trackLayerForTesting().frame(), (gfx::Rect { 0, 14, 200, 2 }));
        auto& sublayers = slider->layer().sublayers();
        auto index = [&](const ui::Layer& layer) { return *slider->layer().indexOfSublayer(layer); };
        // Sublayers are drawn in order, so the thumb must come last to lie over the marker and the
        // track.
        EXPECT_LT(index(slider->trackLayerForTesting()), index(slider->trackMidpointLayerForTesting()));
        EXPECT_LT(index(slider->trackMidpointLayerForTesting()), index(slider->thumbLayerForTesting()));
        EXPECT_EQ(sublayers.size(), 3u);
    }

    // A panel sets range and value from code after the control is on screen; the thumb follows at once, so
    // the first drag starts where the thumb is drawn.
    TEST_F(MidpointSliderTest, ValuesSetFromCodePlaceTheThumbAtOnce)
    {
        // thumbX is the thumb's left edge: -50 is a quarter of the way from -100 to 100, and 170 /
        // 4 = 42.5. The marker stays at 85 whatever the range.
        struct Case {
            double minimum, maximum, value, thumbX;
        } cases[] = {
            { -100, 100, 0, 85 },
            { -100, 100, 100, 170 },
            { -100, 100, -50, 42.5 },
            { 0, 10, 10, 170 },
        };
        for (const auto& c : cases) {
            auto slider = place({ 0, 100, 200, 30 });
            slider->setMinimumValue(c.minimum);
            slider->setMaximumValue(c.maximum);
            slider->setCurrentValue(c.value);
            EXPECT_DOUBLE_EQ(slider->thumbLayerForTesting().frame().origin.x, c.thumbX) << c.value;
            EXPECT_EQ(slider->trackMidpointLayerForTesting().frame().origin.x, 85);
        }
    }

    TEST_F(MidpointSliderTest, TallerControlIsCappedAt30)
    {
        auto slider = place({ 10, 100, 200, 40 });
        // The cap is applied during layout, so a layout is forced; origin and width stay as they
        // were.
        slider->setNeedsLayout();
        slider->layoutIfNeeded();
        EXPECT_EQ(slider->frame(), (gfx::Rect { 10, 100, 200, 30 }));
    }

    TEST_F(MidpointSliderTest, DraggingMovesByRangeOverUsableWidthAndClamps)
    {
        auto slider = place({ 0, 100, 200, 30 });
        slider->setMinimumValue(-100);
        slider->setMaximumValue(100);
        slider->setCurrentValue(0);
        slider->placeLayers();
        // The drag starts at the thumb's centre, and 17 points are worth 17 * 200 / 170 = 20.
        host->drag({ 100, 115 }, { 117, 115 });
        EXPECT_NEAR(slider->currentValue(), 20, 1e-9);
        int before = changes;
        EXPECT_GT(before, 0);
        // The thumb now covers 102 to 132, so a touch at 123.5 still takes hold of it. The drag
        // runs far past the end, and the value stops at the maximum.
        host->drag({ 123.5, 115 }, { 400, 115 });
        EXPECT_DOUBLE_EQ(slider->currentValue(), 100);
        EXPECT_GT(changes, before);
        EXPECT_FALSE(slider->thumbLayerForTesting().highlighted);
    }

    TEST_F(MidpointSliderTest, DragOffTheThumbChangesNothing)
    {
        auto slider = place({ 0, 100, 200, 30 });
        // At the default value the thumb covers 144.5 to 174.5, so a touch at 20 misses it.
        host->drag({ 20, 115 }, { 60, 115 });
        EXPECT_DOUBLE_EQ(slider->currentValue(), 7);
        EXPECT_EQ(changes, 0);
    }

    TEST_F(MidpointSliderTest, EmptyRangeOrNarrowControlPutsEverythingAtTheStart)
    {
        // Here either the range or the usable width is not above 0, so no fraction of the way can
        // be worked out. The position falls back to half the height, 30 / 2 = 15.
        struct Case {
            const char* name;
            gfx::Rect frame;
            double minimum;
            double maximum;
        } cases[] = {
            { "empty range", { 0, 0, 200, 30 }, 5, 5 },
            { "inverted range", { 0, 0, 200, 30 }, 5, -5 },
            { "not wider than high", { 0, 0, 30, 30 }, -10, 10 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto slider = MidpointSlider::create(c.frame);
            slider->setMinimumValue(c.minimum);
            slider->setMaximumValue(c.maximum);
            slider->placeLayers();
            EXPECT_DOUBLE_EQ(slider->positionForValue(3), 15);
            EXPECT_TRUE(std::isfinite(slider->thumbLayerForTesting().frame().origin.x));
        }
    }

    TEST_F(MidpointSliderTest, TrackTintFillsFromTheMidpointToTheThumb)
    {
        auto slider = place({ 0, 100, 200, 30 });
        slider->setTrackTintColorForTesting(gfx::Color(0, 1, 0));
        EXPECT_EQ(slider->trackTintColor(), gfx::Color(0, 1, 0));
        EXPECT_TRUE(slider->trackLayerForTesting().needsDisplay()) << "the track is drawn again";
        // The default value 7 of -10...10 puts the thumb's centre at 159.5 and the midpoint at 100.
        auto bitmap = gfx::BitmapContext::createWithPixels({ 200, 2 }).value();
        // The bitmap has the track's own size, so x reads as in the control: 130 lies between 100
        // and 159.5, and 60 lies left of both.
        slider->trackLayerForTesting().draw(bitmap->context());
        EXPECT_EQ(bitmap->readPixel(130, 1), (gfx::Pixel { 0, 255, 0, 255 }));
        EXPECT_EQ(bitmap->readPixel(60, 1), (gfx::Pixel { 220, 220, 220, 255 })) << "the background outside it";
    }

    TEST_F(MidpointSliderTest, MarkerIsARingedCircleAndNothingWithoutItsSlider)
    {
        auto slider = place({ 0, 100, 200, 30 });
        slider->setThumbTintColor(gfx::Color(1, 0, 0));
        auto bitmap = gfx::BitmapContext::createWithPixels({ 30, 30 }).value();
        slider->trackMidpointLayerForTesting().draw(bitmap->context());
        EXPECT_EQ(bitmap->readPixel(15, 15), (gfx::Pixel { 255, 0, 0, 255 }));
        EXPECT_EQ(bitmap->readPixel(2, 2).a, 0);
        auto orphan = MidpointSliderPointLayer::create();
        // The layer gets real bounds, so the empty bitmap comes from the absent slider and not
        // from a size of zero.
        orphan->setBounds({ 0, 0, 30, 30 });
        auto empty = gfx::BitmapContext::createWithPixels({ 30, 30 }).value();
        orphan->draw(empty->context());
        EXPECT_EQ(empty->readPixel(15, 15).a, 0);
    }

} // namespace
} // namespace controls::testing

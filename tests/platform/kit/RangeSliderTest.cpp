/*
 * Checks a slider with one or two handles: how values map to positions, how settings are clamped
 * and snapped, and what a drag reports. The fixture sets up a single-handle slider from 0 to 1
 * with the upper value at 0.5. Tests turn values into points with the slider's own mapping,
 * convert them to window coordinates and drag there. A delegate logs the calls as text, so their
 * order can be checked along with the final values.
 */
#include "platform/kit/RangeSlider.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/platform/ui/TouchDriver.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace {

using kit::RangeSlider;

class RecordingDelegate : public kit::RangeSliderDelegate {
public:
    void rangeSliderDidChange(RangeSlider&, double lower, double upper) override
    {
        // std::to_string writes six decimals, so 6 is logged as 6.000000. The stepping test
        // searches for that form.
        events.push_back("change " + std::to_string(lower) + " " + std::to_string(upper));
        lastUpper = upper;
    }
    void rangeSliderDidStartTouches(RangeSlider&) override { events.push_back("start"); }
    void rangeSliderDidEndTouches(RangeSlider&) override { events.push_back("end"); }

    std::vector<std::string> events;
    // Not a number until a change arrives, so a comparison fails if none was reported.
    double lastUpper { NAN };
};

// A one-value slider as the panels configure it, 200 points wide on a visible window.
class RangeSliderTest : public ui::testing::ScreenTest {
protected:
    RangeSliderTest()
    {
        auto root = make("root");
        show(root);
        slider = RangeSlider::create({ 20, 100, 200, 44 });
        slider->setDelegate(&delegate);
        slider->setMinValue(0);
        slider->setSelectedMinimum(0);
        slider->setMaxValue(1);
        slider->setSelectedMaximum(0.5);
        slider->setLeftHandleHidden(true);
        root->view().addSubview(slider);
    }

    // A null view stands for the window, whose coordinates the touch driver works in.
    gfx::Point inWindow(gfx::Point local) const { return slider->convertPointToView(local, nullptr); }

    Ref<RangeSlider> slider;
    RecordingDelegate delegate;
    // Members are initialised before the constructor's body runs, so the window must already have
    // been made by the base class.
    ui::testing::TouchDriver touches { loop, *window };
};

TEST_F(RangeSliderTest, ValuesAndPositionsMapLinearlyAlongTheTrack)
{
    double start = slider->positionForValue(0);
    double end = slider->positionForValue(1);
    // The track stops half a handle plus 4 points short of each edge, so a handle at either end
    // stays inside the frame.
    EXPECT_DOUBLE_EQ(start, RangeSlider::kDefaultHandleDiameter / 2 + 4);
    EXPECT_DOUBLE_EQ(end, 200 - RangeSlider::kDefaultHandleDiameter / 2 - 4);
    struct Case {
        // Values outside the range stick to the ends: -3 lands where 0 does and 7 where 1 does,
        // and reading the position back gives the clamped value.
        double value;
        double fraction;
    } cases[] = { { 0, 0 }, { 0.25, 0.25 }, { 1, 1 }, { -3, 0 }, { 7, 1 } };
    for (auto c : cases) {
        SCOPED_TRACE(c.value);
        double x = slider->positionForValue(c.value);
        EXPECT_NEAR(x, start + (end - start) * c.fraction, 1e-9);
        EXPECT_NEAR(slider->valueForPosition(x), std::clamp(c.value, 0.0, 1.0), 1e-9);
    }
    // An empty range or a frame narrower than the handles divides by nothing.
    slider->setMaxValue(0);
    // With minimum and maximum both 0 there is no span to divide by. Any value sits at the start
    // and any position reads as the minimum.
    EXPECT_DOUBLE_EQ(slider->positionForValue(0.5), start);
    EXPECT_DOUBLE_EQ(slider->valueForPosition(150), 0);
    slider->setMaxValue(1);
    slider->setFrame({ 0, 0, 10, 44 });
    // At 10 points wide the margins leave no track, so the position reads as the minimum again.
    EXPECT_DOUBLE_EQ(slider->valueForPosition(5), 0);
}

TEST_F(RangeSliderTest, SelectedValuesReadBackClampedWhateverTheOrderOfSettings)
{
    struct Case {
        const char* name;
        // When the two selected values are the wrong way round the upper one wins: 9 and 3 read
        // back as 3 and 3. NaN reads back as the minimum.
        double minimum, maximum, lower, upper;
        double expectedLower, expectedUpper;
    } cases[] = {
        { "inside", 0, 10, 2, 8, 2, 8 },
        { "upper above maximum", 0, 10, 2, 30, 2, 10 },
        { "lower below minimum", 5, 10, 1, 8, 5, 8 },
        { "lower above upper", 0, 10, 9, 3, 3, 3 },
        { "not a number", 0, 10, NAN, NAN, 0, 0 },
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        auto s = RangeSlider::create({ 0, 0, 200, 44 });
        // Selected values first: the bounds that come later still hold them.
        s->setSelectedMinimum(c.lower);
        s->setSelectedMaximum(c.upper);
        s->setMinValue(c.minimum);
        s->setMaxValue(c.maximum);
        EXPECT_DOUBLE_EQ(s->selectedMinimum(), c.expectedLower);
        EXPECT_DOUBLE_EQ(s->selectedMaximum(), c.expectedUpper);
    }
    auto late = RangeSlider::create({ 0, 0, 200, 44 });
    // The value is set before the maximum that allows it, so it must be kept as given and clamped
    // only when read.
    late->setSelectedMaximum(250);
    late->setMaxValue(300);
    EXPECT_DOUBLE_EQ(late->selectedMaximum(), 250);
}

TEST_F(RangeSliderTest, DraggingTheHandleReportsStartEachChangeAndEnd)
{
    gfx::Point handle = slider->upperHandleCenter();
    double target = slider->positionForValue(0.8);
    touches.drag(inWindow(handle), inWindow({ target, handle.y }), 6);
    EXPECT_NEAR(slider->selectedMaximum(), 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(slider->selectedMinimum(), 0);
    // At least a start, one change and an end. The loop below then looks at what lies between the
    // first and the last.
    ASSERT_GE(delegate.events.size(), 3u);
    EXPECT_EQ(delegate.events.front(), "start");
    EXPECT_EQ(delegate.events.back(), "end");
    EXPECT_NEAR(delegate.lastUpper, 0.8, 1e-9);
    for (size_t i = 1; i + 1 < delegate.events.size(); ++i)
        EXPECT_EQ(delegate.events[i].rfind("change", 0), 0u) << delegate.events[i];

    // Setting from code reports nothing.
    delegate.events.clear();
    slider->setSelectedMaximum(0.1);
    EXPECT_TRUE(delegate.events.empty());
}

// A finger put down on the track away from the handles takes the nearer handle there and drags it on.
TEST_F(RangeSliderTest, TouchesAwayFromTheHandlesMoveTheNearerOne)
{
    // The left handle is hidden, so the upper one at 0.5 is taken even for a touch far to its
    // left. The 22 is half of the slider's height of 44.
    touches.drag(inWindow({ slider->positionForValue(0.05), 22 }), inWindow({ slider->positionForValue(0.9), 22 }), 4);
    EXPECT_NEAR(slider->selectedMaximum(), 0.9, 1e-9);
    ASSERT_GE(delegate.events.size(), 3u);
    EXPECT_EQ(delegate.events.front(), "start");
    EXPECT_EQ(delegate.events[1].rfind("change", 0), 0u) << "the handle jumps under the finger at once";
    EXPECT_EQ(delegate.events.back(), "end");

    // Two handles at 0.2 and 0.8: the side of the touch, then the nearer handle, decides which one moves.
    struct Case {
        const char* name;
        double at;
        double expectedLower, expectedUpper;
    } cases[] = {
        { "left of both", 0.02, 0.02, 0.8 },
        { "right of both", 0.98, 0.2, 0.98 },
        { "between, nearer the lower", 0.45, 0.45, 0.8 },
        { "between, nearer the upper", 0.55, 0.2, 0.55 },
    };
    slider->setLeftHandleHidden(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both handles go back to their places, as the case before moved one of them.
        slider->setSelectedMinimum(0.2);
        slider->setSelectedMaximum(0.8);
        gfx::Point at = inWindow({ slider->positionForValue(c.at), 22 });
        // A press that does not travel, so the value comes from where the finger went down. At
        // 0.45 the lower handle is 0.25 away and the upper 0.35, so the lower moves; at 0.55 it is
        // the other way round.
        touches.drag(at, at, 1);
        EXPECT_NEAR(slider->selectedMinimum(), c.expectedLower, 1e-9);
        EXPECT_NEAR(slider->selectedMaximum(), c.expectedUpper, 1e-9);
    }
}

TEST_F(RangeSliderTest, SteppingSnapsDraggedValuesToTheStep)
{
    slider->setMaxValue(10);
    slider->setSelectedMaximum(5);
    slider->setEnableStep(true);
    slider->setStep(2);
    // Set values snap too: 5 lies between 4 and 6 and rounds away from zero.
    EXPECT_DOUBLE_EQ(slider->selectedMaximum(), 6);
    gfx::Point handle = slider->upperHandleCenter();
    // 8.7 / 2 = 4.35 rounds to 4 steps, which is 8.
    touches.drag(inWindow(handle), inWindow({ slider->positionForValue(8.7), handle.y }), 5);
    EXPECT_DOUBLE_EQ(slider->selectedMaximum(), 8);
    for (auto& event : delegate.events) {
        if (event.rfind("change", 0) != 0)
            continue;
        // On the way from 6 to 8.7 only these two steps may be reported. The leading space ties
        // the match to the start of a number.
        EXPECT_TRUE(event.find(" 6.0") != std::string::npos || event.find(" 8.0") != std::string::npos) << event;
    }
}

TEST_F(RangeSliderTest, TwoHandlesNeverCross)
{
    slider->setLeftHandleHidden(false);
    slider->setSelectedMinimum(0.2);
    slider->setSelectedMaximum(0.6);
    gfx::Point lower = slider->lowerHandleCenter();
    touches.drag(inWindow(lower), inWindow({ slider->positionForValue(0.9), lower.y }), 6);
    // The lower handle stops at the upper one's 0.6, although the finger went on to 0.9, and does
    // not push it along.
    EXPECT_NEAR(slider->selectedMinimum(), 0.6, 1e-9);
    EXPECT_NEAR(slider->selectedMaximum(), 0.6, 1e-9);
}

} // namespace

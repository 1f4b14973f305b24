/*
 * Checks how the switch, slider, segmented control and page control turn touches into values. The
 * tests that play touches add the control to the fixture's window, attach a counter, set state
 * from code and then tap or drag in the control's own coordinates. The counts run on through a
 * test without a reset, so an expected count depends on the steps before it. Changes made by touch
 * must send events, while changes made from code must not.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "tests/platform/ui/controls/ControlTestSupport.h"

namespace ui::testing {
namespace {

    using ValueControlsTest = WindowTest;

    // Counts the value-changed and touch-down events a control sends.
    struct EventCounter {
        int valueChanged { 0 };
        int touchDown { 0 };

        // Both actions capture this, so the counter must stay where it is for as long as the
        // control may send events.
        void attach(Control& control)
        {
            control.addAction([this](Control&) { ++valueChanged; }, ControlEvent::ValueChanged);
            control.addAction([this](Control&) { ++touchDown; }, ControlEvent::TouchDown);
        }
    };

    TEST_F(ValueControlsTest, SwitchFlipsOnTapAndStaysSilentWhenSetFromCode)
    {
        auto toggle = Switch::create({ 20, 20 });
        window->addSubview(toggle);
        EventCounter events;
        events.attach(*toggle);
        EXPECT_EQ(toggle->frame().size, Switch::kSize);
        toggle->setOn(true, true);
        EXPECT_TRUE(toggle->isOn());
        EXPECT_EQ(events.valueChanged, 0);
        tap(*toggle);
        EXPECT_FALSE(toggle->isOn());
        EXPECT_EQ(events.valueChanged, 1);
        // The finger lifts 285 points below where it went down, so the touch neither flips the
        // switch nor sends an event.
        drag(*toggle, { 10, 15 }, { 10, 300 });
        EXPECT_FALSE(toggle->isOn()) << "a finger that slides far away lets it be";
        EXPECT_EQ(events.valueChanged, 1);
    }

    TEST_F(ValueControlsTest, SliderFollowsAFingerOnTheThumbOrTheTrack)
    {
        auto slider = Slider::create({ 0, 100, 228, 31 });
        window->addSubview(slider);
        EventCounter events;
        events.attach(*slider);
        slider->setMaximumValue(100);
        slider->setValue(25);
        EXPECT_EQ(events.valueChanged, 0);
        // The thumb is 28 wide and so travels 228 - 28 = 200 points. A value of 25 out of 100 puts
        // its left edge at 50, and (31 - 28) / 2 = 1.5 centres it vertically.
        EXPECT_EQ(slider->thumbRect(), gfx::Rect(50, 1.5, 28, 28));

        // The finger lands on the thumb's centre, 50 + 14 = 64, so nothing jumps. Moving 100 of
        // the 200 points adds 50 to the value of 25.
        drag(*slider, { 64, 15 }, { 164, 15 });
        EXPECT_DOUBLE_EQ(slider->value(), 75);
        EXPECT_EQ(events.touchDown, 1);
        EXPECT_EQ(events.valueChanged, 10) << "one value change per move";

        // The thumb now spans 150 to 178, so a touch at 10 hits the track. The thumb's centre
        // follows the finger, which ends at (200 - 14) / 200 * 100 = 93. One jump and ten moves
        // take the count from 10 to 21.
        drag(*slider, { 10, 15 }, { 200, 15 });
        EXPECT_DOUBLE_EQ(slider->value(), 93) << "the thumb jumps to a touch on the track and follows it";
        EXPECT_EQ(events.touchDown, 2);
        EXPECT_EQ(events.valueChanged, 21) << "the jump is a change too";

        slider->setContinuous(false);
        // At 93 the thumb's centre is at 186 + 14 = 200, right under the finger, so the drag
        // starts without a jump.
        drag(*slider, { 200, 15 }, { 500, 15 });
        EXPECT_DOUBLE_EQ(slider->value(), 100) << "clamped to the maximum";
        EXPECT_EQ(events.valueChanged, 22) << "not continuous: one change at the end";
        slider->setValue(-5);
        EXPECT_DOUBLE_EQ(slider->value(), 0);
    }

    TEST_F(ValueControlsTest, SegmentedControlSelectsTheTappedSegment)
    {
        auto control = SegmentedControl::create({ "Brush", "Eraser", "Fill" }, { 0, 0, 300, 32 });
        window->addSubview(control);
        EventCounter events;
        events.attach(*control);
        control->setSelectedSegmentIndex(0);
        EXPECT_EQ(events.valueChanged, 0);
        // Three segments share 300 points, so x = 150 falls in the second and x = 250 in the
        // third.
        tap(*control, { 150, 16 });
        EXPECT_EQ(control->selectedSegmentIndex(), 1);
        EXPECT_EQ(events.valueChanged, 1);
        tap(*control, { 150, 16 });
        EXPECT_EQ(events.valueChanged, 1) << "the selected segment again changes nothing";
        control->setEnabledForSegment(false, 2);
        tap(*control, { 250, 16 });
        EXPECT_EQ(control->selectedSegmentIndex(), 1);
        // An index past the last segment clears the selection; it is not clamped to 2.
        control->setSelectedSegmentIndex(7);
        EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    }

    TEST_F(ValueControlsTest, AppearanceDefaultsReachOnlyControlsMadeAfterwards)
    {
        auto before = SegmentedControl::create({ "A" });
        text::TextAttributes white;
        white.foregroundColor = gfx::Color::white();
        SegmentedControl::setDefaultTitleTextAttributes(white, ControlState::Normal);
        auto after = SegmentedControl::create({ "A" });
        // Resetting before the checks proves that the second control took its attributes when it
        // was made. It also keeps the shared default from reaching other tests.
        SegmentedControl::resetDefaultTitleTextAttributes();
        EXPECT_FALSE(before->titleTextAttributes(ControlState::Normal).foregroundColor);
        EXPECT_EQ(after->titleTextAttributes(ControlState::Normal).foregroundColor, gfx::Color::white());
    }

    TEST_F(ValueControlsTest, PageControlKeepsThePageInRangeAndStepsOnTaps)
    {
        auto pages = PageControl::create({ 0, 0, 200, PageControl::kHeight });
        window->addSubview(pages);
        EventCounter events;
        events.attach(*pages);
        pages->setNumberOfPages(3);
        // With three pages the valid range is 0 to 2, so 5 becomes 2 and -1 becomes 0.
        pages->setCurrentPage(5);
        EXPECT_EQ(pages->currentPage(), 2u);
        pages->setCurrentPage(-1);
        EXPECT_EQ(pages->currentPage(), 0u);
        // A tap near the right end steps forward and one near the left end steps back, one page at
        // a time.
        tap(*pages, { 190, 13 });
        EXPECT_EQ(pages->currentPage(), 1u);
        tap(*pages, { 5, 13 });
        EXPECT_EQ(pages->currentPage(), 0u);
        tap(*pages, { 5, 13 });
        EXPECT_EQ(pages->currentPage(), 0u);
        EXPECT_EQ(events.valueChanged, 2) << "no change at the first page";
        pages->setNumberOfPages(1);
        pages->setHidesForSinglePage(true);
        EXPECT_TRUE(pages->isHidden());
    }

} // namespace
} // namespace ui::testing

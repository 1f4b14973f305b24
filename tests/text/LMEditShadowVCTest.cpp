/*
 * Checks the shadow panel by dragging its sliders and reading what it reports to its owner. Each
 * change is reported with the new value, and the end of a drag once with the value the drag
 * started from, which gives the owner what it needs for an undo record. The owner writes the
 * reports as strings into one list, so order, kind and number can be compared together.
 */
#include "text/LMEditShadowVC.h"

#include "controls/LMColorButton.h"
#include "editor/LMCanvasEdits.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"
#include "text/TextPanelSupport.h"

namespace {

using testing_support::viewById;

kit::RangeSlider& slider(LMEditShadowVC& shadow, std::string_view identifier)
{
    return viewById<kit::RangeSlider>(shadow, identifier);
}

struct RecordingOwner : LMEditShadowVCDelegate {
    std::vector<std::string> reports;
    void add(const std::string& name, double value)
    {
        // std::to_string writes six decimals, hence expected texts such as "opacityEnd 0.400000".
        reports.push_back(std::string(name) + " " + std::to_string(value));
    }
    void shadowColorDidChange(gfx::Color) override { reports.push_back("color"); }
    void shadowValueDidChange(LMShadowValue which, double v) override { add(name(which), v); }
    void shadowValueDidEnd(LMShadowValue which, double v) override { add(name(which) + "End", v); }
    static std::string name(LMShadowValue which)
    {
        // The names must stand in the order of LMShadowValue, since shadowEntry picks one of the
        // four by the value.
        return shadowEntry(which, std::array<std::string, 4> { "distance", "angle", "opacity", "radius" });
    }
};

Ref<LMEditShadowVC> panel(Ref<RecordingOwner> owner, double distance)
{
    auto shadow = base::makeRef<LMEditShadowVC>();
    // The angle is not given, so the panel keeps its default; the later "angleEnd 0.000000" relies
    // on that being 0.
    shadow->setInputs(owner, { .color = gfx::Color::black(), .distance = distance, .opacity = 0.4 });
    shadow->loadViewIfNeeded();
    return shadow;
}

// Plays one whole drag. The slider is moved before each callback, and both ends are read back from
// it, so the panel gets the values the slider really holds.
void drag(kit::RangeSlider& slider, LMEditShadowVC& shadow, std::vector<double> values)
{
    shadow.rangeSliderDidStartTouches(slider);
    for (double value : values) {
        slider.setSelectedMaximum(value);
        shadow.rangeSliderDidChange(slider, slider.selectedMinimum(), slider.selectedMaximum());
    }
    shadow.rangeSliderDidEndTouches(slider);
}

TEST(LMEditShadowVCTest, OneEndReportPerDragWithTheStartingValue)
{
    ui::testing::ManualMainLoop loop;
    int edits = 0;
    auto counting = installCanvasEditedObserverForTesting([&] { ++edits; });
    auto owner = base::makeRef<RecordingOwner>();
    auto shadow = panel(owner, 5);
    drag(slider(*shadow, "opacitySlider"), *shadow, { 0.5, 0.6, 0.75 });
    // Three changes and one end make four reports, but only three canvas edits: the end counts as
    // none.
    ASSERT_EQ(owner->reports.size(), 4u);
    EXPECT_EQ(owner->reports.back(), "opacityEnd 0.400000");
    EXPECT_EQ(edits, 3);
    drag(slider(*shadow, "angleSlider"), *shadow, { 1.0 });
    EXPECT_EQ(owner->reports.back(), "angleEnd 0.000000");
}

TEST(LMEditShadowVCTest, DistanceZeroTurnsTheShadowOffAndDimsTheControls)
{
    ui::testing::ManualMainLoop loop;
    auto owner = base::makeRef<RecordingOwner>();
    auto shadow = panel(owner, 5);
    drag(slider(*shadow, "distanceSlider"), *shadow, { 2, 0 });
    // Index 1 is the second change of the drag, 2 and then 0; the end report after it goes back to
    // the opening 5.
    EXPECT_EQ(owner->reports[1], "distance 0.000000") << "the slider reaches 0";
    EXPECT_EQ(owner->reports.back(), "distanceEnd 5.000000");
    for (const char* identifier :
        { "btnShadowColor", "viewAngleSliderContainer", "viewOpacitySliderContainer", "viewRadiusSliderContainer" }) {
        SCOPED_TRACE(identifier);
        auto& view = viewById(*shadow, identifier);
        EXPECT_EQ(view.alpha(), 0.5);
        EXPECT_FALSE(view.isUserInteractionEnabled());
    }
    // Any distance above 0 must wake the controls again, in the same open panel.
    drag(slider(*shadow, "distanceSlider"), *shadow, { 3 });
    EXPECT_EQ(viewById(*shadow, "viewAngleSliderContainer").alpha(), 1.0);
    EXPECT_TRUE(viewById(*shadow, "btnShadowColor").isUserInteractionEnabled());
}

} // namespace

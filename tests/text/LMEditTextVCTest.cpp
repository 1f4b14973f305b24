/*
 * Exercises the main text panel on a live text object, from its opening values to its undo
 * records. Edits come in through slider callbacks, direct calls, button taps and touches in a
 * window; the object changes at once and its backup manager gets one record per finished edit.
 * Undo runs on the object, and the panel's labels, sliders and colour buttons have to follow.
 * Other tests cover layout at several widths, the tool picker, the fill picker and the haptic
 * tick. Tests that vary the device flag, the fill or the missing text build their own panels
 * instead of using the fixture.
 */
#include "text/LMEditTextVC.h"

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "controls/MidpointSlider.h"
#include "editor/LMBackupItem.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/LMTapticEngine.h"
#include "tests/platform/ui/TouchDriver.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"
#include "tests/text/TextTestSupport.h"
#include "text/ZZYLabel.h"

namespace {

using testing_support::viewById;

class EditTextPanelTest : public ::testing::Test {
protected:
    // The object gets its font and text before the panel sees it, and the panel gets its inputs
    // before its view loads, because the controls take their first values from the object. The
    // actions are left empty, so these tests run without a canvas.
    EditTextPanelTest()
    {
        object = LMTextObjectView::create({ 0, 0, 300, 300 });
        object->setSuperViewSize({ 360, 800 });
        object->setFont(text::testing::testFont(40));
        object->setText("Panel");
        panel = base::makeRef<LMEditTextVC>();
        panel->setInputs({ object, {} });
        panel->loadViewIfNeeded();
    }

    // The panel's outlet with the identifier.
    template<class T = ui::View> T& outlet(const char* identifier) { return viewById<T>(*panel, identifier); }

    // Plays one drag: start, a change for each value, end. The start matters, as the undo record
    // holds the value from before the drag; the slider is moved first so that both its ends can be
    // read back.
    void drag(kit::RangeSlider& slider, std::vector<double> values)
    {
        panel->rangeSliderDidStartTouches(slider);
        for (double value : values) {
            slider.setSelectedMaximum(value);
            panel->rangeSliderDidChange(slider, slider.selectedMinimum(), slider.selectedMaximum());
        }
        panel->rangeSliderDidEndTouches(slider);
    }

    // Built before and destroyed after the object and the panel, which are declared below it.
    ui::testing::ManualMainLoop loop;
    Ref<LMTextObjectView> object;
    Ref<LMEditTextVC> panel;
};

TEST_F(EditTextPanelTest, OpensOnBasicWithTheTextsValues)
{
    EXPECT_FALSE(outlet<ui::View>("viewBasic").isHidden());
    EXPECT_TRUE(outlet<ui::View>("viewStyle").isHidden());
    EXPECT_EQ(outlet<ui::Label>("lblFontSize").text(), "40");
    EXPECT_EQ(outlet<ui::Label>("lblOpacityValue").text(), "1.00");
    EXPECT_EQ(outlet<kit::RangeSlider>("sizeSlider").maxValue(), 120);
    EXPECT_EQ(outlet<controls::LMColorButton>("btnOutlineColor").alpha(), 0.5) << "no outline: its colour is inert";
    EXPECT_EQ(outlet<controls::LMColorButton>("btnBGColor").alpha(), 0.5);
    auto& tools = outlet<controls::WheelPickerView>("toolPickerView");
    // Item 2 is BASIC, the tool the panel opens on; the alignment test goes back to it by the same
    // index.
    EXPECT_EQ(tools.dataSource()->titleForItem(tools, 2), "BASIC");
    // Raw values match exactly, capitals included, so "Basic" finds no tool although "BASIC" is a
    // title.
    EXPECT_EQ(textEditToolFromRawValue("EDIT TEXT"), LM_TextEdit_Tool_Type::_EDIT_TEXT);
    EXPECT_EQ(textEditToolFromRawValue("Basic"), std::nullopt);
}

// Both size sliders follow the app's device flag, read when the panel opens.
TEST(EditTextPanelDeviceTest, SizeSlidersStopAtTheDevicesMaximum)
{
    ui::testing::ManualMainLoop loop;
    // The flag belongs to the shared app data and outlives this test, so its value is kept and put
    // back at the end.
    bool wasPhone = shell::AppData::shared().iphoneFlag;
    for (auto [phone, maximum] : { std::pair { true, 120.0 }, std::pair { false, 160.0 } }) {
        SCOPED_TRACE(phone ? "phone" : "tablet");
        shell::AppData::shared().iphoneFlag = phone;
        // A new panel is made on each pass, since one that is already open would keep the maximum
        // of the earlier flag.
        auto object = LMTextObjectView::create({ 0, 0, 300, 300 });
        object->setFont(text::testing::testFont(40));
        auto panel = base::makeRef<LMEditTextVC>();
        panel->setInputs({ object, {} });
        panel->loadViewIfNeeded();
        EXPECT_EQ(viewById<kit::RangeSlider>(*panel, "sizeSlider").maxValue(), maximum);
        EXPECT_EQ(viewById<kit::RangeSlider>(*panel, "sizeSlider2").maxValue(), maximum);
    }
    shell::AppData::shared().iphoneFlag = wasPhone;
}

TEST_F(EditTextPanelTest, OneRecordPerDragAndUndoRefreshesTheControls)
{
    auto& manager = *object->backupManager();
    drag(outlet<kit::RangeSlider>("sizeSlider"), { 45, 52, 60 });
    ASSERT_EQ(manager.pathArray.size(), 1u);
    // The record holds the font from before the drag, 40, and not 45 or 52 from the steps between.
    EXPECT_EQ(std::any_cast<text::Font>(manager.pathArray[0]->previous).pointSize(), 40);
    // The size has two labels, one beside each size slider; dragging the first slider must update
    // the second label too.
    EXPECT_EQ(outlet<ui::Label>("lblFontSize2").text(), "60");
    drag(outlet<kit::RangeSlider>("outlineSlider"), { 1, 2.5 });
    EXPECT_EQ(outlet<controls::LMColorButton>("btnOutlineColor").alpha(), 1.0);
    drag(outlet<kit::RangeSlider>("spacingSlider"), { 3 });
    drag(outlet<kit::RangeSlider>("bgCornerRadiusSlider"), { 12 });
    panel->changeBackground(true);
    panel->setAlignment(text::TextAlignment::Right);
    // Four drags, the background switch and the alignment make six records, whatever the number of
    // steps in each drag.
    ASSERT_EQ(manager.pathArray.size(), 6u);

    // What one undo must bring back. The check is a function, so it reads the controls after the
    // undo and not when the table is built.
    struct Refresh {
        const char* name;
        std::function<bool()> restored;
    };
    // Listed from the last edit to the first, the order in which undo takes the records. Moving a
    // row, or adding an edit above without its row here, would pair an undo with the wrong check.
    const Refresh refreshes[] = {
        { "alignment", [&] { return object->textAlignment() == text::TextAlignment::Center; } },
        { "background switch",
            [&] {
                return !outlet<ui::Switch>("bgColorSwitch").isOn()
                    && outlet<controls::LMColorButton>("btnBGColor").alpha() == 0.5;
            } },
        { "corner radius", [&] { return outlet<kit::RangeSlider>("bgCornerRadiusSlider").selectedMaximum() == 0; } },
        { "spacing",
            [&] {
                return outlet<kit::RangeSlider>("spacingSlider").selectedMaximum() == 0 && object->letterSpacing() == 0;
            } },
        { "outline",
            [&] {
                return outlet<kit::RangeSlider>("outlineSlider").selectedMaximum() == 0
                    && outlet<controls::LMColorButton>("btnOutlineColor").alpha() == 0.5;
            } },
        { "font size",
            [&] {
                return outlet<ui::Label>("lblFontSize").text() == "40"
                    && outlet<ui::Label>("lblFontSize2").text() == "40";
            } },
    };
    for (auto& refresh : refreshes) {
        manager.undo();
        EXPECT_TRUE(refresh.restored()) << refresh.name;
    }
}

TEST_F(EditTextPanelTest, CurveSnapsToItsMiddleAndDimsSpacing)
{
    // A slider position with the label and the text angle it must give. The full slider value of
    // 100 stands for 180 degrees, so one unit is 1.8: 50 gives 90 and 37.6 gives 67.68. The label
    // drops the fraction, 37.6 showing as "37". Close to the middle the curve counts as none: 1.7
    // gives 0, while 2.0 already gives 3.6.
    struct Case {
        double slider;
        const char* label;
        double angle;
    };
    const Case cases[]
        = { { 50, "50", 90 }, { 1.7, "0", 0 }, { 2.0, "2", 3.6 }, { 37.6, "37", 67.68 }, { -100, "-100", -180 } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.slider);
        outlet<controls::MidpointSlider>("curveSlider").setCurrentValue(c.slider);
        panel->changeCurve();
        EXPECT_EQ(outlet<ui::Label>("lblCurveValue").text(), c.label);
        // The angle comes from a floating point product, so it is compared with a small tolerance.
        EXPECT_NEAR(object->curveAngle(), c.angle, 1e-9);
        // Letter spacing is dimmed while the text is curved and comes back only at an angle of
        // exactly 0.
        EXPECT_EQ(outlet<ui::View>("viewSpacing").alpha(), c.angle == 0 ? 1.0 : 0.5);
    }
}

// A finger moving slowly out of the middle adds up its small steps (none of which leaves the middle alone);
// lifting near the middle snaps back to it.
TEST_F(EditTextPanelTest, SlowCurveDragLeavesTheMiddleAndSnapsBackOnLift)
{
    // Touches need a real window: the panel is added to it, switched to the curve tool so the
    // slider is showing, and laid out before any position is read from the slider.
    auto window = ui::Window::create();
    window->setFrame({ 0, 0, 390, 300 });
    panel->view().setFrame({ 0, 0, 390, 188 });
    window->addSubview(panel->viewRef());
    panel->showTool(LM_TextEdit_Tool_Type::_CURVE);
    window->layoutIfNeeded();
    ui::testing::TouchDriver touches(loop, *window);
    auto& slider = outlet<controls::MidpointSlider>("curveSlider");
    auto middle = slider.convertPointToView({ slider.positionForValue(0), slider.bounds().height() / 2 }, nullptr);

    touches.drag(middle, { middle.x + 60, middle.y }, 60);
    EXPECT_GT(slider.currentValue(), 30);
    // At 1.8 degrees a unit, a value above 30 means more than 54 degrees, so 50 leaves some room.
    EXPECT_GT(object->curveAngle(), 50);
    EXPECT_NE(outlet<ui::Label>("lblCurveValue").text(), "0");

    auto thumb = slider.convertPointToView(
        { slider.positionForValue(slider.currentValue()), slider.bounds().height() / 2 }, nullptr);
    touches.down(1, thumb);
    // Thirty equal steps lead from the thumb to the position of value 1, which lies inside the
    // snapping range. The step is negative, since the thumb is to the right of the middle.
    double step = -(slider.positionForValue(slider.currentValue()) - slider.positionForValue(1)) / 30;
    for (int i = 1; i <= 30; ++i)
        touches.move(1, { thumb.x + step * i, thumb.y });
    EXPECT_EQ(object->curveAngle(), 0) << "near the middle the text is straight";
    touches.up(1, { thumb.x + step * 30, thumb.y });
    // While the finger is down only the text is held straight; once it lifts, the slider's own
    // value must be 0 as well.
    EXPECT_EQ(slider.currentValue(), 0);
    EXPECT_EQ(outlet<ui::Label>("lblCurveValue").text(), "0");
}

TEST_F(EditTextPanelTest, AnimationDurationNeverReachesZero)
{
    panel->selectAnimationEffect(1);
    ASSERT_TRUE(object->textAnimation());
    EXPECT_EQ(object->textAnimation()->type, LM_Text_EFFECT_Type::_opacity);
    // A newly chosen effect starts at one second.
    EXPECT_EQ(object->textAnimation()->duration, 1.0);
    EXPECT_FALSE(outlet<ui::View>("viewAnimateDuration").isHidden());
    // The slider runs against the duration: 0 gives the longest, 5.0 seconds, and 5.0 would give 0
    // but stops at 0.05.
    drag(outlet<kit::RangeSlider>("animationDurationSlider"), { 5.0 });
    EXPECT_EQ(object->textAnimation()->duration, 0.05) << "the slider's end gives the shortest animation, not none";
    drag(outlet<kit::RangeSlider>("animationDurationSlider"), { 0 });
    EXPECT_EQ(object->textAnimation()->duration, 5.0);
    panel->selectAnimationEffect(0);
    EXPECT_FALSE(object->textAnimation());
    EXPECT_TRUE(outlet<ui::View>("viewAnimateDuration").isHidden());
    // No effect has this index. There is nothing to compare afterwards; the call just has to
    // return.
    panel->selectAnimationEffect(99);
}

TEST_F(EditTextPanelTest, ShadowPanelReportsBecomeRecordsAndRefreshBothPanels)
{
    // Called as the shadow panel would: the change carries the new distance 6, the end carries the
    // starting 0. That 0 becomes the record's previous value, so undo turns the shadow off.
    panel->shadowValueDidChange(LMShadowValue::distance, 6);
    panel->shadowValueDidEnd(LMShadowValue::distance, 0);
    EXPECT_TRUE(object->enableShadow());
    EXPECT_EQ(outlet<controls::LMColorButton>("btnShadowColor").alpha(), 1.0);
    object->backupManager()->undo();
    EXPECT_FALSE(object->enableShadow());
    EXPECT_EQ(outlet<kit::RangeSlider>("shadowSlider").selectedMaximum(), 0);
    EXPECT_EQ(outlet<controls::LMColorButton>("btnShadowColor").alpha(), 0.5);
}

TEST_F(EditTextPanelTest, ValuesStayBesideTheirSlidersAtEveryPanelWidth)
{
    // A slider and the view that stands beside it. Plain pointers are enough, as the panel owns
    // the views and outlives the table.
    struct Row {
        const char* name;
        ui::View* slider;
        ui::View* value;
    };
    const Row rows[] = {
        { "size", &outlet<kit::RangeSlider>("sizeSlider"), &outlet<ui::Label>("lblFontSize") },
        { "opacity", &outlet<kit::RangeSlider>("opacitySlider"), &outlet<ui::Label>("lblOpacityValue") },
        { "curve", &outlet<controls::MidpointSlider>("curveSlider"), &outlet<ui::Label>("lblCurveValue") },
        { "curve size", &outlet<kit::RangeSlider>("sizeSlider2"), &outlet<ui::Label>("lblFontSize2") },
        { "speed", &outlet<kit::RangeSlider>("animationDurationSlider"), &outlet<ui::Button>("btnPlayAnimation") },
    };
    for (double width : { 320.0, 390.0, 744.0, 1024.0, 1366.0 }) {
        // Only the width changes; the height is kept, and the layout is run at once so the frames
        // below are current.
        panel->view().setFrame({ 0, 0, width, panel->view().bounds().height() });
        panel->view().layoutIfNeeded();
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at width " + std::to_string(width));
            // Slider and value may sit in different parents, so both rectangles are brought into
            // the panel's space before they are compared.
            auto slider = row.slider->convertRectToView(row.slider->bounds(), &panel->view());
            auto value = row.value->convertRectToView(row.value->bounds(), &panel->view());
            EXPECT_FALSE(slider.intersects(value)) << slider.toString() << " " << value.toString();
            EXPECT_LE(value.maxX(), width) << value.toString();
            // At a width of 320 the value must start at 260 or later. Without this bound a value
            // placed left of its slider would pass the overlap check.
            EXPECT_GE(value.minX(), width - 60) << "the value keeps to the right edge: " << value.toString();
        }
    }
}

TEST_F(EditTextPanelTest, FontLabelNamesTheFaceWhenTheTextIsSelectedAgain)
{
    for (const char* name : { "VantorTest-Regular", "VantorTest-Bold", "VantorTest-Italic" }) {
        SCOPED_TRACE(name);
        // Chosen in the font picker, the label shows the face's name; a panel opened on the text again
        // (the text reselected) and an undo of the font show the same.
        panel->applyFontName(name);
        EXPECT_EQ(outlet<ui::Label>("lblFont").text(), name);
        // The second panel has never seen applyFontName, so its label can only come from the text
        // object's font.
        auto reopened = base::makeRef<LMEditTextVC>();
        reopened->setInputs({ object, {} });
        reopened->loadViewIfNeeded();
        EXPECT_EQ(viewById<ui::Label>(*reopened, "lblFont").text(), name);
        // The record carries the font type but empty values, so the refresh has to take the name
        // from the object.
        reopened->refreshControls(LMBackupItem(LMBackupType::text_font, {}, {}));
        EXPECT_EQ(viewById<ui::Label>(*reopened, "lblFont").text(), name);
    }
}

TEST_F(EditTextPanelTest, AlignmentChooserStaysWithTheBasicTool)
{
    // Left open, the chooser must not lie over another tool's controls; it is still open back on BASIC.
    auto& tools = outlet<controls::WheelPickerView>("toolPickerView");
    panel->view().setFrame({ 0, 0, 390, controls::LMToolBaseVC::kPanelHeight });
    // Hit testing works on frames, so the panel gets its real height and a layout first.
    panel->view().layoutIfNeeded();
    outlet<ui::Button>("btnSelectAlignment").sendActions(ui::ControlEvent::TouchUpInside);
    // A tool's title and one control that shows under it, used as the point to touch.
    struct Case {
        const char* tool;
        const char* control;
    };
    const Case cases[] = {
        { "STYLE", "outlineSlider" },
        { "BACKGROUND", "bgColorSwitch" },
        { "SPACING", "spacingSlider" },
        { "LAYER", "btnBringFront" },
        { "NUDGE", "btnMoveUp" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        // Picks the tool by its title, so the table does not depend on the order of the items.
        for (size_t item = 0; item < tools.dataSource()->numberOfItemsInPickerView(tools); ++item) {
            if (tools.dataSource()->titleForItem(tools, item) == c.tool)
                tools.selectItem(item, false, true, false);
        }
        auto& control = outlet<ui::View>(c.control);
        auto centre = control.convertPointToView(control.bounds().center(), &panel->view());
        auto* hit = panel->view().hitTest(centre, nullptr);
        bool reached = false;
        // The hit may be a view inside the control, so the search climbs from it through the
        // parents until it meets the control.
        for (auto* view = hit; view; view = view->superview())
            reached = reached || view == &control;
        EXPECT_TRUE(reached) << "covered by " << (hit ? hit->accessibilityIdentifier() : "nothing");
    }
    tools.selectItem(2, false, true, false);
    auto& left = outlet<ui::View>("btnAlignLeft");
    // The chooser's own button has to be the one hit, which shows the chooser is open again
    // without another tap.
    EXPECT_EQ(panel->view().hitTest(left.convertPointToView(left.bounds().center(), &panel->view()), nullptr), &left);
}

TEST(EditTextPanelFillTest, FillPickerLeftAsOpenedKeepsTheFill)
{
    // Opened from the text colour button and closed with Apply untouched, the fill picker gives back the fill
    // it was opened with; it must not turn the letters into its own starting white.
    ui::testing::ManualMainLoop loop;
    // The panel opens the fill picker from a registered scene, so this comes before any tap.
    controls::registerControlsScenes();
    struct Case {
        const char* name;
        // Empty for the image case, so that the image is the only fill set.
        std::optional<gfx::Color> colour;
        bool image;
    };
    const Case cases[] = {
        { "black letters", gfx::Color::black(), false },
        { "red letters", gfx::Color(0.8, 0.1, 0.1), false },
        { "image fill", std::nullopt, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = LMTextObjectView::create({ 0, 0, 300, 300 });
        object->setText("Fill");
        object->setFillColor(c.colour);
        if (c.image) {
            object->setFillImage(gfx::Image::createTransparent({ 4, 4 }).value());
            object->setFillImageUrl("https://example.com/pattern.png");
        }
        object->updateFill();
        auto panel = base::makeRef<LMEditTextVC>();
        panel->setInputs({ object, {} });
        // The panel is the root of a navigation controller, which gives it somewhere to show the
        // picker and lets the test find it on top.
        auto navigation = base::makeRef<ui::NavigationController>(panel);
        navigation->loadViewIfNeeded();
        panel->loadViewIfNeeded();
        // Read after the panel has loaded and just before the picker opens, so the comparison
        // covers the picker's round trip alone.
        auto before = object->fillColor();
        auto image = object->fillImage();
        viewById<ui::Control>(*panel, "btnTextColor").sendActions(ui::ControlEvent::TouchUpInside);
        auto* picker = navigation->topViewController();
        // Stops here if no picker came up, as the Apply button would then be looked up in the
        // panel itself.
        ASSERT_NE(picker, panel.get()) << "the fill picker is shown";
        viewById<ui::Button>(*picker, "btnApply").sendActions(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(navigation->topViewController(), panel.get());
        EXPECT_EQ(object->fillColor(), before);
        EXPECT_EQ(object->fillImage(), image);
        EXPECT_EQ(object->fillImageUrl(),
            c.image ? std::optional<std::string>("https://example.com/pattern.png") : std::nullopt);
    }
}

TEST(EditTextPanelHapticTest, MoveAndDuplicateButtonsTickBeforeTheyAct)
{
    ui::testing::ManualMainLoop loop;
    // How far a button moves the text's centre, one point in one direction, and how many
    // duplicates it asks of the canvas.
    struct Case {
        const char* button;
        gfx::Point moved;
        int duplicates;
    };
    const Case cases[] = {
        { "btnMoveLeft", { -1, 0 }, 0 },
        { "btnMoveRight", { 1, 0 }, 0 },
        { "btnMoveUp", { 0, -1 }, 0 },
        { "btnMoveDown", { 0, 1 }, 0 },
        { "btnDuplicate", { 0, 0 }, 1 },
    };
    for (bool withText : { true, false }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.button) + (withText ? " on a text" : " without a text"));
            // Stays null on the second pass, where the panel is opened with actions but no text.
            Ref<LMTextObjectView> object;
            if (withText)
                object = LMTextObjectView::create({ 0, 0, 300, 300 });
            struct CountingActions final : LMEditTextCanvasActions {
                void duplicateActiveObject() override { ++duplicates; }
                int duplicates = 0;
            };
            auto actions = std::make_shared<CountingActions>();
            auto panel = base::makeRef<LMEditTextVC>();
            panel->setInputs({ object, actions });
            panel->loadViewIfNeeded();
            auto& haptic = *shell::LMTapticEngine::selection().generator;
            // The generator is shared by all the runs and its count keeps growing, so each run
            // compares with the count just before its tap.
            size_t ticks = haptic.selectionCountForTesting();
            gfx::Point centre = object ? object->center() : gfx::Point {};
            viewById<ui::Button>(*panel, c.button).sendActions(ui::ControlEvent::TouchUpInside);
            // One tick is due even without a text, where the move buttons have nothing to move.
            EXPECT_EQ(haptic.selectionCountForTesting(), ticks + 1);
            EXPECT_EQ(actions->duplicates, c.duplicates) << "the canvas duplicates with or without a text";
            if (object) {
                EXPECT_EQ(object->center(), (gfx::Point { centre.x + c.moved.x, centre.y + c.moved.y }));
            }
        }
    }
}

} // namespace

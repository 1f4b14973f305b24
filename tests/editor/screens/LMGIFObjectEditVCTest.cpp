/*
 * Exercises the panel that edits a GIF object on the canvas, mostly by firing its buttons through
 * their accessibility identifiers and then reading the object, the canvas and the undo manager.
 * The fixture's openPanel builds a new blank canvas with an image under a GIF and fills the shared
 * fields, so it has to run before they are read. A second call overwrites those fields, and a test
 * that still needs the earlier object or panel has to hold its own Ref.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMGIFObjectView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/LMGIFObjectEditVC.h"
#include "platform/ui/controls/Button.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/ViewById.h"

namespace {

using editor_export_test::makeGifBytes;
using testing_support::viewById;

class LMGIFObjectEditVCTest : public editor_screens_test::EditScreenTest {
protected:
    // A blank canvas with one image object under a GIF object that was just added: its panel is on top.
    LMGIFObjectEditVC& openPanel()
    {
        screen = openBlankCanvas();
        canvas = screen->editorView();
        below = canvas->objects().addGraphicImage(makeImage(60, 60), false, false, std::nullopt);
        auto gif = makeGifBytes({ { 0, 20 }, { 1, 20 } });
        canvas->objects().addGIFObject(std::string(gif.begin(), gif.end()), std::nullopt, false);
        // Adding the GIF makes its panel open in the bottom tools; the cast below finds it once
        // that has settled.
        settle(0.5);
        auto* panel = dynamic_cast<LMGIFObjectEditVC*>(screen->navBottomTool()->topViewController());
        EXPECT_TRUE(panel);
        // The object just added is the last on the canvas.
        object = std::dynamic_pointer_cast<LMGIFObjectView>(canvas->objects().arrayObjects().back());
        return *panel;
    }
    void tap(LMGIFObjectEditVC& panel, const char* identifier)
    {
        auto* button = dynamic_cast<ui::Button*>(panel.view().viewWithAccessibilityIdentifier(identifier));
        // A missing button fails here but returns from this helper alone; the calling test goes
        // on.
        ASSERT_TRUE(button) << identifier;
        button->sendActions(ui::ControlEvent::TouchUpInside);
    }
    std::vector<bool> shownToolViews(LMGIFObjectEditVC& panel)
    {
        std::vector<bool> shown;
        // The order matches the picker's items 0 to 3, so a result reads as one flag per item.
        for (const char* identifier :
            { "viewNudgeContainer", "viewDuplicateContainer", "viewTransform", "viewLayerControls" })
            shown.push_back(!viewById(panel, identifier).isHidden());
        return shown;
    }

    Ref<LMEditMainVC> screen;
    Ref<LMEditorView> canvas;
    Ref<LMImageObjectView> below;
    Ref<LMGIFObjectView> object;
};

TEST_F(LMGIFObjectEditVCTest, OpensOnFlipAndShowsOneToolViewAtATime)
{
    auto& panel = openPanel();
    ASSERT_TRUE(object);
    auto& picker = viewById<controls::WheelPickerView>(panel, "toolPickerView");
    EXPECT_EQ(screen->activeEditObject(), object);
    EXPECT_EQ(screen->activeBackupManager(), object->backupManager());
    EXPECT_EQ(picker.selectedItem(), 2u);
    EXPECT_EQ(shownToolViews(panel), (std::vector<bool> { false, false, true, false }));
    struct Case {
        size_t item;
        std::vector<bool> shown;
    };
    // Item 2 is the opening state, checked above. Each case here must show its own view and also
    // hide the one before it.
    for (const Case& c : { Case { 3, { false, false, false, true } }, Case { 0, { true, false, false, false } },
             Case { 1, { false, true, false, false } } }) {
        panel.pickerViewDidSelectItem(picker, c.item);
        EXPECT_EQ(shownToolViews(panel), c.shown) << c.item;
    }
    std::vector<std::string> titles;
    for (size_t i = 0; i < panel.numberOfItemsInPickerView(picker); ++i)
        titles.push_back(panel.titleForItem(picker, i).value_or(""));
    EXPECT_EQ(titles, (std::vector<std::string> { "NUDGE", "DUPLICATE", "FLIP", "LAYER" }));
    // VANTOR_SCREENSHOT_DIR keeps the screen with the panel on its flip tool.
    if (const char* folder = std::getenv("VANTOR_SCREENSHOT_DIR")) {
        // The loop above left item 1 selected.
        panel.pickerViewDidSelectItem(picker, 2);
        settle(0.5);
        EXPECT_TRUE(host->screenshot(std::filesystem::path(folder) / "gif-object-panel.png").hasValue());
    }
}

TEST_F(LMGIFObjectEditVCTest, TransformsRecordUndoAndMarkTheCanvas)
{
    auto& panel = openPanel();
    // Cleared so that the check below sees a mark made by the taps and not one left from adding
    // the objects.
    canvas->document().setHasEdits(false);
    tap(panel, "btnRotationLeft");
    tap(panel, "btnRotationLeft");
    // Two quarter turns make 180 degrees: a is cos 180 = -1 and b is sin 180 = 0, within rounding.
    EXPECT_NEAR(object->transform().a, -1, 1e-9);
    EXPECT_NEAR(object->transform().b, 0, 1e-9);
    EXPECT_EQ(object->backupManager()->pathArray.size(), 2u);
    EXPECT_TRUE(canvas->document().hasEdits());
    tap(panel, "btnFlipHorizontal");
    EXPECT_TRUE(object->isFlipHorizontal());
    // The mirror sits on the content view and the turns on the object itself, so the two can be
    // checked apart.
    EXPECT_EQ(object->contentView()->transform().a, -1);
    EXPECT_EQ(object->backupManager()->pathArray.size(), 3u);

    auto centre = object->center();
    tap(panel, "btnMoveUp");
    tap(panel, "btnMoveRight");
    // y grows downwards, so one point up is y - 1.
    EXPECT_EQ(object->center(), (gfx::Point { centre.x + 1, centre.y - 1 }));
}

TEST_F(LMGIFObjectEditVCTest, LayerActionsMoveTheObjectAmongTheOthers)
{
    auto& panel = openPanel();
    // Position among the canvas's subviews, where a higher index lies nearer the front.
    auto index = [&](const Ref<ui::View>& view) {
        const auto& subviews = canvas->imgView()->subviews();
        return std::find(subviews.begin(), subviews.end(), std::static_pointer_cast<ui::View>(view)) - subviews.begin();
    };
    ASSERT_EQ(canvas->objects().activeObjectView(), object);
    auto top = index(object);
    // Already on top: nothing moves.
    tap(panel, "btnBringFront");
    tap(panel, "btnBringForwardOne");
    EXPECT_EQ(index(object), top);
    tap(panel, "btnSendBack");
    EXPECT_LT(index(object), index(below));
    tap(panel, "btnBringForwardOne");
    // With two objects, one step forward from the back regains the old top place.
    EXPECT_EQ(index(object), top);
    tap(panel, "btnSendBackwardOne");
    EXPECT_LT(index(object), index(below));
    tap(panel, "btnBringFront");
    EXPECT_GT(index(object), index(below));
}

TEST_F(LMGIFObjectEditVCTest, DuplicateDeleteAndApply)
{
    auto& panel = openPanel();
    // Owned here so that the panel stays valid for the later taps even if the bottom tools let go
    // of it.
    auto keep = std::static_pointer_cast<LMGIFObjectEditVC>(panel.shared_from_this());
    tap(*keep, "btnDuplicate");
    // The image, the GIF and the copy, which goes to the end of the list.
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 3u);
    EXPECT_TRUE(dynamic_cast<LMGIFObjectView*>(canvas->objects().arrayObjects().back().get()));

    canvas->document().setHasEdits(false);
    keep->setGifObject(nullptr);
    tap(*keep, "btnDelete");
    EXPECT_TRUE(canvas->document().hasEdits()) << "without an object the canvas is still marked";

    auto& next = openPanel();
    // Held locally so the view can still be asked for its superview after the canvas has dropped
    // it.
    auto gif = object;
    tap(next, "btnDelete");
    EXPECT_FALSE(gif->superview());
    // Deleting has to clear the object list as well as the view tree.
    EXPECT_EQ(std::count(canvas->objects().arrayObjects().begin(), canvas->objects().arrayObjects().end(),
                  std::static_pointer_cast<ui::View>(gif)),
        0);

    auto& last = openPanel();
    auto lastObject = object;
    tap(last, "btnApply");
    settle(0.3);
    EXPECT_FALSE(lastObject->isShowingEditingHandles());
    EXPECT_FALSE(dynamic_cast<LMGIFObjectEditVC*>(screen->navBottomTool()->topViewController()));
}

} // namespace

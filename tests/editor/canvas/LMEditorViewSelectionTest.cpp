/*
 * Builds a photo canvas with three image objects and checks how selection, layer order, the object
 * menu, undo and redo, the loading HUD, alignment hints and the edited mark respond. The tests
 * drive the canvas through its object list, menu, backup manager or delegate interface, then read
 * back the subviews, the list, the notifications or the panels the host was asked for. Two orders
 * are kept apart: the order of subviews decides what is drawn on top, while the object list keeps
 * its own order until it is sorted. GoogleTest makes a fresh fixture for each test, so no test
 * relies on objects left by another.
 */
#include "editor/LMEditorView.h"

#include <functional>

#include "editor/AlignmentIndicatorManager.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectMenu.h"
#include "editor/LMProgressHUD.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/ui/Layer.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

namespace {

using namespace editor_canvas_test;

// Holds the three objects so that tests can name them by index: 0 is A, 1 is B, 2 is C. The
// indexes hold only if canvasWithObjects() is called once per test, because each call appends
// three more.
class LMEditorViewSelectionTest : public CanvasTest {
protected:
    // A photo canvas with three image objects A, B, C added in that order at distinct places.
    Ref<LMEditorView> canvasWithObjects()
    {
        auto canvas = makePhotoCanvas();
        for (int index = 0; index < 3; ++index) {
            auto object = LMImageObjectView::create({ 0, 0, 80, 80 });
            object->setDelegate(canvas);
            // The green part grows with the index (0, 0.3, 0.6), which gives each object a picture
            // of its own.
            object->setImage(makeImage(50, 50, { 0.9, 0.3 * index, 0.2, 1 }), std::nullopt, false);
            // The centres lie at x 60, 150 and 240. A step of 90 leaves a gap of 10 between the 80
            // wide frames the objects are created with.
            object->setCenter({ 60.0 + index * 90, 100 });
            // Both steps are needed: the subview gives the object a place among the layers, the
            // list entry makes it one of the canvas's objects. Adding A, B, C in turn starts both
            // orders the same, so a later difference comes from the call under test.
            canvas->imgView()->addSubview(object);
            canvas->objects().addToArrayObjects(object);
            objects.push_back(object);
        }
        return canvas;
    }

    // Finds a view by identity among the direct subviews; a higher index is drawn further to the
    // front. A view that is not there gives the largest size_t, which compares greater than any
    // real index.
    static size_t indexIn(const ui::View& parent, const ui::View& view)
    {
        const auto& subviews = parent.subviews();
        for (size_t index = 0; index < subviews.size(); ++index) {
            if (subviews[index].get() == &view)
                return index;
        }
        return size_t(-1);
    }

    // These references keep an object alive after the canvas drops it, so a test can still ask a
    // deleted object for its superview.
    std::vector<Ref<LMImageObjectView>> objects;
};

TEST_F(LMEditorViewSelectionTest, SortingFollowsTheLayersAndPutsStrangersLast)
{
    auto canvas = canvasWithObjects();
    auto outsider = LMImageObjectView::create({ 0, 0, 40, 40 });
    // The outsider is listed first.
    for (const auto& object : objects)
        canvas->objects().removeFromArrayObjects(*object);
    // The outsider goes into the list but not into the image view, so it has no layer to be sorted
    // by.
    canvas->objects().addToArrayObjects(outsider);
    for (const auto& object : objects)
        canvas->objects().addToArrayObjects(object);
    // The layers now run B, C, A while the list still reads outsider, A, B, C. Sorting has to give
    // B, C, A, outsider.
    canvas->imgView()->bringSubviewToFront(*objects[0]);
    canvas->objects().sortObjectsByZOrder();
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 4u);
    EXPECT_EQ(canvas->objects().arrayObjects()[0], objects[1]);
    EXPECT_EQ(canvas->objects().arrayObjects()[1], objects[2]);
    EXPECT_EQ(canvas->objects().arrayObjects()[2], objects[0]);
    EXPECT_EQ(canvas->objects().arrayObjects()[3], outsider);
}

// The photo view and the paint board stay below every object: an object sent under them would vanish.
TEST_F(LMEditorViewSelectionTest, SendBackwardOneStaysAboveThePhotoAndThePaintBoard)
{
    auto canvas = canvasWithObjects();
    auto paintBoard = ui::View::create(canvas->imgView()->bounds());
    // The board lands between A and B, so the stack reads photo, A, board, B, C. Sending B back
    // one must carry it past the board to below A: a step counts objects, not subviews.
    canvas->imgView()->insertSubviewAbove(paintBoard, *objects[0]);
    auto& layer = *canvas->imgView();

    canvas->objects().setActiveObjectView(objects[0]);
    canvas->objects().sendObjectBackwardOne();
    EXPECT_GT(indexIn(layer, *objects[0]), indexIn(layer, *canvas->photoImageView())) << "the backmost object stays";

    canvas->objects().setActiveObjectView(objects[1]);
    canvas->objects().sendObjectBackwardOne();
    EXPECT_LT(indexIn(layer, *objects[1]), indexIn(layer, *objects[0]));
    EXPECT_GT(indexIn(layer, *objects[1]), indexIn(layer, *canvas->photoImageView()));
    EXPECT_EQ(canvas->objects().topmostObjectView(), objects[2].get());

    // B is the backmost object by now, so a second step has nowhere to go and must leave the photo
    // view as the first subview.
    canvas->objects().setActiveObjectView(objects[1]);
    canvas->objects().sendObjectBackwardOne();
    EXPECT_GT(indexIn(layer, *objects[1]), indexIn(layer, *canvas->photoImageView()));
    EXPECT_EQ(layer.subviews().front(), canvas->photoImageView());
}

TEST_F(LMEditorViewSelectionTest, SendToBackGoesDirectlyBelowTheBackmostObject)
{
    auto canvas = canvasWithObjects();
    auto& layer = *canvas->imgView();
    canvas->objects().setActiveObjectView(objects[2]);
    canvas->objects().sendObjectToBack();
    // Going directly below A means no subview lies between the two: C's index plus one is A's.
    EXPECT_EQ(indexIn(layer, *objects[2]) + 1, indexIn(layer, *objects[0]));
    EXPECT_EQ(layer.subviews().front(), canvas->photoImageView());
    EXPECT_EQ(canvas->objects().arrayObjects().back(), objects[2]) << "the list is not reordered";
}

TEST_F(LMEditorViewSelectionTest, UndoOfADeleteRestoresTheLayerAndRedoRemovesEveryEntry)
{
    auto canvas = canvasWithObjects();
    auto& layer = *canvas->imgView();
    size_t formerIndex = indexIn(layer, *objects[1]);
    // B is already listed, so this adds it a second time. The count of 0 after the delete then
    // shows that removal does not stop at the first match.
    canvas->objects().addToArrayObjects(objects[1]);
    canvas->objects().setActiveObjectView(objects[1]);
    canvas->objects().deleteActiveObject();
    EXPECT_EQ(objects[1]->superview(), nullptr);
    EXPECT_EQ(
        std::count(canvas->objects().arrayObjects().begin(), canvas->objects().arrayObjects().end(), objects[1]), 0);
    ASSERT_EQ(canvas->mainBackupManager()->pathArray.size(), 1u);
    EXPECT_EQ(canvas->mainBackupManager()->pathArray[0]->type, LMBackupType::delete_object);
    EXPECT_TRUE(canvas->document().hasEdits());

    canvas->mainBackupManager()->undo();
    EXPECT_EQ(objects[1]->superview(), &layer);
    EXPECT_EQ(indexIn(layer, *objects[1]), formerIndex) << "back between A and C, not on top";
    // Undo restores the layer position but appends to the list, so the list ends with B although C
    // is drawn above it.
    EXPECT_EQ(canvas->objects().arrayObjects().back(), objects[1]);

    // The redo gets the same repeated entry as the first delete, since it has to clear the list by
    // itself.
    canvas->objects().addToArrayObjects(objects[1]);
    canvas->mainBackupManager()->redo();
    EXPECT_EQ(objects[1]->superview(), nullptr);
    EXPECT_EQ(
        std::count(canvas->objects().arrayObjects().begin(), canvas->objects().arrayObjects().end(), objects[1]), 0);
    // A second undo must find the same layer again, so the redo may not spoil the position that
    // was recorded.
    canvas->mainBackupManager()->undo();
    EXPECT_EQ(indexIn(layer, *objects[1]), formerIndex);
}

TEST_F(LMEditorViewSelectionTest, ObjectMenuRowsAndMoveFront)
{
    auto canvas = canvasWithObjects();
    // C is topmost, so the menu offers to send it back and hides the move to the front. For A, the
    // backmost object, the two rows swap.
    EXPECT_TRUE(canvas->objectMenu().showObjectMenu(*objects[2]));
    ASSERT_TRUE(canvas->objectMenu().objectPopoverForTesting());
    EXPECT_EQ(canvas->objectMenu().viewObjectEditMenu()->superview(), canvas->viewMainImageContainer().get());
    EXPECT_FALSE(canvas->objectMenu().viewObjectSendBack()->isHidden());
    EXPECT_TRUE(canvas->objectMenu().viewObjectMoveFront()->isHidden());

    canvas->objectMenu().updateObjectMenuRows(objects[0].get());
    EXPECT_TRUE(canvas->objectMenu().viewObjectSendBack()->isHidden());
    EXPECT_FALSE(canvas->objectMenu().viewObjectMoveFront()->isHidden());

    // This is a copy of the subviews, not a reference, so it still holds the old order after the
    // move.
    auto order = canvas->imgView()->subviews();
    canvas->objects().setActiveObjectView(objects[2]);
    canvas->objectMenu().onObjectMoveFront();
    EXPECT_EQ(canvas->imgView()->subviews(), order) << "the topmost object stays where it is";
    // The row was hidden when the menu was updated for A. Seeing it again shows that the move
    // action refreshes the rows for the active object, even when no layer changes.
    EXPECT_FALSE(canvas->objectMenu().viewObjectSendBack()->isHidden());

    canvas->objects().setActiveObjectView(objects[0]);
    canvas->objectMenu().onObjectMoveFront();
    EXPECT_EQ(canvas->objects().topmostObjectView(), objects[0].get());

    canvas->objectMenu().objectPopoverForTesting()->dismiss();
    EXPECT_EQ(canvas->objectMenu().viewObjectEditMenu()->superview(), nullptr);
}

TEST_F(LMEditorViewSelectionTest, LockActionLocksTheActiveObject)
{
    auto canvas = canvasWithObjects();
    // The test has made no object active yet, so this first call checks that the action copes
    // without one.
    canvas->objectMenu().onObjectLock();
    canvas->objects().setActiveObjectView(objects[0]);
    canvas->objectMenu().onObjectLock();
    EXPECT_TRUE(objects[0]->isLocked());
}

TEST_F(LMEditorViewSelectionTest, SelectingOpensTheKindsEditorAndLockedObjectsTheUnlockPanel)
{
    auto canvas = canvasWithObjects();
    m_host->panels.clear();
    // Selection starts at the object view and reaches the canvas through the delegate set by the
    // fixture, which is how the object becomes the active one and its panel is requested.
    objects[0]->showEditingHandles(true);
    EXPECT_EQ(canvas->objects().activeObjectView(), objects[0]);
    ASSERT_FALSE(m_host->panels.empty());
    EXPECT_EQ(m_host->panels.back().kind, LMToolPanelRequest::Kind::ImageEdit);
    EXPECT_EQ(m_host->panels.back().editMode, LM_ImageEdit_Mode::_STICKER);

    objects[1]->setLocked(true);
    objects[1]->showEditingHandles(true);
    EXPECT_EQ(m_host->panels.back().kind, LMToolPanelRequest::Kind::ObjectUnlock);
    EXPECT_FALSE(objects[0]->isSelected()) << "selecting one deselects the others";
}

TEST_F(LMEditorViewSelectionTest, TapOnThePhotoFirstDeselectsThenHighlights)
{
    auto canvas = canvasWithObjects();
    objects[0]->showEditingHandles(true);
    // Selecting A asks for a panel itself, so the list is emptied afterwards. What it holds from
    // here on comes from the taps alone.
    m_host->panels.clear();
    canvas->tapDetectedForPhotoView();
    EXPECT_FALSE(objects[0]->isSelected());
    EXPECT_FALSE(canvas->isActiveStateMainEditing());
    EXPECT_TRUE(m_host->panels.empty());
    // With nothing selected any more, the second tap turns to the photo and opens exactly one
    // panel, in photo mode.
    canvas->tapDetectedForPhotoView();
    EXPECT_TRUE(canvas->isActiveStateMainEditing());
    ASSERT_EQ(m_host->panels.size(), 1u);
    EXPECT_EQ(m_host->panels[0].editMode, LM_ImageEdit_Mode::_PHOTO);
}

TEST_F(LMEditorViewSelectionTest, OverlappingLoadsShowOneHudUntilTheLastEnds)
{
    auto canvas = canvasWithObjects();
    // The delegate methods are called through the interface, the way an object view reaches its
    // canvas.
    LMObjectViewDelegate& delegate = *canvas;
    delegate.objectViewShouldShowLoadingIndicator(*objects[0]);
    delegate.objectViewShouldShowLoadingIndicator(*objects[1]);
    // Two loads are counted but the HUD is shown once. It has to survive the first hide (2 to 1)
    // and go with the second (1 to 0).
    EXPECT_EQ(LMProgressHUD::showCountForTesting(), 1);
    EXPECT_EQ(canvas->progressCounter(), 2);
    delegate.objectViewShouldHideLoadingIndicator(*objects[0]);
    EXPECT_TRUE(LMProgressHUD::isShowing());
    delegate.objectViewShouldHideLoadingIndicator(*objects[1]);
    EXPECT_FALSE(LMProgressHUD::isShowing());
    delegate.objectViewShouldHideLoadingIndicator(*objects[1]);
    EXPECT_EQ(canvas->progressCounter(), 0) << "never below zero";
}

TEST_F(LMEditorViewSelectionTest, GuidesFollowTheHintSwitchesAndSkipLockedObjects)
{
    auto canvas = canvasWithObjects();
    LMObjectViewDelegate& delegate = *canvas;
    auto& guides = AlignmentIndicatorManager::shared();
    // The manager is shared by the whole process, so guides left by earlier code are cleared
    // before anything is checked.
    guides.otherViews.clear();
    m_host->rotationHints = false;
    delegate.objectViewUpdateAlignmentLines(*objects[0], true);
    EXPECT_TRUE(guides.otherViews.empty()) << "no guides for a rotation with rotation hints off";

    objects[2]->setLocked(true);
    // False means the change is not a rotation. Guides are gathered now although the rotation
    // hints are still off, so that switch governs rotations only.
    delegate.objectViewUpdateAlignmentLines(*objects[0], false);
    EXPECT_EQ(guides.otherViews.size(), 2u) << "the locked object is left out";

    delegate.objectViewDidEndEditing(*objects[0]);
    EXPECT_TRUE(guides.otherViews.empty());
}

TEST_F(LMEditorViewSelectionTest, RotationSnapFollowsTheScreensSwitch)
{
    auto canvas = canvasWithObjects();
    LMObjectViewDelegate& delegate = *canvas;
    EXPECT_TRUE(delegate.objectViewShouldSnapRotation(*objects[0]));
    m_host->rotationHints = false;
    EXPECT_FALSE(delegate.objectViewShouldSnapRotation(*objects[0]));
    auto inputs = canvas->inputs();
    inputs.mEditMainVC.reset();
    canvas->setInputs(inputs);
    // The hints are switched back on so that only the missing screen can explain the refusal to
    // snap.
    m_host->rotationHints = true;
    EXPECT_FALSE(delegate.objectViewShouldSnapRotation(*objects[0])) << "no screen, no snap";
}

TEST_F(LMEditorViewSelectionTest, RemovedBackgroundImageComesBackWithItsAddress)
{
    auto canvas = canvasWithObjects();
    auto picture = canvas->inputs().image;
    PostedNames backgrounds({ "LM_addCanvasBackgroundImageNotification" });

    canvas->document().setCanvasBackgroundImageUrl("https://orvane.com/bg.png");
    // The record has to be taken while the picture and its address are still set. It removes
    // nothing itself, so the test clears both afterwards to play the part of the removal.
    canvas->backupBackgroundImage();
    ASSERT_EQ(canvas->mainBackupManager()->pathArray.size(), 1u);
    canvas->document().setCanvasBackgroundImageUrl("");
    canvas->setImage(nullptr, std::nullopt);
    // The number of panels is noted before the undo, to show that restoring the picture opens no
    // editor.
    auto panels = m_host->panels.size();
    canvas->mainBackupManager()->undo();
    EXPECT_EQ(canvas->inputs().image, picture);
    EXPECT_TRUE(canvas->designBackground().hasBackgroundImageOnDesignMode());
    EXPECT_EQ(backgrounds.count("LM_addCanvasBackgroundImageNotification"), 1u);
    EXPECT_EQ(canvas->document().canvasBackgroundImageUrl(), "https://orvane.com/bg.png");
    EXPECT_FALSE(canvas->isActiveStateMainEditing()) << "set where it was, not placed again and selected";
    EXPECT_EQ(m_host->panels.size(), panels);
    canvas->mainBackupManager()->redo();
    EXPECT_EQ(canvas->inputs().image, nullptr);
    EXPECT_FALSE(canvas->designBackground().hasBackgroundImageOnDesignMode());
    EXPECT_EQ(canvas->mainBackupManager()->pathArray.size(), 1u) << "the redo's removal records no undo of its own";

    auto record = LMBackgroundImageRecord { canvas->inputs().image, std::nullopt };
    canvas->mainBackupManager()->addBackup(LMBackupItem::create(LMBackupType::delete_background_image, record, record));
    canvas->mainBackupManager()->undo();
    EXPECT_EQ(canvas->document().canvasBackgroundImageUrl(), "") << "no address stored gives the empty address";

    auto withoutImage = makeCanvas();
    withoutImage->backupBackgroundImage();
    EXPECT_TRUE(withoutImage->mainBackupManager()->pathArray.empty()) << "nothing to record without an image";
}

// Every change to the objects marks the canvas edited, however it was made: an addition, a copy, each layer move,
// a record on any of the canvas's stacks and its undo and redo. A move that changes nothing and a record on the
// stack of an object elsewhere leave it unedited.
TEST_F(LMEditorViewSelectionTest, EachChangeOfTheObjectsMarksTheCanvasEdited)
{
    auto canvas = canvasWithObjects();
    auto& objectsOn = canvas->objects();
    auto elsewhere = LMImageObjectView::create({ 0, 0, 40, 40 });
    // The layer moves act on the active object, so a row selects its object first; the comma
    // operator guarantees that order. Selecting alone does not mark the canvas, as the row for an
    // object already on top shows.
    auto select = [&](size_t index) { objectsOn.setActiveObjectView(objects[index]); };
    struct Change {
        const char* name;
        std::function<void()> make;
        bool edits;
    };
    // The rows run in order on one canvas, and each starts from the layers the previous one left.
    // A move expected to mark an edit must really change something: A can be put on top only
    // because other objects are still above it. The undo and redo rows act on the record made just
    // before them, so those three must stay together.
    const Change changes[] = {
        { "graphic added",
            [&] {
                objectsOn.addGraphicImage(makeImage(30, 30, { 0.1, 0.8, 0.1, 1 }), false, false, std::nullopt);
            },
            true },
        { "copy", [&] { select(0), objectsOn.duplicateObject(); }, true },
        { "sent to the back", [&] { select(2), objectsOn.sendObjectToBack(); }, true },
        { "sent back one", [&] { select(1), objectsOn.sendObjectBackwardOne(); }, true },
        { "brought forward one", [&] { select(0), objectsOn.bringObjectForwardOne(); }, true },
        { "put on top", [&] { select(0), objectsOn.placeActiveObjectOnTop(); }, true },
        { "brought to the front by the menu", [&] { select(1), objectsOn.bringActiveObjectToFront(); }, true },
        { "already on top",
            [&] {
                // The topmost view is looked up when the row runs, so the row does not depend on
                // which object earlier moves left on top. The lookup gives a plain pointer, and
                // shared_from_this() turns it into a reference that shares ownership, as the
                // selection needs.
                objectsOn.setActiveObjectView(
                    std::dynamic_pointer_cast<LMObjectView>(objectsOn.topmostObjectView()->shared_from_this()));
                objectsOn.placeActiveObjectOnTop();
            },
            false },
        { "record on the canvas's stack", [&] { objectsOn.recordAdded(objects[1]); }, true },
        { "its undo", [&] { canvas->mainBackupManager()->undo(); }, true },
        { "its redo", [&] { canvas->mainBackupManager()->redo(); }, true },
        { "record on an object's stack", [&] { objects[0]->backupFlipHorizontal(); }, true },
        { "record on an object elsewhere", [&] { elsewhere->backupFlipHorizontal(); }, false },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        // The mark is cleared before each row; otherwise one edit would make the following rows
        // look edited too.
        canvas->document().setHasEdits(false);
        change.make();
        EXPECT_EQ(canvas->document().hasEdits(), change.edits);
    }
}

} // namespace

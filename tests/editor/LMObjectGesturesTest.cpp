/*
 * Plays touches on a canvas object and checks where it ends up, which undo records it leaves and
 * what its delegate hears. Most tests start from selectedObject, which selects an object, lets the
 * selection animation finish and clears the counters, so that later events come from the gesture
 * alone. Touch points are given in window coordinates, while centres and frames are read in the
 * container's. A finished gesture is expected to add one record, and the tests tell apart moves,
 * pinches, turns, handle drags and cancelled touches.
 */
#include <gtest/gtest.h>

#include "editor/LMBackupItem.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using editor_testing::CanvasScene;
using editor_testing::degrees;
using editor_testing::radians;
using editor_testing::rotationOf;
using ui::TouchPhase;
using ui::testing::pointsNear;
using ui::testing::rectsNear;

// An object selected with its handles shown and the selection pop over.
Ref<LMImageObjectView> selectedObject(CanvasScene& scene, gfx::Rect frame)
{
    auto object = scene.addImageObject(frame);
    object->layoutIfNeeded();
    object->showEditingHandles(true);
    // Lets the selection pop run out; until then the transform is not the object's own and would
    // disturb sizes and angles.
    scene.loop.advance(1);
    // Drops the "show" event that selecting has just caused, so tests can compare the whole event
    // list with what their gesture produced.
    scene.delegate->events.clear();
    scene.vibrations.count = 0;
    return object;
}

// The centre is given in the superview's coordinates, so the conversion starts there, not at the
// view itself. The view must be in a superview when this is called.
gfx::Point windowCentre(const ui::View& view)
{
    return view.superview()->convertPointToView(view.center(), nullptr);
}

// The cast throws if the record holds anything but a dictionary, so a record of the wrong shape
// fails the test at once.
LMAnyDictionary frameRecordValue(const std::any& value)
{
    return std::any_cast<LMAnyDictionary>(value);
}

// Follows one move from touch to history: the delegate hears a begin and an end, and the whole
// drag becomes one undo step however many touch events it took.
TEST(LMObjectGesturesTest, MoveRecordsOneFrameStepThatUndoAndRedoApply)
{
    CanvasScene scene;
    auto object = selectedObject(scene, { 100, 100, 200, 200 });
    auto start = windowCentre(*object);
    scene.driver.drag(start, start + gfx::Point(100, -40));

    // The centre starts at (200, 200); the drag of (100, -40) is applied in full, with nothing
    // lost to the recogniser's slop.
    EXPECT_TRUE(pointsNear(object->center(), { 300, 160 }));
    EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "begin", "end" }));
    EXPECT_GT(scene.delegate->alignmentUpdates, 0);
    ASSERT_EQ(object->backupManager()->pathArray.size(), 1u);
    auto& record = *object->backupManager()->pathArray[0];
    EXPECT_EQ(record.type, LMBackupType::frame);
    EXPECT_EQ(anyValue<gfx::Point>(frameRecordValue(record.previous), "center"), gfx::Point(200, 200));
    // The frame remembered at the start of the gesture must be dropped at the end, or it could
    // pass for the start of the next one.
    EXPECT_FALSE(object->beginFrame());
    EXPECT_FALSE(object->border()->isHidden()) << "handles come back at the end";

    object->backupManager()->undo();
    EXPECT_TRUE(pointsNear(object->center(), { 200, 200 }));
    object->backupManager()->redo();
    EXPECT_TRUE(pointsNear(object->center(), { 300, 160 }));
}

TEST(LMObjectGesturesTest, TheLocationMoveFollowsTheFingerAndRecordsOneStep)
{
    CanvasScene scene;
    auto object = selectedObject(scene, { 100, 100, 200, 200 });
    // Turns the usual move gesture off, so that the handler under test is the only one moving the
    // object.
    object->moveGesture()->setEnabled(false);
    // A plain pointer, because the object keeps the recogniser and the recogniser keeps this
    // callback; a counted reference would make a cycle that is never freed.
    auto* raw = object.get();
    auto pan
        = ui::PanGestureRecognizer::create([raw](ui::GestureRecognizer& r) { raw->handleMoveGestureOldForTesting(r); });
    object->addGestureRecognizer(pan);
    // Grabbed off its centre: the object keeps the offset to the finger.
    auto start = windowCentre(*object) + gfx::Point(40, 30);
    scene.driver.drag(start, start + gfx::Point(-70, 50));
    // It follows the finger from where the pan began, after the recogniser's slop.
    auto moved = object->center();
    // The full drag would end at (130, 250), and the slop leaves it a little short of that. Had
    // the centre jumped to the finger, it would be at (170, 280), outside these limits in both
    // directions.
    EXPECT_LT(moved.x, 200 - 40);
    EXPECT_GE(moved.x, 130 - 1e-6);
    EXPECT_GT(moved.y, 200 + 30);
    EXPECT_LE(moved.y, 250 + 1e-6);
    EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "begin", "end" }));
    ASSERT_EQ(object->backupManager()->pathArray.size(), 1u);
    object->backupManager()->undo();
    EXPECT_TRUE(pointsNear(object->center(), { 200, 200 }));

    // The undo has put the object back, so the same drag can be repeated; this time the lock must
    // keep it in place.
    object->setLocked(true);
    scene.driver.drag(start, start + gfx::Point(-70, 50));
    EXPECT_TRUE(pointsNear(object->center(), { 200, 200 })) << "a locked object stays";
}

// The finger goes 40 points to the right and back to where it began. The step is still recorded,
// with equal centres before and after: the record depends on the gesture having run, not on a net
// change.
TEST(LMObjectGesturesTest, MoveBackToTheStartStillRecordsOneStep)
{
    CanvasScene scene;
    auto object = selectedObject(scene, { 100, 100, 200, 200 });
    auto start = windowCentre(*object);
    scene.driver.down(1, start);
    // Sends the touches one by one, since a single straight drag could not return to its start.
    for (int i = 1; i <= 5; ++i)
        scene.driver.move(1, start + gfx::Point(8.0 * i, 0));
    for (int i = 4; i >= 0; --i)
        scene.driver.move(1, start + gfx::Point(8.0 * i, 0));
    scene.driver.up(1, start);
    ASSERT_EQ(object->backupManager()->pathArray.size(), 1u);
    auto& record = *object->backupManager()->pathArray[0];
    EXPECT_EQ(anyValue<gfx::Point>(frameRecordValue(record.previous), "center"),
        anyValue<gfx::Point>(frameRecordValue(record.after), "center"));
}

TEST(LMObjectGesturesTest, RestrictedMoveStopsAtTheParentEdgePerAxis)
{
    CanvasScene scene;
    // The centre starts at (70, 150), with half a side of 50. Three steps of 6 lead to x = 52 and
    // a left edge at 2; the fourth would put the edge at -4 and is refused.
    auto object = selectedObject(scene, { 20, 100, 100, 100 });
    object->setEnableMoveRestriction(true);
    auto start = windowCentre(*object);
    // Steps of 6 points: x = 52 is the last centre that keeps the object inside; y follows on.
    scene.driver.drag(start, start + gfx::Point(-60, 30));
    // Only the axis that would leave the parent stops. The y axis takes its full 30 points, from
    // 150 to 180.
    EXPECT_TRUE(pointsNear(object->center(), { 52, 180 }));
}

// Two separate reasons for staying put: one object was never selected, the other is selected but
// locked. Neither may leave an undo record.
TEST(LMObjectGesturesTest, UnselectedOrLockedObjectsDoNotMove)
{
    for (bool locked : { false, true }) {
        SCOPED_TRACE(locked ? "locked" : "unselected");
        CanvasScene scene;
        auto object = scene.addImageObject({ 100, 100, 200, 200 });
        if (locked) {
            // Locked before its handles are shown, so the row tests the lock itself and not a
            // missing selection.
            object->setLocked(true);
            object->showEditingHandles(true);
            scene.loop.advance(1);
        }
        auto start = windowCentre(*object);
        scene.driver.drag(start, start + gfx::Point(80, 0));
        EXPECT_TRUE(pointsNear(object->center(), { 200, 200 }));
        EXPECT_TRUE(object->backupManager()->pathArray.empty());
    }
}

// The vibration belongs to selecting only, so the count stays at 1 after the second tap.
TEST(LMObjectGesturesTest, TapSelectsWithATickAndTapsAgainToDeselect)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 100, 100, 200, 200 });
    auto centre = windowCentre(*object);
    scene.driver.tap(centre);
    scene.loop.advance(1);
    EXPECT_TRUE(object->isSelected());
    EXPECT_EQ(scene.vibrations.count, 1);
    scene.driver.tap(centre);
    scene.loop.advance(1);
    EXPECT_FALSE(object->isSelected());
    EXPECT_EQ(scene.vibrations.count, 1);
    EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "show", "hide" }));

    // The object is deselected at this point, so the next tap has to select it afresh in spite of
    // the lock.
    object->setLocked(true);
    scene.driver.tap(centre);
    scene.loop.advance(1);
    EXPECT_TRUE(object->isSelected()) << "a tap still selects a locked object";
}

// A pinch is recorded as one step like a move, even if some of its touch steps were refused for
// being too small.
TEST(LMObjectGesturesTest, PinchScalesTheBoundsAndSkipsStepsBelowTheLeastSide)
{
    struct Case {
        const char* name;
        double endDistance;
        gfx::Size expected;
    };
    // Fingers start 100 points apart; the bounds follow the distance's ratio until a side would drop
    // below 31 points, where the previous step's bounds stay.
    const Case cases[] = {
        { "grow by half", 150, { 300, 300 } },
        { "shrink past the least side", 10, { 38, 38 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto object = selectedObject(scene, { 100, 100, 200, 200 });
        scene.driver.twoFingers(windowCentre(*object), 100, c.endDistance, 0, 0);
        EXPECT_TRUE(rectsNear(object->bounds(), { { 0, 0 }, c.expected }, 1e-6));
        EXPECT_TRUE(object->transform().isIdentity()) << "a pinch changes the bounds, not the transform";
        EXPECT_EQ(object->backupManager()->pathArray.size(), 1u);
    }
}

// Plays two fingers 100 points apart about `centre`, at the given angles (degrees) one after the other,
// noting the object's angle after each.
std::vector<double> turnFingers(CanvasScene& scene, LMObjectView& object, gfx::Point centre, std::vector<double> angles)
{
    // The sign picks one of two opposite points, each 50 from the centre, which keeps the fingers
    // 100 apart and their midpoint still. Only the angle changes, so no pinch or move is mixed in.
    auto place = [&](double angleDegrees, double sign) {
        double a = radians(angleDegrees);
        return centre + gfx::Point(std::cos(a), std::sin(a)) * (sign * 50);
    };
    scene.driver.send({ { 1, TouchPhase::Began, place(0, -1) }, { 2, TouchPhase::Began, place(0, 1) } });
    std::vector<double> shown;
    double last = 0;
    for (double angle : angles) {
        // Lets one frame of time pass between touch events.
        scene.loop.advance(1.0 / 60);
        // Both fingers move in the same event; moving them one after the other would show the
        // recogniser an angle halfway between.
        scene.driver.send({ { 1, TouchPhase::Moved, place(angle, -1) }, { 2, TouchPhase::Moved, place(angle, 1) } });
        // Rounded to thousandths of a degree, so the lists can be compared for exact equality in
        // spite of floating point noise.
        shown.push_back(std::round(degrees(rotationOf(object)) * 1000) / 1000);
        last = angle;
    }
    scene.loop.advance(1.0 / 60);
    // Lifts the fingers where they last were, so that ending the gesture adds no turn of its own.
    scene.driver.send({ { 1, TouchPhase::Ended, place(last, -1) }, { 2, TouchPhase::Ended, place(last, 1) } });
    return shown;
}

// Reads the object's angle after each finger position, which shows when the hold begins and when
// it lets go, not just the final angle.
TEST(LMObjectGesturesTest, RotationHoldsAtFortyFiveDegreeStepsWhenAsked)
{
    struct Case {
        const char* name;
        bool snap;
        std::vector<double> fingerAngles;
        std::vector<double> shownAngles;
        // One for entering the hold; staying in it or leaving it adds none.
        int vibrations;
    };
    const Case cases[] = {
        // 3 degrees begins the gesture; 12 turns the object to 42; one more enters the hold at 45, which
        // lasts while the turn since 42 stays under 2.5 degrees.
        { "snapping", true, { 3, 12, 13, 14, 14.4, 15 }, { 30, 42, 45, 45, 45, 48 }, 1 },
        { "no snapping", false, { 3, 12, 13, 14 }, { 30, 42, 43, 44 }, 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto object = selectedObject(scene, { 100, 100, 200, 200 });
        // Set only after the selection pop is over, because the pop ends by putting back the
        // transform it started from.
        object->setTransform(gfx::AffineTransform::makeRotation(radians(30)));
        scene.delegate->snapRotation = c.snap;
        auto shown = turnFingers(scene, *object, windowCentre(*object), c.fingerAngles);
        EXPECT_EQ(shown, c.shownAngles);
        EXPECT_EQ(scene.vibrations.count, c.vibrations);
        EXPECT_EQ(object->backupManager()->pathArray.size(), 1u);
    }
}

TEST(LMObjectGesturesTest, HandleDragsResizeAboutTheOppositeSide)
{
    // Each row drags one handle and names the edges that must not move. Resizing changes the
    // bounds, and the opposite side has to stay where it was.
    struct Case {
        const char* name;
        gfx::Rect frame;
        // A pointer to the handle's getter, since the object whose handle is wanted is not made
        // until the loop runs.
        const Ref<ui::ImageView>& (LMObjectView::*handle)() const;
        gfx::Point drag;
        gfx::Size expected;
        // Which edge must stay put, in the container's coordinates.
        double fixedMinX, fixedMaxX, fixedMinY;
    };
    // Corners scale both sides by one factor. In the first row the drag asks for 250 / 200 = 1.25
    // and 110 / 100 = 1.1; the smaller wins and gives 220 by 110. In the third, 0.2 would give 20
    // by 10, so the width is held at 35 and the height follows the 2 to 1 shape at 17.5. In the
    // last, 1.2 beats 1.4.
    const Case cases[] = {
        { "right-bottom corner keeps the smaller factor", { 100, 100, 200, 100 }, &LMObjectView::igvResizeRightBottom,
            { 50, 10 }, { 220, 110 }, 100, NAN, 100 },
        { "left stretch handle widens to the left", { 100, 100, 100, 100 }, &LMObjectView::igvStretchLeft, { -30, 0 },
            { 130, 100 }, NAN, 200, NAN },
        { "corner below the least size keeps the aspect", { 100, 100, 100, 50 }, &LMObjectView::igvResizeRightBottom,
            { -80, -30 }, { 35, 17.5 }, 100, NAN, 100 },
        { "top-left corner grows up and left", { 100, 100, 100, 100 }, &LMObjectView::igvResizeLeftTop, { -20, -40 },
            { 120, 120 }, NAN, 200, NAN },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto object = selectedObject(scene, c.frame);
        auto& handle = *((*object).*(c.handle))();
        ASSERT_FALSE(handle.isHidden());
        // Handles are placed in their superview's coordinates, while the touch driver works in the
        // window's.
        auto from = handle.superview()->convertPointToView(handle.center(), nullptr);
        scene.driver.drag(from, from + c.drag);
        EXPECT_TRUE(rectsNear(object->bounds(), { { 0, 0 }, c.expected }, 1e-6));
        auto frame = object->frame();
        // The check must be skipped for NAN, because a comparison with it fails for whatever edge
        // is found.
        if (!std::isnan(c.fixedMinX)) {
            EXPECT_NEAR(frame.minX(), c.fixedMinX, 1e-6);
        }
        if (!std::isnan(c.fixedMaxX)) {
            EXPECT_NEAR(frame.maxX(), c.fixedMaxX, 1e-6);
        }
        if (!std::isnan(c.fixedMinY)) {
            EXPECT_NEAR(frame.minY(), c.fixedMinY, 1e-6);
        }
        // The anchor point has to be back in the middle once the drag is over; otherwise later
        // turns and centre positions would refer to another point.
        EXPECT_EQ(object->layer().anchorPoint(), gfx::Point(0.5, 0.5));
        EXPECT_FALSE(object->isCornerResizeMode());
        EXPECT_EQ(object->backupManager()->pathArray.size(), 1u);
        EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "begin", "end" }));
    }
}

// Cancelling keeps the size reached so far and still closes the gesture fully: resize mode ends,
// the anchor returns to the middle, the handles come back and a record is added.
TEST(LMObjectGesturesTest, CancelledHandleDragEndsLikeAFinishedOne)
{
    CanvasScene scene;
    auto object = selectedObject(scene, { 100, 100, 200, 100 });
    auto& handle = *object->igvResizeRightBottom();
    auto from = handle.superview()->convertPointToView(handle.center(), nullptr);
    scene.driver.down(1, from);
    for (int i = 1; i <= 4; ++i)
        scene.driver.move(1, from + gfx::Point(5 * i, 5 * i));
    // Makes sure the drag has really begun; a cancel before that would prove nothing.
    ASSERT_TRUE(object->isCornerResizeMode());
    ASSERT_TRUE(object->border()->isHidden());
    auto frameBeforeCancel = object->frame();
    scene.driver.cancel(1);

    EXPECT_FALSE(object->isCornerResizeMode());
    EXPECT_EQ(object->layer().anchorPoint(), gfx::Point(0.5, 0.5));
    // Putting the anchor point back must not shift the object, so the frame is compared with the
    // one just before the cancel.
    EXPECT_TRUE(rectsNear(object->frame(), frameBeforeCancel));
    EXPECT_FALSE(object->border()->isHidden());
    EXPECT_FALSE(object->igvResizeRightBottom()->isHidden());
    EXPECT_EQ(object->backupManager()->pathArray.size(), 1u) << "the size it reached can be undone";

    // Other gestures are not blocked afterwards.
    auto start = windowCentre(*object);
    scene.driver.drag(start, start + gfx::Point(0, 50));
    // The second record shows that the cancelled drag left no state behind that keeps a move from
    // starting.
    EXPECT_EQ(object->backupManager()->pathArray.size(), 2u);
}

// Destroys the object while a finger is still moving it. The touch events that follow and the time
// that passes must not reach the freed object; getting to the end of the test is the check.
TEST(LMObjectGesturesTest, ObjectReleasedMidGestureLeavesTheTouchHarmless)
{
    CanvasScene scene;
    auto object = selectedObject(scene, { 100, 100, 200, 200 });
    auto start = windowCentre(*object);
    // The last argument leaves the finger down, so the gesture is still going when the object is
    // removed.
    scene.driver.drag(start, start + gfx::Point(40, 0), 5, false);
    WeakRef<ui::View> weak = object;
    object->removeFromSuperview();
    object.reset();
    // The superview and the local variable have let go, so anything still holding the object, such
    // as a running gesture, would show here.
    EXPECT_TRUE(weak.expired());
    scene.driver.move(1, start + gfx::Point(60, 0));
    scene.driver.up(1, start + gfx::Point(60, 0));
    scene.loop.advance(1);
}

// Unlike a cancelled handle drag, a cancelled move leaves nothing in the history, and the delegate
// hears the begin without an end.
TEST(LMObjectGesturesTest, CancelledMoveAddsNoRecord)
{
    CanvasScene scene;
    auto object = selectedObject(scene, { 100, 100, 200, 200 });
    auto start = windowCentre(*object);
    scene.driver.drag(start, start + gfx::Point(60, 0), 10, false);
    scene.driver.cancel(1);
    EXPECT_TRUE(object->backupManager()->pathArray.empty());
    EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "begin" }));
}

// Turns the object by moving a finger on a circle around its centre. The same hold at 45 degrees
// applies as for two fingers, but here the object returns to the finger's own angle once it is
// through.
TEST(LMObjectGesturesTest, RotateHandleTurnsAboutTheCentreAndSnaps)
{
    struct Case {
        const char* name;
        bool snap;
        double fingerDegrees;
        double expectedDegrees;
        int vibrations;
    };
    // The turn is played in ten equal steps. For 48 degrees these are 4.8 each, so 43.2 falls into
    // the hold and 48 is past it: one vibration, and the object ends at 48. For 43.5 the last step
    // is the one that is held, and 45 shows.
    const Case cases[] = {
        { "free turn", false, 30, 30, 0 },
        { "held near a step", true, 43.5, 45, 1 },
        { "through the hold and out again", true, 48, 48, 1 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        scene.delegate->snapRotation = c.snap;
        auto object = selectedObject(scene, { 100, 200, 200, 100 });
        auto& handle = *object->igvRotate();
        // The rotate handle lies in the host view, not in the object, so its position is converted
        // from the host below.
        ASSERT_EQ(handle.superview(), scene.host.get());
        auto centre = windowCentre(*object);
        auto from = scene.host->convertPointToView(handle.center(), nullptr);
        // The handle sits level with the centre on its right, so the horizontal distance alone is
        // the radius. The next check confirms that both have the same height.
        double radius = from.x - centre.x;
        ASSERT_NEAR(from.y, centre.y, 1e-6);
        scene.driver.down(1, from);
        // Outward first, so the drag begins with the finger still at angle 0.
        radius += 15;
        scene.driver.move(1, centre + gfx::Point(radius, 0));
        for (int i = 1; i <= 10; ++i) {
            double a = radians(c.fingerDegrees * i / 10);
            scene.driver.move(1, centre + gfx::Point(std::cos(a), std::sin(a)) * radius);
        }
        // Read while the finger is still down, so this is the angle shown during the drag.
        EXPECT_NEAR(degrees(rotationOf(*object)), c.expectedDegrees, 1e-6);
        double a = radians(c.fingerDegrees);
        scene.driver.up(1, centre + gfx::Point(std::cos(a), std::sin(a)) * radius);
        EXPECT_EQ(scene.vibrations.count, c.vibrations);
        EXPECT_EQ(object->backupManager()->pathArray.size(), 1u);
    }
}

// The order matters to the delegate: the handles are hidden first and the deletion is told after
// that. The handle itself must leave the host too, as it is not a child of the object.
TEST(LMObjectGesturesTest, DeleteHandleRemovesTheObjectAndTellsTheDelegate)
{
    CanvasScene scene;
    auto object = selectedObject(scene, { 100, 200, 200, 100 });
    auto point = scene.host->convertPointToView(object->igvDelete()->center(), nullptr);
    scene.driver.tap(point);
    scene.loop.advance(1);
    EXPECT_EQ(object->superview(), nullptr);
    EXPECT_FALSE(object->isSelected());
    EXPECT_EQ(object->igvDelete()->superview(), nullptr);
    EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "hide", "delete" }));
}

// The delegate is asked once and its answer decides what happens: the object stays selected either
// way, but the border is hidden only if a menu appears.
TEST(LMObjectGesturesTest, LongPressAsksForTheMenuAndHidesTheHandlesWhileItShows)
{
    for (bool menuShown : { false, true }) {
        SCOPED_TRACE(menuShown ? "menu shown" : "no menu");
        CanvasScene scene;
        scene.delegate->showMenu = menuShown;
        auto object = selectedObject(scene, { 100, 100, 200, 200 });
        auto centre = windowCentre(*object);
        scene.driver.down(1, centre);
        // Holding the finger still for a second is long enough to count as a long press.
        scene.loop.advance(1);
        scene.driver.up(1, centre);
        EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "menu?" }));
        EXPECT_TRUE(object->isSelected());
        EXPECT_TRUE(object->isShowingEditingHandles());
        // The border can be hidden while isShowingEditingHandles stays true, so the flag alone
        // does not tell what is visible.
        EXPECT_EQ(object->border()->isHidden(), menuShown);
    }
}

// Asks the object directly which pairs may run together. A turn goes with a pinch or with another
// pan, but not with the object's own move gesture; a pinch and a pan exclude each other whichever
// of them asks.
TEST(LMObjectGesturesTest, GestureArbitrationKeepsTheMovePanAlone)
{
    CanvasScene scene;
    auto object = selectedObject(scene, { 100, 100, 200, 200 });
    auto pan = ui::PanGestureRecognizer::create();
    auto pinch = ui::PinchGestureRecognizer::create();
    auto rotation = ui::RotationGestureRecognizer::create();
    // Uses the object's own recogniser: the answer differs from that for the unrelated pan below,
    // so identity matters and not just the kind.
    EXPECT_FALSE(object->gestureRecognizerShouldRecognizeSimultaneously(*object->moveGesture(), *rotation));
    EXPECT_FALSE(object->gestureRecognizerShouldRecognizeSimultaneously(*pinch, *pan));
    EXPECT_TRUE(object->gestureRecognizerShouldRecognizeSimultaneously(*pinch, *rotation));
    EXPECT_TRUE(object->gestureRecognizerShouldRecognizeSimultaneously(*pan, *rotation));
    EXPECT_FALSE(object->gestureRecognizerShouldRecognizeSimultaneously(*pan, *pinch));
}

} // namespace

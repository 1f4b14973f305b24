/*
 * Checks what an object on the canvas does without touches: its least size, its handles and
 * border, locking, saving its geometry, flipping, turning and applying undo records. An object
 * makes its handles late. The inner ones are its own subviews over the content, while the rotate,
 * move and delete handles lie in the host view and so must be added and removed along with the
 * object. Showing the handles also starts a short pop animation, which is why tests that look at
 * positions or transforms first advance the scene's loop.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/LMBackupItem.h"
#include "editor/LMGIFObjectView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"
#include "shell/NotificationNames.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using editor_testing::CanvasScene;
using editor_testing::radians;
using ui::testing::pointsNear;
using ui::testing::rectsNear;

// The 10 by 10 frame is below the least side, so both sides are raised to 35.
TEST(LMObjectViewTest, MadeFromAFrameWithLeastSidesAndHiddenHandles)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 20, 30, 10, 10 });
    EXPECT_TRUE(rectsNear(object->bounds(), { 0, 0, 35, 35 }));
    EXPECT_EQ(object->globalInset, 15);
    EXPECT_EQ(object->handleSize, 30);
    EXPECT_EQ(object->objectViewType(), LMObjectViewType::image);
    EXPECT_TRUE(object->hasContentInset());
    EXPECT_TRUE(object->isSticker());
    EXPECT_FALSE(object->isSelected());
    // Nothing has been shown yet, but each getter has to give a handle, and a hidden one.
    for (auto* handle : { &object->igvResizeLeftTop(), &object->igvResizeRightBottom(), &object->igvStretchLeft(),
             &object->igvStretchTop(), &object->igvLock(), &object->igvRotate(), &object->igvMove(),
             &object->igvDelete() }) {
        ASSERT_TRUE(*handle);
        EXPECT_TRUE((*handle)->isHidden());
    }
    // The cast turns the object into the delegate base before comparing, since the address of a
    // base part can differ from that of the whole object. The manager holds its delegate weakly,
    // so object and manager do not keep each other alive.
    EXPECT_EQ(object->backupManager()->delegate.lock().get(), static_cast<LMBackupManagerDelegate*>(object.get()));
}

// Counts the given layer and those below it at any depth, so a layer without sublayers counts as
// 1.
size_t layersIn(const ui::Layer& layer)
{
    size_t count = 1;
    for (const auto& sublayer : layer.sublayers())
        count += layersIn(*sublayer);
    return count;
}

// A canvas of thousands of objects selects one at a time: its handles and border wait for the first showing.
TEST(LMObjectViewTest, HandlesAreMadeWhenFirstShown)
{
    // Each row places one kind of object and gives the layers it may cost while unselected.
    struct Case {
        const char* name;
        std::function<Ref<LMObjectView>(CanvasScene&)> place;
        // Includes the object's own layer. A larger number means that something meant for the
        // first showing is made too early.
        size_t layersUnselected;
        // The delete handle is taken away before the handles exist, so the removal has to be
        // remembered until they are made.
        bool removesDeleteHandle;
    };
    const Case cases[] = {
        { "an image",
            [](CanvasScene& scene) {
                return scene.addImageObject({ 100, 100, 200, 200 });
            },
            4, false },
        { "a GIF",
            [](CanvasScene& scene) {
                // Declared as the base type so that the lambda returns what `place` promises.
                Ref<LMObjectView> object = LMGIFObjectView::create({ 100, 100, 200, 200 });
                scene.container->addSubview(object);
                return object;
            },
            3, false },
        { "an image that must stay on the canvas",
            [](CanvasScene& scene) {
                return scene.addImageObject({ 100, 100, 200, 200 });
            },
            4, true },
    };
    const auto cyan = gfx::Color::fromRGBA8(0, 200, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto object = c.place(scene);
        object->layoutIfNeeded();
        // Checked before a handle getter is called, because calling one could itself make the
        // handles.
        EXPECT_FALSE(object->hasMadeHandles());
        EXPECT_EQ(object->subviews().size(), 1u) << "the content alone";
        EXPECT_EQ(layersIn(object->layer()), c.layersUnselected);
        // There is no border yet to take this colour; it has to be kept and used when the border
        // is made.
        object->setBorderColor(cyan);
        if (c.removesDeleteHandle)
            object->removeDeleteHandle();

        object->showEditingHandles(true);
        EXPECT_TRUE(object->hasMadeHandles());
        // The three outer handles are not counted here, since they are added to the host.
        EXPECT_EQ(object->subviews().size(), 1u + 9u) << "eight inner handles and the lock";
        EXPECT_EQ(object->subviews().front(), object->contentView()) << "the handles lie over the content";
        EXPECT_FALSE(object->igvResizeRightBottom()->isHidden());
        EXPECT_FALSE(object->igvStretchTop()->isHidden());
        EXPECT_TRUE(object->igvLock()->isHidden());
        EXPECT_EQ(object->igvRotate()->superview(), scene.host.get());
        EXPECT_EQ(object->igvMove()->superview(), scene.host.get());
        EXPECT_EQ(object->igvDelete() == nullptr, c.removesDeleteHandle);
        ASSERT_TRUE(object->border());
        EXPECT_EQ(object->border()->superlayer(), &object->layer());
        EXPECT_FALSE(object->border()->isHidden());
        EXPECT_EQ(object->border()->strokeColor(), cyan) << "a colour set before the border was made holds";
        ASSERT_TRUE(object->border()->path());
        EXPECT_FALSE(object->border()->path()->isEmpty());

        // Hiding does not undo the making: the inner handles stay as hidden subviews, while the
        // outer ones leave the host and the border leaves the layer.
        object->hideEditingHandles(true);
        EXPECT_TRUE(object->igvResizeRightBottom()->isHidden());
        EXPECT_EQ(object->igvRotate()->superview(), nullptr);
        EXPECT_EQ(object->border()->superlayer(), nullptr);
    }
}

// Small content has no room for many handles, so they appear step by step with its size. The
// bottom right corner shows at each size, which leaves a way to make the object larger.
TEST(LMObjectViewTest, HandlesShownFollowTheContentSize)
{
    struct Case {
        const char* name;
        // The size without the inset; the loop adds 15 points on each side to get the frame.
        gfx::Size content;
        // `left` stands for both side handles and `top` for both the top and the bottom one.
        bool corners, left, top;
    };
    // Width and height are judged separately: 61 by 40 gets the side handles but not the upper
    // ones, and 40 by 61 the reverse.
    const Case cases[] = {
        { "narrow content shows one corner", { 25, 100 }, false, false, false },
        { "medium content shows the corners", { 40, 50 }, true, false, false },
        { "wide content adds the side stretch handles", { 61, 40 }, true, true, false },
        { "tall content adds the top and bottom ones", { 40, 61 }, true, false, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto object = scene.addImageObject({ 100, 100, c.content.width + 30, c.content.height + 30 });
        object->layoutIfNeeded();
        object->showEditingHandles(true);
        EXPECT_FALSE(object->igvResizeRightBottom()->isHidden());
        EXPECT_EQ(!object->igvResizeLeftTop()->isHidden(), c.corners);
        EXPECT_EQ(!object->igvResizeLeftBottom()->isHidden(), c.corners);
        EXPECT_EQ(!object->igvResizeRightTop()->isHidden(), c.corners);
        EXPECT_EQ(!object->igvStretchLeft()->isHidden(), c.left);
        EXPECT_EQ(!object->igvStretchRight()->isHidden(), c.left);
        EXPECT_EQ(!object->igvStretchTop()->isHidden(), c.top);
        EXPECT_EQ(!object->igvStretchBottom()->isHidden(), c.top);
        EXPECT_TRUE(object->igvLock()->isHidden());
        EXPECT_FALSE(object->border()->isHidden());
    }
}

// The outer handles belong to the host, so both their positions and their coming and going have to
// be kept in step with the object.
TEST(LMObjectViewTest, OuterHandlesSitAroundAnUprightObjectInTheHost)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 100, 200, 200, 100 });
    object->showEditingHandles(true);
    // The pop animation scales the object for a moment; let it finish.
    scene.loop.advance(1);
    object->updateOuterHandlePositions();
    ASSERT_EQ(object->igvDelete()->superview(), scene.host.get());
    // The canvas sits 50 points down in the host.
    EXPECT_TRUE(pointsNear(object->igvDelete()->center(), { 200, 250 - 20 }));
    // The object's lower edge is at 200 + 100 = 300 in the canvas and so at 350 in the host; the
    // handle sits 20 points beyond it.
    EXPECT_TRUE(pointsNear(object->igvMove()->center(), { 200, 350 + 20 }));
    // 20 points right of the edge at 300, and level with the middle: 250 in the canvas, 300 in the
    // host.
    EXPECT_TRUE(pointsNear(object->igvRotate()->center(), { 300 + 20, 300 }));

    object->hideEditingHandles(true);
    EXPECT_EQ(object->igvDelete()->superview(), nullptr) << "hiding takes the outer handles out of the host";

    object->showEditingHandles(true);
    ASSERT_EQ(object->igvRotate()->superview(), scene.host.get());
    // The handles are still showing when the object leaves. As the host keeps them, they would
    // stay behind on screen if the object did not take them out.
    object->removeFromSuperview();
    EXPECT_EQ(object->igvRotate()->superview(), nullptr) << "an object taken off the canvas takes its handles along";
    scene.container->addSubview(object);
    EXPECT_EQ(object->igvRotate()->superview(), scene.host.get()) << "and brings them back with it";
}

// A locked object can be selected, but it offers nothing to drag: the badge takes the place of
// border and handles.
TEST(LMObjectViewTest, LockedObjectShowsOnlyItsLockBadge)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 100, 100, 200, 200 });
    object->setLocked(true);
    object->showEditingHandles(true);
    EXPECT_FALSE(object->igvLock()->isHidden());
    EXPECT_TRUE(object->border()->isHidden());
    // Outer handles are put away by leaving the host and inner ones by being hidden, so either
    // counts as not shown.
    for (auto* handle : { &object->igvResizeLeftTop(), &object->igvResizeRightBottom(), &object->igvStretchLeft(),
             &object->igvRotate(), &object->igvMove(), &object->igvDelete() })
        EXPECT_TRUE(!(*handle)->superview() || (*handle)->isHidden());
}

// Inner handles inherit the canvas zoom. With a parent scale of 2 they take 1 / 2 = 0.5, which
// keeps their size on screen; the lock badge is left to grow with the object.
TEST(LMObjectViewTest, InnerHandlesCancelTheParentScale)
{
    CanvasScene scene;
    scene.container->setTransform(gfx::AffineTransform::makeScale(2, 2));
    auto object = scene.addImageObject({ 10, 10, 200, 200 });
    // Works without showing the handles first; the scale is set by the refresh itself.
    object->refreshEditingHandles();
    for (auto* handle : { &object->igvResizeLeftTop(), &object->igvResizeRightBottom(), &object->igvStretchLeft(),
             &object->igvStretchBottom() })
        EXPECT_EQ((*handle)->transform(), gfx::AffineTransform::makeScale(0.5, 0.5));
    EXPECT_TRUE(object->igvLock()->transform().isIdentity());
}

// A saved frame is applied as a whole or not at all. If an entry is missing or has the wrong type,
// bounds and transform stay as they were.
TEST(LMObjectViewTest, FrameDictionaryRestoresGeometryAndIgnoresMalformedOnes)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 50, 60, 120, 80 });
    object->setTransform(gfx::AffineTransform::makeScale(1.5, 1.5).rotated(radians(30)));
    auto saved = object->frameInfo();
    ASSERT_TRUE(saved);

    // Changes transform, bounds and centre, so each of them has to come from the saved dictionary.
    object->setTransform(gfx::AffineTransform::identity());
    object->setBounds({ 0, 0, 300, 300 });
    object->setCenter({ 10, 10 });
    object->setFrameInfo(*saved);
    EXPECT_TRUE(rectsNear(object->bounds(), { 0, 0, 120, 80 }));
    // The centre of the frame at (50, 60) with size 120 by 80: 50 + 60 = 110 and 60 + 40 = 100.
    EXPECT_TRUE(pointsNear(object->center(), { 110, 100 }));
    auto t = object->transform();
    EXPECT_NEAR(std::atan2(t.b, t.a), radians(30), 1e-9);
    // The length of (a, c) is the scale whatever the rotation, because the rotation's sine and
    // cosine square and add up to 1.
    EXPECT_NEAR(std::sqrt(t.a * t.a + t.c * t.c), 1.5, 1e-9);

    struct Case {
        const char* name;
        std::any value;
    };
    // Both copies begin as the valid dictionary and have one entry spoiled, so that entry alone is
    // the reason for refusal. The "size" entry is expected to hold a rectangle, despite its name.
    auto sizeNotRect = *saved;
    sizeNotRect["size"] = gfx::Size(10, 10);
    auto missingRotation = *saved;
    missingRotation.erase("rotation");
    const Case malformed[] = {
        { "size holds a size", sizeNotRect },
        { "no rotation", missingRotation },
        { "not a dictionary", std::string("frame") },
        { "none", std::any() },
    };
    for (auto& c : malformed) {
        SCOPED_TRACE(c.name);
        auto before = object->frameInfo();
        object->setFrameInfo(c.value);
        EXPECT_TRUE(rectsNear(object->bounds(), { 0, 0, 120, 80 }));
        EXPECT_EQ(object->transform(), t);
    }
}

// Hiding in the middle of the pop must give back the transform from before it, not the enlarged
// one that happens to be current.
TEST(LMObjectViewTest, SelectionPopPlaysOnceAndHidingRestoresTheTransform)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 100, 100, 100, 100 });
    auto start = gfx::AffineTransform::makeRotation(0.3);
    object->setTransform(start);
    object->showEditingHandles(true);
    EXPECT_TRUE(object->isSelectAnimation());
    // The loop has not moved yet, so the pop changes the transform as soon as the handles are
    // shown.
    auto popped = object->transform();
    EXPECT_NE(popped, start);
    object->showEditingHandles(true);
    EXPECT_EQ(object->transform(), popped) << "a second show does not pop again";
    // Comes while the pop is still running, which is the case that needs the remembered start
    // transform.
    object->hideEditingHandles(true);
    EXPECT_EQ(object->transform(), start);
    EXPECT_FALSE(object->isSelectAnimation());
    // Goes past the time when the pop would have ended, so late completions get the chance to do
    // damage.
    scene.loop.advance(1);
    EXPECT_EQ(object->transform(), start) << "the cut pop's completions leave the transform alone";
    // One "show" only: the repeated call is silent for the delegate as well.
    EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "show", "hide" }));
}

// The current object is state shared by the whole class, not by one canvas. It follows the handles
// and not the selection.
TEST(LMObjectViewTest, CurrentObjectIsTheOneShowingItsHandles)
{
    CanvasScene scene;
    auto first = scene.addImageObject({ 20, 20, 100, 100 });
    auto second = scene.addImageObject({ 200, 200, 100, 100 });
    // Also fails if an object from an earlier test were still registered as current.
    EXPECT_FALSE(LMObjectView::currentObject());
    first->showEditingHandles(false);
    EXPECT_EQ(LMObjectView::currentObject().get(), first.get()) << "shown without selecting too";
    second->showEditingHandles(true);
    EXPECT_EQ(LMObjectView::currentObject().get(), second.get()) << "the last to show its handles";
    second->hideEditingHandles(true);
    // Hiding the current object leaves none; it does not fall back to the one shown before.
    EXPECT_FALSE(LMObjectView::currentObject());
}

// Left alone, the pop ends by itself at the transform it started from, and the flag is cleared
// with it.
TEST(LMObjectViewTest, SelectionPopSettlesBackOnTheStartTransform)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 100, 100, 100, 100 });
    object->showEditingHandles(true);
    scene.loop.advance(1);
    EXPECT_TRUE(object->transform().isIdentity());
    EXPECT_FALSE(object->isSelectAnimation());
}

// Mirroring acts on the content view, so the object's own transform is free for turning and its
// handles are not mirrored.
TEST(LMObjectViewTest, MirroringAndQuarterTurnsOfAnImageObject)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 100, 100, 100, 60 });
    object->flipHorizontal();
    EXPECT_TRUE(object->isFlipHorizontal());
    EXPECT_EQ(object->contentView()->transform(), gfx::AffineTransform::makeScale(-1, 1));
    object->flipHorizontal();
    EXPECT_FALSE(object->isFlipHorizontal());
    EXPECT_TRUE(object->contentView()->transform().isIdentity());
    // The two horizontal flips have cancelled out, so only the vertical axis is negative here.
    object->flipVertical();
    EXPECT_EQ(object->contentView()->transform(), gfx::AffineTransform::makeScale(1, -1));
    // Each flip tells the delegate, including the one that undoes the first.
    EXPECT_EQ(scene.delegate->events, std::vector<std::string>({ "flip", "flip", "flip" }));

    object->rotateRight();
    EXPECT_NEAR(editor_testing::rotationOf(*object), radians(90), 1e-9);
    // Turns add up: 90 - 90 - 90 leaves -90.
    object->rotateLeft();
    object->rotateLeft();
    EXPECT_NEAR(editor_testing::rotationOf(*object), radians(-90), 1e-9);
}

// Only the content is scaled and the inset is added back: (130 - 30) * 2 + 30 = 230 and (80 - 30)
// * 2 + 30 = 130. The plain object has no inset, so its sides simply double.
TEST(LMObjectViewTest, ScaleBoundsKeepsTheContentInset)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 130, 80 });
    object->scaleBounds(2);
    EXPECT_TRUE(rectsNear(object->bounds(), { 0, 0, 230, 130 }));
    auto plain = LMObjectView::create({ 0, 0, 130, 80 });
    plain->scaleBounds(2);
    EXPECT_TRUE(rectsNear(plain->bounds(), { 0, 0, 260, 160 }));
}

// setLocked and didChangeLockStatus are called one after the other and together may post only one
// notification. Refreshing visible handles must not add another.
TEST(LMObjectViewTest, LockChangePostsOnceWhetherOrNotHandlesShow)
{
    for (bool shown : { false, true }) {
        SCOPED_TRACE(shown ? "handles shown" : "handles hidden");
        CanvasScene scene;
        auto object = scene.addImageObject({ 100, 100, 200, 200 });
        if (shown)
            object->showEditingHandles(true);
        // Removes the "show" of the first showing, so a later "show" can only come from the lock
        // change.
        scene.delegate->events.clear();
        int posts = 0;
        auto id = base::NotificationCenter::defaultCenter().addObserver(
            shell::didUpdateLockStatusForObjectNotification, [&](const base::Notification& n) {
                // Casting through a pointer gives null for another type instead of throwing, so a
                // wrong sender is reported as a failed check.
                auto* sender = std::any_cast<Ref<LMObjectView>>(&n.object);
                EXPECT_TRUE(sender && sender->get() == object.get());
                ++posts;
            });
        object->setLocked(true);
        object->didChangeLockStatus();
        // The callback refers to variables of this loop pass, while the notification centre lives
        // on, so it must be removed before the pass ends.
        base::NotificationCenter::defaultCenter().removeObserver(id);
        EXPECT_EQ(posts, 1);
        // With the handles visible, the lock change shows them again in their locked form, which
        // the delegate hears as a second event.
        EXPECT_EQ(scene.delegate->events,
            shown ? std::vector<std::string>({ "begin", "show" }) : std::vector<std::string>({ "begin" }));
    }
}

// These records carry no values: the type alone says which operation to run. Undo runs the
// opposite one and redo the operation itself.
TEST(LMObjectViewTest, RecordsApplyThroughTheObjectsOwnOperations)
{
    struct Case {
        const char* name;
        LMBackupType type;
        double rotationAfterUndo;
        double rotationAfterRedo;
        bool flippedAfterUndo;
    };
    // The object is never turned beforehand, so undo starts from 0: undoing a left turn gives 90,
    // and the redo brings it back to 0. A flip is its own opposite, so undo sets the flag and redo
    // clears it.
    const Case cases[] = {
        { "rotate left", LMBackupType::rotate_left, 90, 0, false },
        { "rotate right", LMBackupType::rotate_right, -90, 0, false },
        { "flip horizontal", LMBackupType::flip_horizontal, 0, 0, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto object = scene.addImageObject({ 100, 100, 100, 100 });
        object->backupManager()->addBackup(LMBackupItem::create(c.type, {}, {}));
        object->backupManager()->undo();
        EXPECT_NEAR(editor_testing::degrees(editor_testing::rotationOf(*object)), c.rotationAfterUndo, 1e-9);
        EXPECT_EQ(object->isFlipHorizontal(), c.flippedAfterUndo);
        object->backupManager()->redo();
        EXPECT_NEAR(editor_testing::degrees(editor_testing::rotationOf(*object)), c.rotationAfterRedo, 1e-9);
        EXPECT_FALSE(object->isFlipHorizontal());
    }
}

TEST(LMObjectViewTest, OpacityRecordAppliesOnlyOnImageObjects)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 100, 100, 100, 100 });
    // Given the new value before alpha is changed, so the record can still take the earlier 1 from
    // the content view.
    object->backupOpacity(0.4);
    object->contentView()->setAlpha(0.4);
    object->backupManager()->undo();
    EXPECT_DOUBLE_EQ(object->contentView()->alpha(), 1);
    object->backupManager()->redo();
    EXPECT_DOUBLE_EQ(object->contentView()->alpha(), 0.4);

    auto plain = LMObjectView::create({ 0, 0, 100, 100 });
    plain->backupOpacity(0.2);
    // A plain object does make the record, with 1 as its earlier opacity.
    EXPECT_EQ(std::any_cast<double>(plain->backupManager()->pathArray.back()->previous), 1.0);
    // Only has to return without trouble; the plain object's look is not checked afterwards.
    plain->backupManager()->undo();
}

// The texts must match to the letter: another case, a trailing space or an empty text gives no
// type.
TEST(ObjectViewTypeTest, RawValuesMatchExactly)
{
    struct Case {
        const char* text;
        std::optional<LMObjectViewType> type;
    };
    const Case cases[] = { { "Sprite", LMObjectViewType::image }, { "GIF", LMObjectViewType::gif },
        { "Mask", LMObjectViewType::mask }, { "Object", LMObjectViewType::object }, { "sprite", std::nullopt },
        { "Sprite ", std::nullopt }, { "", std::nullopt } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(objectViewTypeFromRawValue(c.text), c.type);
        // For the known types the way back is checked too, so a text read in is the same one
        // written out.
        if (c.type) {
            EXPECT_EQ(rawValue(*c.type), c.text);
        }
    }
}

} // namespace

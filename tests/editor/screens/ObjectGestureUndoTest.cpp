/*
 * Checks undo and redo from two sides. The parameterised suite makes a real touch gesture on one
 * object and compares its geometry before the gesture, after undo and after redo. The canvas suite
 * records moves of two objects directly and steps through their common history with the screen's
 * undo and redo. Selection decides whose steps the header serves: those of the selected object, or
 * those of the whole canvas when nothing is selected.
 */
#include <gtest/gtest.h>

#include "editor/LMBackupManager.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/Bundle.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "text/LMCanvasText.h"
#include "text/LMFontPickerVC.h"
#include "text/LMTextObjectView.h"
#include "text/TextModule.h"

// A finished gesture on a canvas object is one step the header's undo and redo take back and bring again,
// whether the object is still selected or was let go before undoing.

namespace editor_screens_test {
namespace {

    // The order matters: name() uses these values as indexes into its own array of names, so a new
    // gesture has to be added in both places.
    enum class Gesture { Move, Pinch, Rotate };
    enum class Kind { Image, Text };

    struct Case {
        Gesture gesture;
        Kind kind;
        bool deselectFirst;
    };

    // The result becomes part of the test's name, where GoogleTest wants unique names of letters
    // and digits. A pinch on a text that was let go gives PinchTextDeselected.
    std::string name(const Case& c)
    {
        const char* gestures[] = { "Move", "Pinch", "Rotate" };
        return std::string(gestures[int(c.gesture)]) + (c.kind == Kind::Image ? "Image" : "Text")
            + (c.deselectFirst ? "Deselected" : "Selected");
    }

    // What the frame record restores, read from the view itself.
    struct Geometry {
        gfx::Point center;
        gfx::Size size;
        gfx::AffineTransform transform;
    };

    // The size is taken from the bounds, so a pinch or rotation kept in the transform does not
    // show up in it and each part can be compared on its own.
    Geometry geometryOf(const LMObjectView& object)
    {
        return { object.center(), object.bounds().size, object.transform() };
    }

    // Images must come back within 0.01. Texts get 2 in width and 10 in height, because their
    // layout is worked out again after the restore.
    void expectGeometry(const Geometry& got, const Geometry& want, Kind kind, const char* what)
    {
        EXPECT_NEAR(got.center.x, want.center.x, 0.01) << what;
        EXPECT_NEAR(got.center.y, want.center.y, 0.01) << what;
        EXPECT_NEAR(got.size.width, want.size.width, kind == Kind::Image ? 0.01 : 2) << what;
        // A text fits its height to its lines again at the restored width and font.
        EXPECT_NEAR(got.size.height, want.size.height, kind == Kind::Image ? 0.01 : 10) << what;
        // These four carry scale and rotation, so they get a much tighter tolerance than the
        // positions; the transform's translation is not compared.
        for (auto [a, b] : { std::pair { got.transform.a, want.transform.a }, { got.transform.b, want.transform.b },
                 { got.transform.c, want.transform.c }, { got.transform.d, want.transform.d } })
            EXPECT_NEAR(a, b, 1e-6) << what;
    }

    class ObjectGestureUndoTest : public EditScreenTest,
                                  protected WithTextModule,
                                  public ::testing::WithParamInterface<Case> { };

    TEST_P(ObjectGestureUndoTest, HeaderUndoesAndRedoesTheGesture)
    {
        auto c = GetParam();
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        ASSERT_TRUE(canvas);
        Ref<LMObjectView> object;
        if (c.kind == Kind::Image)
            object = canvas->objects().addGraphicImage(makeImage(200, 140), false, false, std::nullopt);
        else
            object = LMCanvasText::addTextObject(
                *canvas, "Undo me", LM_BUBBLE_TYPE::none, std::nullopt, text::TextAlignment::Center, false, 40);
        ASSERT_TRUE(object);
        settle(0.5);
        ASSERT_TRUE(object->isSelected()) << "a new object comes selected";
        // Adding the object is a step of the canvas, not of the object, so undo stays off while
        // the new object is selected.
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());

        auto before = geometryOf(*object);
        ASSERT_TRUE(object->igvDelete());
        // The handle lies outside the object and is placed separately, so its position is noted to
        // see later whether it came back as well.
        auto deleteHandleBefore = object->igvDelete()->center();
        auto middle = host->centerOf(*object);
        switch (c.gesture) {
        case Gesture::Move:
            host->drag(middle, { middle.x + 30, middle.y + 20 });
            break;
        case Gesture::Pinch:
            host->pinch(middle, 1.4);
            break;
        case Gesture::Rotate:
            host->rotate(middle, 0.5);
            break;
        }
        settle(0.3);
        auto after = geometryOf(*object);
        // Without this guard a gesture that missed the object would leave nothing to undo, and the
        // comparison with the old geometry would pass for the wrong reason.
        ASSERT_FALSE(after.center == before.center && after.size == before.size && after.transform == before.transform)
            << "the gesture changed the object";
        // Letting go switches the header from the object's steps to the canvas's. The gesture must
        // be found there too, as its newest step.
        if (c.deselectFirst) {
            canvas->deselectAll();
            settle(0.3);
            ASSERT_FALSE(object->isSelected());
        }

        ASSERT_FALSE(screen->viewMenuUndoRedo()->isHidden());
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnUndo")));
        settle(0.3);
        expectGeometry(geometryOf(*object), before, c.kind, "undone");
        // The handles are compared only while the object is still selected.
        if (!c.deselectFirst) {
            // The handles outside the object follow it back.
            EXPECT_NEAR(object->igvDelete()->center().x, deleteHandleBefore.x, 2);
            EXPECT_NEAR(object->igvDelete()->center().y, deleteHandleBefore.y, 2);
        }
        // The object's panel serves its own steps; let go, the canvas's addition of it comes next.
        EXPECT_EQ(viewById<ui::Button>(*screen, "btnUndo").isEnabled(), c.deselectFirst);
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());

        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnRedo")));
        settle(0.3);
        // Redo is measured against the geometry read after the gesture, not against the distances
        // asked for, so the test does not depend on how the touches are turned into movement.
        expectGeometry(geometryOf(*object), after, c.kind, "redone");
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
    }

    // Three gestures, two kinds and two selection states make 12 cases.
    std::vector<Case> allCases()
    {
        std::vector<Case> cases;
        for (auto gesture : { Gesture::Move, Gesture::Pinch, Gesture::Rotate })
            for (auto kind : { Kind::Image, Kind::Text })
                for (bool deselect : { false, true })
                    cases.push_back({ gesture, kind, deselect });
        return cases;
    }

    INSTANTIATE_TEST_SUITE_P(GesturesKindsAndSelection, ObjectGestureUndoTest, ::testing::ValuesIn(allCases()),
        [](const ::testing::TestParamInfo<Case>& info) { return name(info.param); });

    // With nothing selected the header walks back through the steps of every object on the canvas, newest
    // first, and a new step anywhere ends what could be redone.
    class CanvasHistoryTest : public EditScreenTest { };

    TEST_F(CanvasHistoryTest, UndoTakesTheNewestStepOfAnyObject)
    {
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        auto first = canvas->objects().addGraphicImage(makeImage(80, 80), false, false, std::nullopt);
        auto second = canvas->objects().addGraphicImage(makeImage(80, 80), false, false, std::nullopt);
        // With an object still selected the header would serve that object alone, and the mixed
        // history tested below would not be reachable.
        canvas->deselectAll();
        settle(0.3);
        // The frame must be noted before the centre changes and the step closed after it; the pair
        // makes one undoable step without any touches.
        auto moveTo = [](LMObjectView& object, gfx::Point center) {
            object.beginFrameChange();
            object.setCenter(center);
            object.backupFrameChange();
        };
        // Both come in the middle.
        auto start = first->center();
        // The table below uses start for both objects, which holds only if they begin at the same
        // place.
        ASSERT_EQ(second->center(), start);
        moveTo(*first, { 100, 100 });
        moveTo(*second, { 200, 200 });
        // The history now holds, oldest first, the two additions, first to 100, second to 200 and
        // first to 150. The moves alternate so that undoing object by object would give a
        // different order.
        moveTo(*first, { 150, 150 });

        struct Press {
            const char* what;
            bool undo;
            gfx::Point first;
            gfx::Point second;
            bool canUndo;
            bool canRedo;
        };
        // Each row continues from the state the row before it left. Three undos take back all the
        // moves and two redos bring back the first two, so the move to 150 is still waiting to be
        // redone at the end.
        const Press presses[] = {
            { "the first's second move undone", true, { 100, 100 }, { 200, 200 }, true, true },
            { "the second's move undone", true, { 100, 100 }, start, true, true },
            // The two additions are left to undo.
            { "the first's first move undone", true, start, start, true, true },
            { "the first's first move redone", false, { 100, 100 }, start, true, true },
            { "the second's move redone", false, { 100, 100 }, { 200, 200 }, true, true },
        };
        for (const auto& press : presses) {
            if (press.undo)
                screen->undo();
            else
                screen->redo();
            EXPECT_EQ(first->center(), press.first) << press.what;
            EXPECT_EQ(second->center(), press.second) << press.what;
            EXPECT_EQ(viewById<ui::Button>(*screen, "btnUndo").isEnabled(), press.canUndo) << press.what;
            EXPECT_EQ(viewById<ui::Button>(*screen, "btnRedo").isEnabled(), press.canRedo) << press.what;
        }

        // A new step on the second ends the first's undone move.
        moveTo(*second, { 250, 250 });
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
        screen->redo();
        // Had the old step survived, this redo would have taken the first object to 150, 150.
        EXPECT_EQ(first->center(), (gfx::Point { 100, 100 }));
    }

} // namespace
} // namespace editor_screens_test

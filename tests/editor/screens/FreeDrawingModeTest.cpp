/*
 * Drives the free drawing mode through a test host: it opens a photo, starts the draw tool,
 * strokes and taps, and reads back the surface, the menus and the canvas. The fixture finds the
 * drawing surface and the docked palette afresh from the screen, because both exist only while the
 * mode is on. The tests cover entering the mode, leaving it with or without a result, and the
 * layout at several window sizes. A last test lays out the palette alone in a plain view. Animated
 * changes need a settle before anything is measured.
 */
#include <gtest/gtest.h>
#include <optional>

#include "editor/LMCanvasObjects.h"
#include "editor/LMDrawingToolPicker.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

namespace editor_screens_test {
namespace {

    // Helpers shared by the drawing tests. The surface and palette come back as raw pointers that
    // own nothing, so a test that needs one after the mode ends has to hold its own reference.
    class FreeDrawingModeTest : public EditScreenTest {
    protected:
        Ref<LMEditMainVC> openDrawing()
        {
            auto screen = openPhoto(makeImage(1200, 900));
            settle();
            // The grid's last tool lies past the phone's width; it is selected as a tap on its cell would.
            auto& grid = dynamic_cast<LMEditSubMenuMainVC&>(*screen->navBottomTool()->viewControllers().front());
            // The cast above is to a reference, so it throws if the bottom navigation's first
            // controller is not the tool grid, instead of going on with a null.
            grid.startTool(LM_EDIT_TOOL_TYPE::_DRAW);
            settle();
            return screen;
        }
        static kit::DrawingView* surfaceOf(LMEditMainVC& screen)
        {
            // Null when there is no surface, as after done or cancel, and also when the canvas
            // view is of another type.
            return dynamic_cast<kit::DrawingView*>(screen.editorView()->pkCanvasView().get());
        }
        // A stroke across the middle of the canvas, drawn by finger.
        void drawStroke(LMEditMainVC& screen)
        {
            auto canvas = screen.editorView();
            auto middle = host->centerOf(*canvas->imgView());
            // Runs 110 across and 50 down. Its own middle lies 5 to the left of and 5 below the
            // canvas's middle, so an object merely centred on the canvas would not match the drawn
            // bounds.
            host->drag({ middle.x - 60, middle.y - 20 }, { middle.x + 50, middle.y + 30 });
            settle(0.1);
        }
        // The drawing palette docked on the screen, or null.
        static ui::View* paletteOf(LMEditMainVC& screen)
        {
            return screen.view().viewWithAccessibilityIdentifier("drawingToolPicker");
        }
        // The part of the screen the docked palette covers.
        static gfx::Rect obscuredBy(ui::View& palette, LMEditMainVC& screen)
        {
            // Cut to the screen's bounds, so a palette hanging partly off the screen gives a
            // smaller height and one wholly outside gives no area.
            return palette.convertRectToView(palette.bounds(), &screen.view()).intersection(screen.view().bounds());
        }
        // A button counts as on only when it takes taps and is fully opaque. A false result
        // therefore means that at least one of the two is missing.
        static bool enabled(const ui::Button& button) { return button.isEnabled() && button.alpha() == 1.0; }
    };

    TEST_F(FreeDrawingModeTest, DrawToolSwapsTheMenusAndFitsTheCanvasAboveThePalette)
    {
        auto screen = openDrawing();
        auto canvas = screen->editorView();
        ASSERT_TRUE(surfaceOf(*screen));
        auto* palette = paletteOf(*screen);
        ASSERT_TRUE(palette);
        // The last subview is drawn on top, so the surface has to be last to lie over the objects.
        EXPECT_EQ(canvas->imgView()->subviews().back(), canvas->pkCanvasView()) << "the surface lies over the objects";
        EXPECT_TRUE(viewById(*screen, "viewMainHeader").isHidden());
        EXPECT_FALSE(viewById(*screen, "viewDrawMenu").isHidden());
        EXPECT_TRUE(viewById(*screen, "viewToolsContainer").isHidden());
        EXPECT_TRUE(host->isVisible(*palette));

        // The docked palette's height is what the canvas is fitted above.
        auto obscured = obscuredBy(*palette, *screen);
        ASSERT_FALSE(obscured.isNull());
        // The visible part has the palette's full height, so none of it is cut off by the screen's
        // edge.
        EXPECT_EQ(obscured.size.height, LMDrawingToolPicker::kPaletteHeight);
        EXPECT_EQ(obscured.maxY(), screen->view().bounds().size.height);
        EXPECT_TRUE(screen->isUpdatedBottomHeight());
        auto canvasOnScreen = canvas->viewMainImageContainer()->convertRectToView(
            canvas->viewMainImageContainer()->bounds(), &screen->view());
        // The half unit allows for rounding in the fitted scale; the canvas may end at the
        // palette's top but not under it.
        EXPECT_LE(canvasOnScreen.maxY(), obscured.minY() + 0.5);
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnDrawUndo").isHidden());
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnDrawRedo").isHidden());

        // A shorter screen moves the palette down with its bottom edge and fits the canvas again.
        auto screenBounds = screen->view().bounds();
        // Only the height changes, by 120, so the palette's bottom edge must move up by exactly
        // that much.
        screen->view().setBounds({ screenBounds.origin, { screenBounds.width(), screenBounds.height() - 120 } });
        screen->view().layoutIfNeeded();
        settle(0.5);
        obscured = obscuredBy(*palette, *screen);
        EXPECT_EQ(obscured.maxY(), screenBounds.height() - 120);
        canvasOnScreen = canvas->viewMainImageContainer()->convertRectToView(
            canvas->viewMainImageContainer()->bounds(), &screen->view());
        EXPECT_LE(canvasOnScreen.maxY(), obscured.minY() + 0.5);
        // Puts the full height back before the taps and strokes below.
        screen->view().setBounds(screenBounds);
        screen->view().layoutIfNeeded();
        settle(0.5);

        // Nothing drawn yet: every menu button is off.
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawUndo")));
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawRedo")));
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawClear")));

        // The palette's choices reach the surface.
        host->tap(host->centerOf(*host->findView("#drawToolMarker")));
        // Colours count from 0, so this is the third one, the same index that is read from
        // paletteColors() below.
        host->tap(host->centerOf(*host->findView("#drawColor2")));
        host->tap(host->centerOf(*host->findView("#drawWidth10")));
        EXPECT_EQ(surfaceOf(*screen)->tool(), kit::DrawingTool::Marker);
        EXPECT_EQ(surfaceOf(*screen)->lineColor(), LMDrawingToolPicker::paletteColors()[2]);
        EXPECT_EQ(surfaceOf(*screen)->lineWidth(), 10);

        // One stroke makes undo and clear available. Undoing it leaves an empty surface with only
        // redo on, and redo brings the stroke and clear back.
        drawStroke(*screen);
        EXPECT_TRUE(enabled(viewById<ui::Button>(*screen, "btnDrawUndo")));
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawRedo")));
        EXPECT_TRUE(enabled(viewById<ui::Button>(*screen, "btnDrawClear")));
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnDrawUndo")));
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawUndo")));
        EXPECT_TRUE(enabled(viewById<ui::Button>(*screen, "btnDrawRedo")));
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawClear")));
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnDrawRedo")));
        EXPECT_TRUE(enabled(viewById<ui::Button>(*screen, "btnDrawClear")));
        // A clear cannot be undone.
        host->tap(host->centerOf(viewById<ui::Button>(*screen, "btnDrawClear")));
        EXPECT_FALSE(surfaceOf(*screen)->holdsAnything());
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawUndo")));
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawRedo")));
        EXPECT_FALSE(enabled(viewById<ui::Button>(*screen, "btnDrawClear")));
    }

    TEST_F(FreeDrawingModeTest, DoneKeepsTheStrokesAsAnImageObjectAndCancelDropsThem)
    {
        struct Case {
            const char* name;
            const char* button;
            bool draw;
            bool addsObject;
        };
        // An object is added only when done meets a stroke; the other two cases show that neither
        // done alone nor a stroke alone is enough.
        const Case cases[] = {
            { "done with a stroke", "#btnDrawDone", true, true },
            { "done with nothing drawn", "#btnDrawDone", false, false },
            { "cancel with a stroke", "#btnDrawCancel", true, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = openDrawing();
            auto canvas = screen->editorView();
            // Counted after the mode has opened, so only what done or cancel adds makes a
            // difference.
            size_t objects = canvas->objects().arrayObjects().size();
            ASSERT_TRUE(paletteOf(*screen));
            // Holds the palette itself, so it can still be asked for its superview after the
            // screen has let go of it.
            auto palette = paletteOf(*screen)->shared_from_this();
            gfx::Rect drawn = gfx::Rect::null();
            if (c.draw) {
                drawStroke(*screen);
                // Read before the button is tapped, since the surface is gone once the mode ends.
                drawn = surfaceOf(*screen)->drawingBounds();
                ASSERT_FALSE(drawn.isNull());
            }
            host->tap(host->centerOf(*host->findView(c.button)));
            settle(0.5);

            // Drawing mode is over either way.
            EXPECT_FALSE(canvas->pkCanvasView());
            EXPECT_FALSE(paletteOf(*screen));
            EXPECT_EQ(palette->superview(), nullptr);
            EXPECT_FALSE(viewById(*screen, "viewMainHeader").isHidden());
            EXPECT_TRUE(viewById(*screen, "viewDrawMenu").isHidden());
            EXPECT_FALSE(viewById(*screen, "viewToolsContainer").isHidden());
            // The scaling or shifting that fitted the canvas above the palette must be fully
            // undone.
            EXPECT_EQ(canvas->transform(), gfx::AffineTransform::identity());

            // Asserted rather than expected, because the lines below read the last object as the
            // new one.
            ASSERT_EQ(canvas->objects().arrayObjects().size(), objects + (c.addsObject ? 1 : 0));
            if (c.addsObject) {
                auto* object = dynamic_cast<LMImageObjectView*>(canvas->objects().arrayObjects().back().get());
                ASSERT_TRUE(object);
                // The stroke must stay where it was drawn, so the centre has to match almost
                // exactly, while the image's size may differ by up to 1.
                EXPECT_NEAR(object->center().x, drawn.center().x, 1e-6);
                EXPECT_NEAR(object->center().y, drawn.center().y, 1e-6);
                ASSERT_TRUE(object->image());
                EXPECT_NEAR(object->image()->size().width, drawn.size.width, 1);
                EXPECT_NEAR(object->image()->size().height, drawn.size.height, 1);
            }
            // Back to the root, so the next case opens its photo from the same starting point.
            navigation->popToRootViewController(false);
            settle();
        }
    }

    // The window of the desktop resized as the user drags its edge: the screen and the window take the new size.
    void resizeWindow(ui::Window& window, gfx::Size size)
    {
        ui::Screen::main().setSize(size);
        window.setFrame({ { 0, 0 }, size });
        window.layoutIfNeeded();
    }

    // Each bar keeps its ends at the screen's edges and its middle group in the middle, on a phone, on a tablet and
    // after the window is made wider and taller; the canvas stays in the middle of the room it has.
    TEST_F(FreeDrawingModeTest, TheBarsAndTheCanvasKeepTheirPlacesOnEveryWidth)
    {
        struct Case {
            const char* name;
            ui::Screen::Configuration configuration;
            std::optional<gfx::Size> resized;
        };
        // The first two cases open at their final size. The other two change size while drawing is
        // already on, one growing and one shrinking, so they test the layout being done again.
        const Case cases[] = {
            { "phone", ui::Screen::Configuration::phone(), std::nullopt },
            { "tablet", ui::Screen::Configuration::pad(), std::nullopt },
            { "phone window made larger", ui::Screen::Configuration::phone(), gfx::Size { 700, 1000 } },
            { "tablet window made smaller", ui::Screen::Configuration::pad(), gfx::Size { 600, 900 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            useScreen(c.configuration);
            auto screen = openDrawing();
            auto& root = screen->view();
            if (c.resized)
                resizeWindow(*m_window, *c.resized);
            settle(0.5);
            double width = root.bounds().width();
            // The checks below are all worked out from this width, so the case stops here if the
            // screen did not take the new size.
            ASSERT_EQ(width, c.resized ? c.resized->width : c.configuration.size.width);
            auto onScreen = [&](const char* identifier) {
                auto& view = viewById(*screen, identifier);
                return view.convertRectToView(view.bounds(), &root);
            };
            // Takes the outer edges of a group and compares their midpoint with the screen's. On a
            // 700 wide window a group from 250 to 450 passes, its midpoint being 350.
            auto expectMiddle = [&](double left, double right, const char* what) {
                EXPECT_NEAR((left + right) / 2, width / 2, 1) << what << " from " << left << " to " << right;
            };

            // The draw menu: cancel and done at the edges, its edit buttons together in the middle.
            EXPECT_NEAR(onScreen("btnDrawCancel").minX(), 8, 1);
            // At 700 wide, done must end at 692, give or take 1, which mirrors the 8 that cancel
            // keeps on the left.
            EXPECT_NEAR(onScreen("btnDrawDone").maxX(), width - 8, 1);
            expectMiddle(onScreen("btnDrawUndo").minX(), onScreen("btnDrawClear").maxX(), "undo to clear");
            // Strictly less, so the middle group may not touch the buttons at the edges even on
            // the narrowest screen.
            EXPECT_LT(onScreen("btnDrawCancel").maxX(), onScreen("btnDrawUndo").minX());
            EXPECT_LT(onScreen("btnDrawClear").maxX(), onScreen("btnDrawDone").minX());

            // The canvas: in the middle of the room between the draw menu and the palette.
            auto* palette = paletteOf(*screen);
            ASSERT_TRUE(palette);
            auto container = onScreen("viewMainImageContainer");
            expectMiddle(container.minX(), container.maxX(), "the canvas");
            double roomTop = onScreen("viewDrawMenu").maxY();
            double roomBottom = obscuredBy(*palette, *screen).minY();
            // The room runs from the draw menu's bottom to the palette's visible top, and the
            // canvas must stay inside it.
            EXPECT_GE(container.minY(), roomTop - 0.5) << container.toString();
            EXPECT_LE(container.maxY(), roomBottom + 0.5) << container.toString();

            // The header, once drawing is over: back at the left, undo and redo in the middle, share at the right.
            host->tap(host->centerOf(*host->findView("#btnDrawCancel")));
            settle(0.5);
            EXPECT_NEAR(onScreen("btnBack").minX(), 6, 1);
            EXPECT_NEAR(onScreen("btnShare").maxX(), width - 10, 1);
            auto undoRedo = onScreen("viewMenuUndoRedo");
            expectMiddle(undoRedo.minX(), undoRedo.maxX(), "undo and redo");
            EXPECT_NEAR(onScreen("btnEditDelete").maxX(), width - 6, 1);
            // Measured again, because leaving the mode gives the canvas a new fit in the whole
            // edit area.
            container = onScreen("viewMainImageContainer");
            expectMiddle(container.minX(), container.maxX(), "the canvas");
            auto edit = onScreen("viewMainEdit");
            EXPECT_NEAR(container.midY(), edit.midY(), 1) << container.toString() << " in " << edit.toString();
            navigation->popToRootViewController(false);
            settle();
        }
    }

} // namespace
// Needs no editor screen: the picker is shown in a bare view of the given width, so the width
// alone differs between the cases.
TEST(DrawingToolPaletteTest, ATabletCentresTheRowsAndAPhoneStartsThemAtTheMargin)
{
    struct Case {
        const char* name;
        double width;
        bool centred;
    };
    const Case cases[] = { { "phone", 390, false }, { "tablet", 820, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = ui::View::create({ 0, 0, c.width, 600 });
        auto picker = LMDrawingToolPicker::create();
        picker->setVisible(true, *host);
        auto& palette = *picker->paletteViewForTesting();
        auto frame = [&](const char* identifier) {
            auto* view = palette.viewWithAccessibilityIdentifier(identifier);
            // An expectation, since a fatal assertion cannot be used in a lambda that returns a
            // value. A missing control is reported by name and gives an empty frame.
            EXPECT_TRUE(view) << identifier;
            return view ? view->frame() : gfx::Rect {};
        };
        // Each row from its first control to its last.
        std::pair<double, double> tools { frame("drawToolPen").minX(), frame("drawWidth20").maxX() };
        // Built from the palette's size, so adding or removing a colour still measures the row to
        // its real end.
        std::string lastColour = "drawColor" + std::to_string(LMDrawingToolPicker::paletteColors().size() - 1);
        std::pair<double, double> colours { frame("drawColor0").minX(), frame(lastColour.c_str()).maxX() };
        for (auto [left, right] : { tools, colours }) {
            EXPECT_LE(right, c.width) << "the row fits";
            // Centred means the gap on the left equals the gap on the right within 2: at 820 wide,
            // a row from 100 to 720 has 100 on both sides. On the phone the row starts at exactly
            // 8.
            if (c.centred)
                EXPECT_NEAR(left, c.width - right, 2) << "as much room on either side";
            else
                EXPECT_EQ(left, 8);
        }
    }
}

} // namespace editor_screens_test

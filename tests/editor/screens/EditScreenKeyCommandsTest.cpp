// Ctrl+Z and Ctrl+Shift+Z on the editing screen, pressed through the headless host as a keyboard would.
#include <gtest/gtest.h>

#include <functional>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/window/TextInput.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

namespace editor_screens_test {
namespace {

    // Starts from a history of two steps, adding a sticker and deleting it, so that each key press
    // has a visible effect: the sticker is on the canvas or off it.
    class EditScreenKeyCommandsTest : public EditScreenTest {
    protected:
        // Ctrl+Z, or Ctrl+Shift+Z for redo; true when something used the key.
        bool press(bool redo)
        {
            // The key is 'z' both times; the first modifier, set for redo, is Shift and the second
            // is Ctrl.
            bool used = host->key(ui::Key::Character, ui::KeyModifiers { redo, true, false }, 'z');
            settle(0.3);
            return used;
        }
        // A photo canvas whose last step, deleting a sticker, can be undone.
        Ref<LMEditMainVC> openWithDeletedSticker()
        {
            auto screen = openPhoto(makeImage(400, 300));
            auto canvas = screen->editorView();
            sticker = canvas->objects().addGraphicImage(makeImage(60, 60), false, false, std::nullopt);
            canvas->deselectAll();
            // Deletion works on the active object, and deselectAll has just cleared the selection,
            // so the sticker is named here first.
            screen->setActiveEdit(LM_ImageEdit_Mode::_STICKER, sticker);
            screen->deleteActiveObject();
            settle(0.3);
            // EXPECT rather than ASSERT, as a fatal assertion can't be used in a function that
            // returns a value.
            EXPECT_FALSE(onCanvas(*screen));
            return screen;
        }
        // Looks at the parent view, so a deleted sticker counts as off the canvas although the
        // fixture still holds it. Call it after openWithDeletedSticker, which sets the sticker.
        bool onCanvas(LMEditMainVC& screen) const
        {
            return sticker->superview() == screen.editorView()->imgView().get();
        }

        // Holds the view while it is off the canvas, so that onCanvas can still ask for its
        // parent. Each call of openWithDeletedSticker replaces it.
        Ref<LMObjectView> sticker;
    };

    TEST_F(EditScreenKeyCommandsTest, CtrlZAndCtrlShiftZUndoAndRedoAsTheHeaderDoes)
    {
        auto screen = openWithDeletedSticker();
        // The first undo takes back the deletion, the later of the two steps, and the sticker
        // returns.
        EXPECT_TRUE(press(false));
        EXPECT_TRUE(onCanvas(*screen));
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
        // The addition is undone too; then nothing is left to undo and the key changes nothing, as the disabled
        // button would.
        EXPECT_TRUE(press(false));
        EXPECT_FALSE(onCanvas(*screen));
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
        // The key still counts as used with nothing left to undo; only the canvas shows that
        // nothing happened.
        EXPECT_TRUE(press(false));
        EXPECT_FALSE(onCanvas(*screen));
        // Redo replays the steps in their first order: the addition brings the sticker back, then
        // the deletion removes it and leaves nothing to redo.
        EXPECT_TRUE(press(true));
        EXPECT_TRUE(onCanvas(*screen));
        EXPECT_TRUE(press(true));
        EXPECT_FALSE(onCanvas(*screen));
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
        EXPECT_FALSE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
    }

    TEST_F(EditScreenKeyCommandsTest, TheKeysStayWithAnEditedTextAndWithAScreenOverTheEditor)
    {
        struct Case {
            const char* name;
            // Puts the cover up and returns what takes it down.
            std::function<std::function<void()>(LMEditMainVC&)> cover;
        };
        const Case cases[] = {
            { "a text field being edited",
                [](LMEditMainVC& screen) -> std::function<void()> {
                    auto field = ui::TextField::create({ 20, 20, 200, 30 });
                    viewById(screen, "viewToolsContainer").addSubview(field);
                    EXPECT_TRUE(field->becomeFirstResponder());
                    field->insertText("hello");
                    // The field is captured by value, which keeps it alive until it is taken down
                    // after this function has returned.
                    return [field] {
                        field->resignFirstResponder();
                        field->removeFromSuperview();
                    };
                } },
            { "a screen pushed over the editor",
                [this](LMEditMainVC&) -> std::function<void()> {
                    navigation->pushViewController(base::makeRef<ui::ViewController>(), false);
                    settle();
                    return [this] { navigation->popViewController(false); };
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = openWithDeletedSticker();
            auto uncover = c.cover(*screen);
            // False means that nothing used the key, and the sticker staying away shows that the
            // editor's history was not touched behind the cover.
            EXPECT_FALSE(press(false));
            EXPECT_FALSE(onCanvas(*screen));
            uncover();
            settle();
            // The deletion is still the last step, so one undo is enough to bring the sticker
            // back.
            EXPECT_TRUE(press(false));
            EXPECT_TRUE(onCanvas(*screen)) << "the keys reach the editor again";
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST_F(EditScreenKeyCommandsTest, WhileDrawingTheKeysUndoAndRedoStrokes)
    {
        auto screen = openPhoto(makeImage(1200, 900));
        // The tool grid is at the bottom of the tool stack. Casting to a reference throws if
        // another controller is there.
        auto& grid = dynamic_cast<LMEditSubMenuMainVC&>(*screen->navBottomTool()->viewControllers().front());
        grid.startTool(LM_EDIT_TOOL_TYPE::_DRAW);
        settle();
        auto* surface = dynamic_cast<kit::DrawingView*>(screen->editorView()->pkCanvasView().get());
        ASSERT_TRUE(surface);
        // The stroke is placed around the image's middle, from 60 left and 20 up to 50 right and
        // 30 down, so that it falls on the picture.
        auto middle = host->centerOf(*screen->editorView()->imgView());
        host->drag({ middle.x - 60, middle.y - 20 }, { middle.x + 50, middle.y + 30 });
        settle(0.1);
        ASSERT_TRUE(surface->canUndo());

        // There is one stroke, so a single undo empties the undo side and fills the redo side; the
        // redo below swaps them back.
        EXPECT_TRUE(press(false));
        EXPECT_FALSE(surface->canUndo());
        EXPECT_TRUE(surface->canRedo());
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnDrawRedo").isEnabled());
        EXPECT_TRUE(press(true));
        EXPECT_TRUE(surface->canUndo());
        EXPECT_FALSE(surface->canRedo());
    }

} // namespace
} // namespace editor_screens_test

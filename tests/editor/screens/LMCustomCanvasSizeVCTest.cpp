/*
 * Drives the custom canvas size dialog in a simulated window and checks what it tells its
 * delegate. A test presents the dialog over the start screen, fills the two fields by typing or by
 * setting their text, then confirms or cancels. The outcome is read from the sizes the recorder
 * collected, from the alert the dialog presents over itself, and from whether the dialog is still
 * up. The recorder belongs to the fixture, so a test that presents more than once has to clear it
 * between rounds.
 */
#include "editor/screens/LMCustomCanvasSizeVC.h"

#include <gtest/gtest.h>

#include "editor/screens/LMEditCanvasVC.h"
#include "platform/ui/screens/AlertController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/ViewById.h"

namespace editor_screens_test {
namespace {

    using testing_support::viewById;

    class RecordingSizeDelegate final : public LMCustomeCanvasSizeVCDelegate {
    public:
        // Appends instead of overwriting, so a size reported twice for one OK shows up as a second
        // entry.
        void didSetCustomCanvasSize(gfx::Size size) override { sizes.push_back(size); }
        std::vector<gfx::Size> sizes;
    };

    class LMCustomCanvasSizeVCTest : public EditScreenTest {
    protected:
        // Returns the dialog once it is on screen: the presentation is not animated and settle()
        // runs before the return, so callers can tap the fields by position at once.
        Ref<LMCustomCanvasSizeVC> presentDialog()
        {
            auto storyboard = ui::Storyboard::named(LMCustomCanvasSizeVC::kStoryboardName);
            auto dialog = storyboard->instantiate<LMCustomCanvasSizeVC>(LMCustomCanvasSizeVC::kClassName);
            dialog->delegate = recorder;
            dialog->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
            dialog->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
            start->present(dialog, false);
            settle();
            return dialog;
        }

        Ref<RecordingSizeDelegate> recorder = base::makeRef<RecordingSizeDelegate>();
    };

    TEST_F(LMCustomCanvasSizeVCTest, FieldsTakeDigitsOnly)
    {
        auto dialog = presentDialog();
        host->tap(host->centerOf(viewById<ui::TextField>(*dialog, "txfWidth")));
        host->type("12");
        host->type("a");
        host->type("3");
        host->type("4x"); // a paste that mixes digits and letters is refused whole
        settle(0.2);
        EXPECT_EQ(viewById<ui::TextField>(*dialog, "txfWidth").text(), "123");
        // Asks the dialog directly, without typing: inserting "4x2" at the start is refused, while
        // replacing one character with nothing, a deletion, is allowed.
        EXPECT_FALSE(
            dialog->textFieldShouldChangeCharacters(viewById<ui::TextField>(*dialog, "txfWidth"), { 0, 0 }, "4x2"));
        EXPECT_TRUE(
            dialog->textFieldShouldChangeCharacters(viewById<ui::TextField>(*dialog, "txfWidth"), { 0, 1 }, ""));
    }

    TEST_F(LMCustomCanvasSizeVCTest, OkReportsOnlySizesTheCanvasCanTake)
    {
        struct Case {
            const char* width;
            const char* height;
            bool reported;
            const char* message;
        };
        // An empty field and a zero are told apart: the first gets the message for missing input,
        // the second the same refusal as 20000 x 500.
        const Case cases[] = {
            { "", "500", false, LMCustomCanvasSizeVC::kEmptyMessage },
            { "0", "500", false, LMCanvasSizeLimits::kRefusedMessage },
            { "20000", "500", false, LMCanvasSizeLimits::kRefusedMessage },
            { "8000", "8000", false, LMCanvasSizeLimits::kRefusedMessage },
            { "1080", "1350", true, nullptr },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.width) + " x " + c.height);
            recorder->sizes.clear();
            auto dialog = presentDialog();
            // Set directly, so these rows test what OK checks and not what the fields let the user
            // type.
            viewById<ui::TextField>(*dialog, "txfWidth").setText(c.width);
            viewById<ui::TextField>(*dialog, "txfHeight").setText(c.height);
            dialog->onOk();
            settle();
            if (c.reported) {
                EXPECT_EQ(presented(), nullptr);
                ASSERT_EQ(recorder->sizes.size(), 1u);
                EXPECT_EQ(recorder->sizes[0], (gfx::Size { 1080, 1350 }));
                // The accepted row has a null message, from which the std::string comparison below
                // must not be built.
                continue;
            }
            EXPECT_TRUE(recorder->sizes.empty());
            auto* alert = dynamic_cast<ui::AlertController*>(dialog->presentedViewController());
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->alertTitle(), std::string("Sorry"));
            EXPECT_EQ(alert->message(), std::string(c.message));
            // Clears the refused dialog and its alert before the next row presents a new dialog
            // from the same start screen.
            navigation->dismiss(false);
            settle();
        }
    }

    // Escape cancels the dialog, Return is OK; while the "Sorry" alert is up the keys answer the alert and the
    // dialog stays.
    TEST_F(LMCustomCanvasSizeVCTest, ReturnIsOkAndEscapeCancels)
    {
        auto dialog = presentDialog();
        host->tap(host->centerOf(viewById<ui::TextField>(*dialog, "txfWidth")));
        host->type("1080");
        host->key(ui::Key::Return);
        settle();
        auto* alert = dynamic_cast<ui::AlertController*>(dialog->presentedViewController());
        ASSERT_TRUE(alert) << "the height is missing";
        EXPECT_EQ(alert->message(), std::string(LMCustomCanvasSizeVC::kEmptyMessage));
        // This Return answers the alert, and the dialog keeps the width: only the height is typed
        // below, yet 1080 x 1350 is reported.
        host->key(ui::Key::Return);
        settle();
        EXPECT_EQ(dialog->presentedViewController(), nullptr);
        EXPECT_EQ(presented(), dialog.get());

        host->tap(host->centerOf(viewById<ui::TextField>(*dialog, "txfHeight")));
        host->type("1350");
        host->key(ui::Key::Return);
        settle();
        EXPECT_EQ(presented(), nullptr);
        EXPECT_EQ(recorder->sizes, (std::vector<gfx::Size> { { 1080, 1350 } }));

        // The first OK left its size in the recorder; without clearing it, the empty check after
        // Escape would fail.
        recorder->sizes.clear();
        dialog = presentDialog();
        host->tap(host->centerOf(viewById<ui::TextField>(*dialog, "txfWidth")));
        host->type("500");
        host->key(ui::Key::Escape);
        settle();
        EXPECT_EQ(presented(), nullptr);
        EXPECT_TRUE(recorder->sizes.empty());
    }

} // namespace
} // namespace editor_screens_test

#include "platform/ui/screens/AlertController.h"

#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace ui::testing {
namespace {

    class AlertControllerTest : public ScreenTest {
    protected:
        void tapAt(gfx::Point point)
        {
            window->sendTouches({ { ++m_touch, TouchPhase::Began, point } }, loop.now());
            loop.advance(1.0 / 60);
            window->sendTouches({ { m_touch, TouchPhase::Ended, point } }, loop.now());
            loop.runUntilIdle();
        }

        void tapButton(AlertController& alert, const AlertAction& action)
        {
            Button* button = alert.buttonFor(action);
            ASSERT_NE(button, nullptr);
            tapAt(button->convertPointToView(button->bounds().center(), window.get()));
        }

        // An alert whose only action records its title when chosen.
        Ref<AlertController> alertWith(const std::string& title, std::vector<std::string>& chosen)
        {
            auto alert = AlertController::create(title, "message");
            alert->addAction(AlertAction::create(
                "OK", AlertActionStyle::Default, [&chosen, title](AlertAction&) { chosen.push_back(title); }));
            return alert;
        }

    private:
        std::uint64_t m_touch { 100 };
    };

    TEST_F(AlertControllerTest, SecondAlertWaitsUntilTheFirstIsDismissed)
    {
        for (bool fromFirstAlert : { false, true }) {
            SCOPED_TRACE(fromFirstAlert ? "presented from the first alert" : "presented from the screen");
            auto screen = make("a");
            show(screen);
            std::vector<std::string> chosen;
            auto first = alertWith("first", chosen);
            auto second = alertWith("second", chosen);
            screen->present(first, true);
            (fromFirstAlert ? static_cast<ViewController&>(*first) : *screen).present(second, true);
            EXPECT_EQ(window->pendingAlertCount(), 1u);
            finishAnimations();
            EXPECT_EQ(screen->presentedViewController(), first.get());
            EXPECT_EQ(second->presentingViewController(), nullptr);

            tapButton(*first, *first->actions().front());
            EXPECT_TRUE(chosen.empty()) << "the handler runs once the alert is gone";
            finishAnimations();
            finishAnimations();
            EXPECT_EQ(chosen, (std::vector<std::string> { "first" }));
            EXPECT_EQ(screen->presentedViewController(), second.get());
            EXPECT_EQ(window->pendingAlertCount(), 0u);

            tapButton(*second, *second->actions().front());
            finishAnimations();
            EXPECT_EQ(chosen, (std::vector<std::string> { "first", "second" }));
            EXPECT_EQ(screen->presentedViewController(), nullptr);
            EXPECT_FALSE(window->isShowingAlert());
        }
    }

    TEST_F(AlertControllerTest, AlertForAScreenThatWentAwayIsDropped)
    {
        auto screen = make("a");
        show(screen);
        std::vector<std::string> chosen;
        auto first = alertWith("first", chosen);
        screen->present(first, false);
        {
            base::ScopedLogCapture quiet([](std::string_view) {});
            auto gone = make("gone");
            gone->present(alertWith("orphan", chosen), false);
            EXPECT_EQ(window->pendingAlertCount(), 0u) << "a screen off the window presents nothing";
        }
        tapButton(*first, *first->actions().front());
        finishAnimations();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }

    TEST_F(AlertControllerTest, DisabledActionDoesNothingUntilEnabled)
    {
        auto screen = make("a");
        show(screen);
        std::string saved;
        auto alert = AlertController::create("New Folder", std::nullopt);
        alert->addTextField([](TextField& field) {
            field.setPlaceholder("Title");
            field.setText("Old");
        });
        auto save = AlertAction::create(
            "Save", AlertActionStyle::Default, [&](AlertAction&) { saved = alert->textFields().front()->text(); });
        save->setEnabled(false);
        alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Destructive));
        alert->addAction(save);
        alert->textFields().front()->addAction(
            [&](Control&) { save->setEnabled(!alert->textFields().front()->text().empty()); },
            ControlEvent::EditingChanged);
        screen->present(alert, false);
        loop.runUntilIdle();

        tapButton(*alert, *save);
        finishAnimations();
        EXPECT_EQ(screen->presentedViewController(), alert.get()) << "a disabled action keeps the alert up";
        EXPECT_TRUE(alert->textFields().front()->isFirstResponder()) << "the first field is being edited";

        window->sendText(" Photos");
        EXPECT_TRUE(save->isEnabled());
        tapButton(*alert, *save);
        finishAnimations();
        EXPECT_EQ(saved, "Old Photos");
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }

    TEST_F(AlertControllerTest, TapOutsideAnActionSheetChoosesCancel)
    {
        auto screen = make("a");
        show(screen);
        std::vector<std::string> chosen;
        auto sheet = AlertController::create(std::nullopt, std::nullopt, AlertControllerStyle::ActionSheet);
        sheet->addAction(AlertAction::create(
            "Delete", AlertActionStyle::Destructive, [&](AlertAction&) { chosen.push_back("delete"); }));
        sheet->addAction(
            AlertAction::create("Cancel", AlertActionStyle::Cancel, [&](AlertAction&) { chosen.push_back("cancel"); }));
        screen->present(sheet, false);
        loop.runUntilIdle();
        Button* deleteButton = sheet->buttonFor(*sheet->actions().front());
        Button* cancelButton = sheet->buttonFor(*sheet->actions().back());
        ASSERT_TRUE(deleteButton && cancelButton);
        EXPECT_LT(deleteButton->convertRectToView(deleteButton->bounds(), window.get()).maxY(),
            cancelButton->convertRectToView(cancelButton->bounds(), window.get()).minY())
            << "cancel sits at the bottom on its own";
        tapAt({ 195, 100 });
        finishAnimations();
        EXPECT_EQ(chosen, (std::vector<std::string> { "cancel" }));
    }

    TEST_F(AlertControllerTest, TwoAlertButtonsSitSideBySideWithCancelOnTheLeft)
    {
        auto screen = make("a");
        show(screen);
        auto alert = AlertController::create("Title", "Do you want to go back?");
        auto yes = AlertAction::create("Yes");
        auto cancel = AlertAction::create("Cancel", AlertActionStyle::Cancel);
        alert->addAction(yes);
        alert->addAction(cancel);
        screen->present(alert, false);
        alert->view().layoutIfNeeded();
        gfx::Rect yesFrame = alert->buttonFor(*yes)->convertRectToView(alert->buttonFor(*yes)->bounds(), window.get());
        gfx::Rect cancelFrame
            = alert->buttonFor(*cancel)->convertRectToView(alert->buttonFor(*cancel)->bounds(), window.get());
        EXPECT_EQ(yesFrame.minY(), cancelFrame.minY());
        EXPECT_LT(cancelFrame.minX(), yesFrame.minX());
        EXPECT_EQ(yesFrame.width(), AlertController::kAlertWidth / 2);
    }

} // namespace
} // namespace ui::testing

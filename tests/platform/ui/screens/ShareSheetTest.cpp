#include "platform/ui/screens/ShareSheet.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/Pasteboard.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"
#include "tests/support/TempHome.h"

namespace ui::testing {
namespace {

    class ShareSheetTest : public ScreenTest {
    protected:
        ShareSheetTest()
        {
            screen = make("a");
            show(screen);
        }

        Ref<ShareSheet> present(std::vector<ShareItem> items)
        {
            auto sheet = ShareSheet::create(std::move(items));
            sheet->setCompletion([this](bool completed) { outcomes.push_back(completed); });
            screen->present(sheet, true);
            finishAnimations();
            return sheet;
        }

        Button* buttonTitled(View& root, const std::string& title)
        {
            std::function<Button*(View&)> find = [&](View& view) -> Button* {
                if (auto* button = dynamic_cast<Button*>(&view);
                    button && !button->isHidden() && button->currentTitle() == title)
                    return button;
                for (auto& subview : view.subviews()) {
                    if (auto* found = find(*subview))
                        return found;
                }
                return nullptr;
            };
            return find(root);
        }

        testing_support::TempHome home;
        Ref<RecordingController> screen;
        std::vector<bool> outcomes;
    };

    TEST_F(ShareSheetTest, CopyLinkPutsItOnThePasteboardAndCompletesAfterClosing)
    {
        auto sheet = present({ ShareItem::link("https://example.com/app") });
        EXPECT_TRUE(sheet->canCopy());
        EXPECT_FALSE(sheet->canSave());
        EXPECT_EQ(buttonTitled(sheet->view(), "Save a Copy\xE2\x80\xA6"), nullptr) << "nothing to save, no save button";
        sheet->copyToPasteboard();
        EXPECT_EQ(Pasteboard::general().string(), "https://example.com/app");
        EXPECT_TRUE(outcomes.empty()) << "the completion waits for the sheet to go";
        finishAnimations();
        EXPECT_EQ(outcomes, (std::vector<bool> { true }));
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_NE(window->viewWithAccessibilityIdentifier("toast"), nullptr);
        loop.advance(2);
        EXPECT_EQ(window->viewWithAccessibilityIdentifier("toast"), nullptr) << "the toast goes after a moment";
    }

    TEST_F(ShareSheetTest, SavesCopiesWithoutReplacingFiles)
    {
        auto source = home.path() / "photo.png";
        std::ofstream(source) << "bytes";
        auto folder = home.path() / "Downloads";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "photo.png") << "older";
        auto image = gfx::Image::createTransparent({ 4, 4 }).value();
        auto sheet = present({ ShareItem::fileAt(source), ShareItem::imageNamed(image, "Sticker") });
        auto saved = sheet->saveCopies(folder);
        ASSERT_TRUE(saved.hasValue()) << saved.error().toString();
        EXPECT_EQ(
            saved.value(), (std::vector<std::filesystem::path> { folder / "photo (1).png", folder / "Sticker.png" }));
        std::ifstream older(folder / "photo.png");
        std::string content((std::istreambuf_iterator<char>(older)), {});
        EXPECT_EQ(content, "older");
        finishAnimations();
        EXPECT_EQ(outcomes, (std::vector<bool> { true }));
    }

    TEST_F(ShareSheetTest, MissingFolderKeepsTheSheetOpenAndSaysWhy)
    {
        auto source = home.path() / "photo.png";
        std::ofstream(source) << "bytes";
        auto sheet = present({ ShareItem::fileAt(source) });
        auto saved = sheet->saveCopies(home.path() / "missing");
        ASSERT_FALSE(saved.hasValue());
        EXPECT_NE(saved.error().message.find("missing"), std::string::npos);
        finishAnimations();
        EXPECT_TRUE(outcomes.empty());
        EXPECT_EQ(screen->presentedViewController(), sheet.get());
    }

    TEST_F(ShareSheetTest, CancelCompletesWithFalse)
    {
        auto sheet = present({ ShareItem::plainText("hello") });
        Button* cancel = buttonTitled(sheet->view(), "Cancel");
        ASSERT_NE(cancel, nullptr);
        gfx::Point point = cancel->convertPointToView(cancel->bounds().center(), window.get());
        window->sendTouches({ { 1, TouchPhase::Began, point } }, loop.now());
        loop.advance(1.0 / 60);
        window->sendTouches({ { 1, TouchPhase::Ended, point } }, loop.now());
        finishAnimations();
        EXPECT_EQ(outcomes, (std::vector<bool> { false }));
    }

} // namespace
} // namespace ui::testing

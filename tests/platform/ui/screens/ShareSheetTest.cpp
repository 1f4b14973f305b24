/*
 * Exercises the share sheet: which rows it offers for its items, what copying, saving and handing
 * over to the desktop produce, and when it closes. The fixture presents sheets over a shown screen
 * and collects what their completions report. An action that works starts the closing, and its
 * outcome arrives once the animation is over; one that fails leaves the sheet up and reports
 * nothing. Desktop actions go to a recorder that answers within the call, so no real desktop is
 * needed.
 */
#include "platform/ui/screens/ShareSheet.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "platform/base/Paths.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/PopoverPresentationController.h"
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

        // Returns with the sheet fully shown. The screen can present one at a time, so a test that
        // calls this again must first let the previous sheet close. Outcomes of successive sheets
        // add up in one list.
        Ref<ShareSheet> present(std::vector<ShareItem> items)
        {
            auto sheet = ShareSheet::create(std::move(items));
            sheet->setCompletion([this](bool completed) { outcomes.push_back(completed); });
            screen->present(sheet, true);
            finishAnimations();
            return sheet;
        }

        // Searches depth first and returns the first button with exactly this title, or null. A
        // hidden button counts as not offered, but just its own flag is looked at, not those of
        // the views around it.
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
        // One entry for each completion call: true after an action that was carried out, false
        // after a cancel.
        std::vector<bool> outcomes;
    };

    TEST_F(ShareSheetTest, CopyLinkPutsItOnThePasteboardAndCompletesAfterClosing)
    {
        auto sheet = present({ ShareItem::link("https://example.com/app") });
        EXPECT_TRUE(sheet->canCopy());
        EXPECT_FALSE(sheet->canSave());
        EXPECT_EQ(buttonTitled(sheet->view(), "Save a Copy\xE2\x80\xA6"), nullptr) << "nothing to save, no save button";
        // The pasteboard is filled within this call, while the closing it starts still needs the
        // clock.
        sheet->copyToPasteboard();
        EXPECT_EQ(Pasteboard::general().string(), "https://example.com/app");
        EXPECT_TRUE(outcomes.empty()) << "the completion waits for the sheet to go";
        finishAnimations();
        EXPECT_EQ(outcomes, (std::vector<bool> { true }));
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        // Looked up in the window because the sheet is gone by now and the toast has to outlast
        // it. It is still there one second after the copy and gone after three.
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
        // Takes the name the first item would be saved under, which forces a numbered one.
        std::ofstream(folder / "photo.png") << "older";
        auto image = gfx::Image::createTransparent({ 4, 4 }).value();
        auto sheet = present({ ShareItem::fileAt(source), ShareItem::imageNamed(image, "Sticker") });
        auto saved = sheet->saveCopies(folder);
        // The value is read below, so a failed save has to stop the test here and print its error.
        ASSERT_TRUE(saved.hasValue()) << saved.error().toString();
        // Paths come back in the order of the items. "photo.png" is taken and becomes "photo
        // (1).png"; the image has no file, so its name plus ".png" is used, and that is free.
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
        // The folder was never made, and saving must report that instead of creating it.
        auto saved = sheet->saveCopies(home.path() / "missing");
        ASSERT_FALSE(saved.hasValue());
        EXPECT_NE(saved.error().message.find("missing"), std::string::npos);
        // Gives a closing time to finish if one had been started by mistake; without this the
        // checks below would pass too early.
        finishAnimations();
        EXPECT_TRUE(outcomes.empty());
        EXPECT_EQ(screen->presentedViewController(), sheet.get());
    }

    // The desktop's ways, recorded; each answers with what the test sets.
    struct RecordedDesktop {
        // The bytes handed over, each with the media type they were offered as.
        std::vector<std::pair<std::vector<uint8_t>, std::string>> copied;
        std::vector<std::filesystem::path> opened;
        std::vector<std::filesystem::path> shown;
        // The answer for every action. It starts out as success; a test puts an error here to make
        // them fail.
        base::Expected<void> answer {};

        // Notes each request in the RecordedDesktop it refers to and answers before returning. It
        // holds a plain reference, so that object has to be alive whenever the sheet uses these
        // actions.
        class Actions final : public ShareSheet::DesktopActions {
        public:
            explicit Actions(RecordedDesktop& desktop)
                : m_desktop(desktop)
            {
            }
            void copyData(std::vector<uint8_t> data, std::string type, Completion done) override
            {
                m_desktop.copied.emplace_back(std::move(data), std::move(type));
                done(m_desktop.answer);
            }
            void openWith(std::filesystem::path file, Completion done) override
            {
                m_desktop.opened.push_back(std::move(file));
                done(m_desktop.answer);
            }
            void showInFolder(std::filesystem::path file, Completion done) override
            {
                m_desktop.shown.push_back(std::move(file));
                done(m_desktop.answer);
            }

        private:
            RecordedDesktop& m_desktop;
        };
        // Each call makes a new object, but all of them write into this one record.
        std::shared_ptr<ShareSheet::DesktopActions> actions() { return std::make_shared<Actions>(*this); }
    };

    TEST_F(ShareSheetTest, DesktopRowsAreOfferedForWhatTheItemsAre)
    {
        struct Case {
            const char* name;
            std::vector<ShareItem> items;
            // Whether the sheet offers to copy the picture itself.
            bool copyPicture;
            // Expected for both "Open With" and "Show in Folder", which are offered together
            // because each needs a file.
            bool open;
        };
        auto gif = home.path() / "Vantor.gif";
        // Just the start of a GIF, not a picture that could be decoded, so the rows must be
        // decided without decoding it. The movie below is a stub in the same way.
        std::ofstream(gif) << "GIF89a....";
        auto movie = home.path() / "clip.mp4";
        std::ofstream(movie) << "....ftypisom";
        auto image = gfx::Image::createTransparent({ 4, 4 }).value();
        // A video is a file but not a picture, so it can be opened and not copied as one. A link
        // is neither, so it gets none of these rows.
        const Case cases[] = {
            { "image", { ShareItem::imageNamed(image, "Vantor") }, true, true },
            { "gif file", { ShareItem::fileAt(gif) }, true, true },
            { "video", { ShareItem::fileAt(movie) }, false, true },
            { "link", { ShareItem::link("https://example.com") }, false, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto sheet = present(c.items);
            EXPECT_EQ(sheet->canCopyPicture(), c.copyPicture);
            EXPECT_EQ(buttonTitled(sheet->view(), "Copy Picture") != nullptr, c.copyPicture);
            EXPECT_EQ(buttonTitled(sheet->view(), "Open With\xE2\x80\xA6") != nullptr, c.open);
            EXPECT_EQ(buttonTitled(sheet->view(), "Show in Folder") != nullptr, c.open);
            // Closes this sheet, as the screen would refuse the next one while it is still
            // presented.
            sheet->cancel();
            finishAnimations();
        }
    }

    TEST_F(ShareSheetTest, TheDesktopGetsThePictureItselfOrItsFile)
    {
        RecordedDesktop desktop;
        // Width and height differ, so a mix-up of the two would show in the decoded size.
        auto image = gfx::Image::createTransparent({ 4, 3 }).value();
        auto sheet = present({ ShareItem::imageNamed(image, "Vantor") });
        // Swapped in before any action is used, so that nothing reaches the real desktop.
        sheet->setDesktopActionsForTesting(desktop.actions());
        sheet->copyPicture();
        ASSERT_EQ(desktop.copied.size(), 1u);
        EXPECT_EQ(desktop.copied[0].second, "image/png");
        // Decoding the bytes shows that the desktop got a real image that matches its media type,
        // not a path or a name.
        auto decoded = gfx::decodeImage(desktop.copied[0].first);
        ASSERT_TRUE(decoded.hasValue());
        EXPECT_EQ(decoded.value()->pixelSize(), (gfx::IntSize { 4, 3 }));
        finishAnimations();
        EXPECT_EQ(outcomes, (std::vector<bool> { true }));

        // Open with and show in folder hand over one PNG file in the scratch folder, never one another share made.
        std::vector<std::filesystem::path> files;
        // Opening comes first and last, so the same action is used twice on the same image and
        // name, and the two files can be compared.
        for (bool open : { true, false, true }) {
            // Emptied each round, so that exactly one file is expected per share.
            desktop.opened.clear();
            desktop.shown.clear();
            auto next = present({ ShareItem::imageNamed(image, "Vantor") });
            next->setDesktopActionsForTesting(desktop.actions());
            if (open)
                next->openWithOtherApp();
            else
                next->showInFolder();
            auto& handed = open ? desktop.opened : desktop.shown;
            ASSERT_EQ(handed.size(), 1u);
            EXPECT_EQ(handed[0].parent_path(), base::Paths::tmp() / "Shared");
            EXPECT_EQ(handed[0].extension(), ".png");
            // The file must still be there after the hand-over, because another program would read
            // it later.
            EXPECT_TRUE(std::filesystem::exists(handed[0]));
            files.push_back(handed[0]);
            finishAnimations();
        }
        // Equal names must not lead to the same path, or a later share would replace a file that
        // another program may still be reading.
        EXPECT_NE(files[0], files[2]);
    }

    TEST_F(ShareSheetTest, AFailingDesktopActionKeepsTheSheetAndSaysWhy)
    {
        RecordedDesktop desktop;
        desktop.answer = base::makeError(base::ErrorCode::Unsupported, "xdg-open is not installed");
        auto source = home.path() / "photo.png";
        std::ofstream(source) << "bytes";
        auto sheet = present({ ShareItem::fileAt(source) });
        sheet->setDesktopActionsForTesting(desktop.actions());
        sheet->openWithOtherApp();
        // An item that already is a file is handed over under its own path, with no copy in the
        // scratch folder.
        EXPECT_EQ(desktop.opened, std::vector<std::filesystem::path> { source });
        finishAnimations();
        EXPECT_TRUE(outcomes.empty());
        EXPECT_EQ(screen->presentedViewController(), sheet.get());
        // Looks through the whole sheet for a label with exactly the error's message, which means
        // the reason is shown as it came from the desktop.
        std::function<bool(View&)> showsText = [&](View& view) {
            if (auto* label = dynamic_cast<Label*>(&view); label && label->text() == "xdg-open is not installed")
                return true;
            for (auto& subview : view.subviews()) {
                if (showsText(*subview))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(showsText(sheet->view()));
    }

    TEST_F(ShareSheetTest, CancelCompletesWithFalse)
    {
        auto sheet = present({ ShareItem::plainText("hello") });
        Button* cancel = buttonTitled(sheet->view(), "Cancel");
        ASSERT_NE(cancel, nullptr);
        // Touches are sent in window coordinates, while the button's bounds are in its own.
        gfx::Point point = cancel->convertPointToView(cancel->bounds().center(), window.get());
        // Goes through the window's touch handling instead of calling cancel(), so it also covers
        // that the button is reachable and wired up. The touch goes down and is lifted at the same
        // point 1/60 of a second later.
        window->sendTouches({ { 1, TouchPhase::Began, point } }, loop.now());
        loop.advance(1.0 / 60);
        window->sendTouches({ { 1, TouchPhase::Ended, point } }, loop.now());
        finishAnimations();
        EXPECT_EQ(outcomes, (std::vector<bool> { false }));
    }

    TEST_F(ShareSheetTest, OnAPadItIsAPopoverPointingAtItsButton)
    {
        // Has to come before the new window is created, as the fixture's own window was made for a
        // phone. The fixture's destructor sets the phone configuration again.
        Screen::main().configure(Screen::Configuration::pad());
        window = Window::create();
        // The fixture's screen belongs to the window just replaced, so the new one needs a root of
        // its own.
        auto pad = make("pad");
        show(pad);
        // Low in the window, with its top at 1000, so that the popover opens above it.
        auto source = View::create({ 420, 1000, 380, 56 });
        pad->view().addSubview(source);
        auto sheet = ShareSheet::create({ ShareItem::plainText("hello") });
        sheet->popoverPresentationController()->setSourceView(source);
        pad->present(sheet, true);
        finishAnimations();

        gfx::Rect frame = sheet->view().frame();
        EXPECT_LE(frame.maxY(), source->frame().minY()) << "opens above its button, clear of it";
        Button* cancel = buttonTitled(sheet->view(), "Cancel");
        ASSERT_NE(cancel, nullptr);
        // The box that holds the buttons fills the sheet's view exactly, and the next check has
        // Cancel reach its bottom edge, so no empty space is left around them.
        EXPECT_EQ(cancel->superview()->frame(), sheet->view().bounds()) << "the sheet's box is the popover itself";
        EXPECT_EQ(cancel->frame().maxY(), sheet->view().bounds().height());

        // Searched from the window rather than from the sheet, so the arrow is found wherever in
        // the window it is placed.
        std::function<View*(View&)> arrowIn = [&](View& view) -> View* {
            if (view.accessibilityIdentifier() == "popoverArrow")
                return &view;
            for (auto& subview : view.subviews()) {
                if (auto* found = arrowIn(*subview))
                    return found;
            }
            return nullptr;
        };
        View* arrow = arrowIn(*window);
        ASSERT_NE(arrow, nullptr) << "an arrow points at the button";
        EXPECT_FALSE(arrow->isHidden());
        // A view's centre is given in its superview's coordinates, so the conversion starts from
        // there and not from the arrow itself.
        gfx::Point centre = arrow->superview()->convertPointToView(arrow->center(), window.get());
        // The source spans x 420 to 800, so the arrow is expected at 610, and its centre one arrow
        // depth above the top edge at 1000.
        EXPECT_DOUBLE_EQ(centre.x, source->frame().midX());
        EXPECT_DOUBLE_EQ(centre.y, source->frame().minY() - PopoverPresentationController::kArrowDepth);
    }

} // namespace
} // namespace ui::testing

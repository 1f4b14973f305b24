/*
 * Exercises buttons and image views through their public calls: which title, image and colour a
 * state shows, where the content is laid out, and what a tap sets off. Tests that tap first add
 * the button to the fixture's window, while layout tests call layoutIfNeeded on a free-standing
 * button and read the frames. The expected frames follow from the sizes given in each test, so
 * changing a size means working them out again.
 */
#include "platform/ui/controls/Button.h"

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/MenuView.h"
#include "tests/platform/ui/controls/ControlTestSupport.h"

namespace ui::testing {
namespace {

    using ButtonTest = WindowTest;

    // The pixels do not matter to these tests, just the size and which image object is shown.
    Ref<gfx::Image> imageOfSize(int width, int height)
    {
        return gfx::Image::createTransparent({ width, height }).value();
    }

    TEST_F(ButtonTest, StatesWithoutTheirOwnValueShowTheNormalOne)
    {
        auto button = Button::create(ButtonType::Custom, { 0, 0, 100, 40 });
        auto normal = imageOfSize(10, 10);
        auto selected = imageOfSize(12, 12);
        button->setTitle(std::string("Play"));
        button->setTitle(std::string("Pause"), ControlState::Selected);
        button->setImage(normal);
        button->setImage(selected, ControlState::Selected);
        // Set for Disabled alone, so that the disabled and selected button below has to look up
        // its title and its colour in different states.
        button->setTitleColor(gfx::Color(1, 0, 0), ControlState::Disabled);

        EXPECT_EQ(button->currentTitle(), "Play");
        EXPECT_EQ(button->currentImage(), normal);
        EXPECT_EQ(button->currentTitleColor(), DynamicColor(gfx::Color::white())) << "custom buttons default to white";
        button->setSelected(true);
        EXPECT_EQ(button->currentTitle(), "Pause");
        EXPECT_EQ(button->currentImage(), selected);
        // The label itself must follow the state, not just the value that currentTitle works out.
        EXPECT_EQ(button->titleLabel().text(), "Pause");
        button->setEnabled(false);
        EXPECT_EQ(button->currentTitle(), "Pause") << "disabled and selected falls back to selected";
        // Each property falls back on its own: there is no colour for Selected, so the Disabled
        // red is used while the title still comes from Selected.
        EXPECT_EQ(button->currentTitleColor(), DynamicColor(gfx::Color(1, 0, 0)));
        EXPECT_FALSE(button->title(ControlState::Highlighted)) << "the per-state getter does not fall back";
    }

    TEST_F(ButtonTest, TapSendsTouchUpInsideUnlessDisabled)
    {
        auto button = Button::create(ButtonType::System, { 10, 10, 100, 44 });
        button->setTitle(std::string("OK"));
        window->addSubview(button);
        int taps = 0;
        button->addAction([&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
        tap(*button);
        EXPECT_EQ(taps, 1);
        button->setEnabled(false);
        tap(*button);
        // Still 1, so the second tap sent nothing.
        EXPECT_EQ(taps, 1);
    }

    TEST_F(ButtonTest, ContentIsCentredImageBeforeTitle)
    {
        auto button = Button::create(ButtonType::Custom, { 0, 0, 200, 40 });
        // A fixed test font gives the title a known width, on which the numbers below depend.
        button->titleLabel().setFont(testFont(10));
        button->setTitle(std::string("HIox"));
        button->setImage(imageOfSize(20, 20));
        button->setImageTitleSpacing(4);
        button->layoutIfNeeded();
        // The width is image 20 + spacing 4 + title 21 = 45, and the height is that of the image.
        EXPECT_EQ(button->intrinsicContentSize(), gfx::Size(45, 20));
        // The 45 points of content are centred in 200, so the image starts at (200 - 45) / 2 =
        // 77.5, and the title follows at 77.5 + 20 + 4 = 101.5.
        EXPECT_EQ(button->imageView().frame(), gfx::Rect(77.5, 10, 20, 20));
        EXPECT_EQ(button->titleLabel().frame().origin.x, 101.5);
    }

    TEST_F(ButtonTest, ImageTooBigIsShrunkToFitKeepingItsShape)
    {
        struct Case {
            const char* name;
            gfx::Size image;
            gfx::Rect frame;
        };
        // The tighter side sets one scale for both, and the result is centred. For 304 x 244 in a
        // 40 point square the scale is 40 / 304, giving a height of 32.1053 and a top of (40 -
        // 32.1053) / 2 = 3.9474. An image that fits is not enlarged.
        const Case cases[] = {
            { "fits", { 20, 10 }, { 10, 15, 20, 10 } },
            { "too tall", { 40, 120 }, { 13.3333, 0, 13.3333, 40 } },
            { "too wide", { 80, 20 }, { 0, 15, 40, 10 } },
            { "too wide and tall", { 304, 244 }, { 0, 3.9474, 40, 32.1053 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto button = Button::create(ButtonType::Custom, { 0, 0, 40, 40 });
            button->setImage(imageOfSize(c.image.width, c.image.height));
            button->layoutIfNeeded();
            auto frame = button->imageView().frame();
            EXPECT_NEAR(frame.minX(), c.frame.minX(), 1e-3);
            EXPECT_NEAR(frame.minY(), c.frame.minY(), 1e-3);
            EXPECT_NEAR(frame.width(), c.frame.width(), 1e-3);
            EXPECT_NEAR(frame.height(), c.frame.height(), 1e-3);
        }
    }

    TEST_F(ButtonTest, MenuAsPrimaryActionOpensOnTouchAndRunsTheChoice)
    {
        auto button = Button::create(ButtonType::System, { 100, 100, 44, 44 });
        window->addSubview(button);
        std::vector<std::string> chosen;
        Menu menu { "Folder", {} };
        menu.actions.push_back({ "Rename", "square.and.pencil", false, false, [&] { chosen.push_back("rename"); } });
        menu.actions.push_back({ "Delete", "trash", true, false, [&] { chosen.push_back("delete"); } });
        button->setMenu(menu);
        button->setShowsMenuAsPrimaryAction(true);
        tap(*button);
        MenuView* open = button->menuView();
        // Stops the test here if no menu opened, since open is dereferenced next.
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->superview(), window.get());
        // The button ends at 100 + 44 = 144.
        EXPECT_GE(open->listFrame().minY(), 144) << "the list opens below the button";
        // The second row is "Delete", under the title row.
        gfx::Rect list = open->listFrame();
        // Rows are counted from below the title, so 1.5 row heights is the middle of the second
        // one. Choosing it closes the menu, so open must not be used after this tap.
        tap(*open, { list.midX(), list.minY() + MenuView::kTitleHeight + MenuView::kRowHeight * 1.5 });
        EXPECT_EQ(chosen, (std::vector<std::string> { "delete" }));
        EXPECT_EQ(button->menuView(), nullptr);

        tap(*button);
        ASSERT_NE(button->menuView(), nullptr);
        tap(*window, { 20, 800 });
        EXPECT_EQ(button->menuView(), nullptr) << "a tap outside closes it";
        // Closing the menu from outside runs no action, so the earlier choice is still the only
        // one.
        EXPECT_EQ(chosen.size(), 1u);
    }

    TEST(ImageViewTest, ShowsItsImageAtItsSizeInPoints)
    {
        // 60 x 40 pixels at scale 2 make 30 x 20 points, the size the view takes on.
        auto image = gfx::Image::createTransparent({ 60, 40 }, 2).value();
        auto view = ImageView::create(image);
        EXPECT_EQ(view->frame(), gfx::Rect(0, 0, 30, 20));
        EXPECT_EQ(view->intrinsicContentSize(), gfx::Size(30, 20));
        EXPECT_EQ(view->layer().contents(), image);
        EXPECT_EQ(view->layer().contentsScale(), 2);
        // Image views start out ignoring touches, unlike the buttons above.
        EXPECT_FALSE(view->isUserInteractionEnabled());
        view->setContentMode(ContentMode::ScaleAspectFill);
        EXPECT_EQ(view->layer().contentsGravity(), ContentsGravity::ResizeAspectFill);
        auto highlighted = gfx::Image::createTransparent({ 10, 10 }).value();
        view->setHighlightedImage(highlighted);
        view->setHighlighted(true);
        EXPECT_EQ(view->layer().contents(), highlighted);
        // The highlighted image is still set and the view still highlighted, yet no intrinsic size
        // is left: it comes from the normal image.
        view->setImage(nullptr);
        EXPECT_EQ(view->intrinsicContentSize(), gfx::Size(View::kNoIntrinsicMetric, View::kNoIntrinsicMetric));
    }

} // namespace
} // namespace ui::testing

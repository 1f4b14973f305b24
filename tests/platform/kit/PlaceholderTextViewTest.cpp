#include "platform/kit/PlaceholderTextView.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/Label.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace {

using kit::PlaceholderTextView;

// Counts pixels of a pure red, the placeholder colour used here.
int redPixels(const gfx::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            gfx::Pixel p = image.pixelAt(x, y);
            count += p.a > 200 && p.r > 200 && p.g < 60 && p.b < 60 ? 1 : 0;
        }
    }
    return count;
}

class PlaceholderTextViewTest : public ui::testing::ScreenTest {
protected:
    PlaceholderTextViewTest()
    {
        auto root = make("root");
        show(root);
        view = PlaceholderTextView::create({ 20, 100, 240, 120 });
        view->setPlaceholder("Enter your text");
        view->setPlaceholderColor(gfx::Color(1, 0, 0));
        view->setPlaceholderFont(text::Font::systemFont(22));
        view->setTextDidChange([this](PlaceholderTextView&) { ++changes; });
        root->view().addSubview(view);
    }

    int placeholderPixels()
    {
        view->layoutIfNeeded();
        return redPixels(*ui::testing::renderLayer(view->layer(), view->bounds().size, 1));
    }

    Ref<PlaceholderTextView> view;
    int changes { 0 };
};

TEST_F(PlaceholderTextViewTest, PlaceholderShowsExactlyWhileTheTextIsEmpty)
{
    EXPECT_TRUE(view->isShowingPlaceholder());
    EXPECT_GT(placeholderPixels(), 20);

    // From code: no callback, but the placeholder follows.
    view->setText("Hello");
    EXPECT_FALSE(view->isShowingPlaceholder());
    EXPECT_EQ(placeholderPixels(), 0);
    view->setText("");
    EXPECT_GT(placeholderPixels(), 20);
    EXPECT_EQ(changes, 0);

    // Typing and deleting: the callback hears each edit.
    ASSERT_TRUE(view->becomeFirstResponder());
    view->insertText("A");
    EXPECT_EQ(placeholderPixels(), 0);
    view->deleteBackward();
    EXPECT_TRUE(view->isShowingPlaceholder());
    EXPECT_GT(placeholderPixels(), 20);
    EXPECT_EQ(changes, 2);

    // Another text view's edits are not ours.
    auto other = ui::TextView::create({ 0, 0, 100, 40 });
    view->superview()->addSubview(other);
    ASSERT_TRUE(other->becomeFirstResponder());
    other->insertText("x");
    EXPECT_EQ(changes, 2);
}

// The leftmost column holding a placeholder pixel, -1 when none does.
int firstRedColumn(const gfx::Image& image)
{
    for (int x = 0; x < image.pixelWidth(); ++x) {
        for (int y = 0; y < image.pixelHeight(); ++y) {
            gfx::Pixel p = image.pixelAt(x, y);
            if (p.a > 200 && p.r > 200 && p.g < 60 && p.b < 60)
                return x;
        }
    }
    return -1;
}

// The caret of an empty field stands where the placeholder starts, whatever the alignment: never inside it.
TEST_F(PlaceholderTextViewTest, TheEmptyCaretStandsAtThePlaceholdersStart)
{
    struct Case {
        const char* name;
        text::TextAlignment alignment;
    };
    const Case cases[] = {
        { "left", text::TextAlignment::Left },
        { "centre", text::TextAlignment::Center },
        { "right", text::TextAlignment::Right },
    };
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setTextAlignment(c.alignment);
        view->insertText("A");
        view->deleteBackward();
        view->layoutIfNeeded();
        int start = firstRedColumn(*ui::testing::renderLayer(view->layer(), view->bounds().size, 1));
        ASSERT_GE(start, 0);
        EXPECT_NEAR(view->caretRect().minX(), start, 3);
    }
    // With no placeholder the caret keeps to the alignment: the middle of a centred field.
    view->setTextAlignment(text::TextAlignment::Center);
    view->setPlaceholder("");
    view->layoutIfNeeded();
    auto inset = view->textContainerInset();
    EXPECT_DOUBLE_EQ(view->caretRect().minX(), inset.left + (240 - inset.left - inset.right) / 2);
}

TEST_F(PlaceholderTextViewTest, AnEmptyPlaceholderShowsNothing)
{
    view->setPlaceholder("");
    EXPECT_FALSE(view->isShowingPlaceholder());
    EXPECT_EQ(placeholderPixels(), 0);
}

} // namespace

#include "platform/ui/controls/TextView.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/controls/ControlTestSupport.h"

namespace ui::testing {
namespace {

    class RecordingTextViewDelegate : public TextViewDelegate {
    public:
        int changes { 0 };
        bool refuse { false };
        bool textViewShouldChangeText(TextView&, text::TextRange, std::string_view) override { return !refuse; }
        void textViewDidChange(TextView&) override { ++changes; }
    };

    class TextViewTest : public WindowTest {
    protected:
        TextViewTest()
        {
            view = TextView::create({ 0, 0, 100, 40 });
            view->setFont(testFont(10));
            view->setTextContainerInset({ 0, 0, 0, 0 });
            view->setDelegate(&delegate);
            window->addSubview(view);
        }
        ~TextViewTest() override { view->setDelegate(nullptr); }

        RecordingTextViewDelegate delegate;
        Ref<TextView> view;
    };

    TEST_F(TextViewTest, TypingGrowsTheContentAndReturnStartsANewLine)
    {
        tap(*view);
        ASSERT_TRUE(view->isFirstResponder());
        window->sendText("HIox");
        window->sendKeyEvent({ Key::Return });
        window->sendText("Io");
        EXPECT_EQ(view->text(), "HIox\nIo");
        EXPECT_EQ(delegate.changes, 3);
        view->layoutIfNeeded();
        EXPECT_EQ(view->contentSize(), gfx::Size(100, 20));
        EXPECT_EQ(view->caretRect().origin, gfx::Point(9, 10));
        window->sendKeyEvent({ Key::Up });
        EXPECT_EQ(view->selectedRange(), text::TextRange(2, 0)) << "up keeps the caret's x";
    }

    TEST_F(TextViewTest, LongTextScrollsToKeepTheCaretInView)
    {
        view->becomeFirstResponder();
        for (int line = 0; line < 8; ++line) {
            window->sendText("HIox");
            window->sendKeyEvent({ Key::Return });
        }
        view->layoutIfNeeded();
        EXPECT_EQ(view->contentSize().height, 90);
        EXPECT_EQ(view->contentOffset().y, 50) << "the caret's line at the bottom edge";
    }

    TEST_F(TextViewTest, RefusedChangesAndNonEditableViewsLeaveTheText)
    {
        view->setText("HIox");
        view->becomeFirstResponder();
        delegate.refuse = true;
        window->sendText("x");
        EXPECT_EQ(view->text(), "HIox");
        delegate.refuse = false;
        view->setEditable(false);
        EXPECT_FALSE(view->isFirstResponder());
        EXPECT_EQ(delegate.changes, 0);
    }

} // namespace
} // namespace ui::testing

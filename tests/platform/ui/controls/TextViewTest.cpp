/*
 * Exercises a multi-line text view in a 100 by 40 frame: selecting by tap, typing across lines,
 * underlining, scrolling to the caret and refusing edits. The fixture removes the container inset,
 * so text starts at 0, 0 and positions follow directly from the test face's advances and 10 point
 * lines. Input goes through the window, while the delegate counts accepted changes and can refuse
 * them. The underline test instead compares renderings of the layer.
 */
#include "platform/ui/controls/TextView.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/controls/ControlTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    class RecordingTextViewDelegate : public TextViewDelegate {
    public:
        int changes { 0 };
        bool refuse { false };
        bool textViewShouldChangeText(TextView&, text::TextRange, std::string_view) override { return !refuse; }
        void textViewDidChange(TextView&) override { ++changes; }
    };

    class TextViewTest : public TextControlTest<TextView, RecordingTextViewDelegate> {
    protected:
        TextViewTest()
            : TextControlTest(TextView::create({ 0, 0, 100, 40 }))
        {
            view->setTextContainerInset({ 0, 0, 0, 0 });
        }

        Ref<TextView>& view { control };
    };

    TEST_F(TextViewTest, DoubleTapInTheTextBeingEditedSelectsAWord)
    {
        view->setText("Hello big");
        view->setSelectedRange({ 6, 0 });
        // Two points right of the caret before the "b", close enough that a single tap still puts
        // the caret back at 6.
        gfx::Point onB = view->caretRect().center() + gfx::Point(2, 0);
        tap(*view, onB);
        EXPECT_EQ(view->selectedRange(), text::TextRange(6, 0)) << "one tap places the caret";
        tap(*view, onB);
        EXPECT_EQ(view->selectedRange(), text::TextRange(6, 3));
        view->resignFirstResponder();
    }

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

    // The underline runs under the whole text, in the rows below the glyphs; switching it off restores the
    // plain drawing.
    TEST_F(TextViewTest, UnderlineIsDrawnUnderTheWholeText)
    {
        view->setText("HI HI");
        view->setTextColor(DynamicColor(gfx::Color::black()));
        view->layoutIfNeeded();
        // Inked pixels per row, and the horizontal span of all ink.
        struct Ink {
            std::vector<int> rows = std::vector<int>(20, 0);
            // Start values outside the picture: with no ink at all, right stays below left and the
            // assertion on the plain drawing fails.
            int left { 100 }, right { -1 };
        };
        auto ink = [&] {
            auto image = renderLayer(view->layer(), { 100, 20 }, 1);
            Ink found;
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 100; ++x) {
                    // Ink is judged by opacity alone, so this works only while the view draws no
                    // opaque background.
                    if (image->pixelAt(x, y).a > 128) {
                        ++found.rows[y];
                        found.left = std::min(found.left, x);
                        found.right = std::max(found.right, x);
                    }
                }
            }
            return found;
        };
        auto plain = ink();
        ASSERT_GT(plain.right, plain.left);
        view->setUnderlined(true);
        EXPECT_TRUE(view->isUnderlined());
        auto underlined = ink();
        // A row empty under the glyphs now carries ink across most of the text's width.
        int widest = 0;
        for (int y = 0; y < 20; ++y) {
            if (plain.rows[y] == 0)
                widest = std::max(widest, underlined.rows[y]);
        }
        // If the plain ink ran from column 0 to 20, a formerly blank row would need at least 16
        // inked pixels. That is more than the marks of single glyphs could give, so the line has
        // to run on under the space.
        EXPECT_GE(widest, (plain.right - plain.left) * 8 / 10) << "no underline row";
        view->setUnderlined(false);
        EXPECT_EQ(ink().rows, plain.rows);
    }

    // Eight returns make nine lines, the last one empty and holding the caret, so the content is
    // 90 high. Showing its bottom in a 40 high view takes an offset of 90 - 40 = 50.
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

    // The count stays at 0 because neither the text set from code nor the refused "x" is reported.
    // Turning editing off also takes the focus away from a view that has it.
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

    // A paste or typing past the owner's bound is refused before the text changes, and the owner hears why; the
    // delegate is not asked and hears of no change.
    TEST_F(TextViewTest, EditsAreHeldToTheOwnersBound)
    {
        expectEditsHeldToABound(*window, *view);
        // Three of the helper's six cases are accepted: typing within, the paste over a selection
        // and the delete. The fourth change is the "f" typed after the bound is lifted.
        EXPECT_EQ(delegate.changes, 4) << "the edits taken";
    }

} // namespace
} // namespace ui::testing

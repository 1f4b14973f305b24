/*
 * Edits and draws wrapped text inside a scroll view, with one cached layout that drawing,
 * hit-testing, the caret and the content height all read. Changes of text, font, alignment or
 * inset go through textDidChange, which drops the cache; layout() itself notices a new width or
 * colour. User edits pass through replaceFromUser, which asks the bound and the delegate first,
 * while caret moves by key or touch end in selectionDidChange, which scrolls and tells the
 * delegate. The layout knows nothing of m_textInset, so points are shifted by it on the way in and
 * out.
 */
#include "platform/ui/controls/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Strings.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

namespace {

    constexpr double kCaretWidth = 2;

} // namespace

Ref<TextView> TextView::create(gfx::Rect frame)
{
    return base::makeRef<TextView>(frame);
}

TextView::TextView(gfx::Rect frame)
    : ScrollView(frame)
    , m_font(text::Font::defaultFont())
{
    setAlwaysBounceVertical(false);
}

TextView::~TextView() = default;

void TextView::setDelegate(TextViewDelegate* delegate)
{
    // The same delegate is held twice, here for the text and in the base class for scrolling; both
    // must be set together, also when clearing.
    m_textDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TextView::setText(std::string text)
{
    m_model.setText(std::move(text));
    textDidChange();
}

void TextView::setFont(std::optional<text::Font> font)
{
    m_font = font.value_or(text::Font::defaultFont());
    textDidChange();
}

void TextView::setTextColor(DynamicColor color)
{
    m_textColor = color;
    // No need to drop the layout: layout() compares the resolved colour and rebuilds when it
    // differs.
    setNeedsDisplay();
}

void TextView::setTextAlignment(text::TextAlignment alignment)
{
    m_alignment = alignment;
    textDidChange();
}

void TextView::setUnderlined(bool underlined)
{
    if (m_underlined == underlined)
        return;
    m_underlined = underlined;
    // Same text and width: the cached layout would be kept.
    m_layout = nullptr;
    setNeedsDisplay();
}

void TextView::setTintColor(DynamicColor color)
{
    m_tintColor = color;
    setNeedsDisplay();
}

void TextView::setTextContainerInset(gfx::EdgeInsets inset)
{
    m_textInset = inset;
    // Left and right change the wrapping width, top and bottom only the content height, so a new
    // layout pass is needed in either case.
    textDidChange();
}

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    // A view that is still selectable can become first responder again later; it then shows a
    // selection but no caret.
    if (!editable && isFirstResponder())
        resignFirstResponder();
}

void TextView::textDidChange()
{
    // Ends the life of any reference layout() has returned; the next call builds a new one.
    m_layout = nullptr;
    setNeedsLayout();
    setNeedsDisplay();
}

const text::TextLayout& TextView::layout() const
{
    double width = std::max(0.0, bounds().width() - m_textInset.left - m_textInset.right);
    gfx::Color color = m_textColor.resolved();
    // The colour is part of the layout's attributes and may resolve differently later, so it is
    // checked at each use just like the width.
    if (!m_layout || m_layoutWidth != width || m_layoutColor != color) {
        text::TextAttributes attributes;
        attributes.font = m_font;
        attributes.foregroundColor = color;
        text::ParagraphStyle style;
        style.alignment = m_alignment;
        attributes.paragraphStyle = style;
        if (m_underlined)
            attributes.underlineStyle = text::UnderlineStyle::Single;
        text::TextContainer container;
        // Lines wrap at the width, but the height is unlimited because the view scrolls.
        container.size = { width, text::TextContainer::kUnlimitedExtent };
        m_layout = std::make_unique<text::TextLayout>(text::AttributedString(m_model.text(), attributes), container);
        m_layoutWidth = width;
        m_layoutColor = color;
    }
    return *m_layout;
}

void TextView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // An empty text still gets the height of one line. A line of 20 with insets of 8 above and
    // below gives 36, and the small amount taken off before rounding up keeps 36.0000001 from
    // becoming 37.
    double height = std::max(m_font.lineHeight(), layout().usedRect().maxY());
    // Whole points, without letting rounding noise add one.
    setContentSize({ bounds().width(), std::ceil(height + m_textInset.top + m_textInset.bottom - 1e-6) });
}

gfx::Rect TextView::caretRect() const
{
    const text::TextLayout& textLayout = layout();
    size_t caret = m_model.caret();
    double lineHeight = m_font.lineHeight();
    gfx::Point origin { m_textInset.left, m_textInset.top };
    const std::string& string = m_model.text();
    // After a final line break the caret stands on the empty line below.
    if (string.empty() || (caret == m_model.length() && string.back() == '\n')) {
        double width = std::max(0.0, bounds().width() - m_textInset.left - m_textInset.right);
        // The qualified call bypasses any override, so a subclass can move the caret of an empty
        // text without moving it on an empty last line.
        double x = string.empty() ? emptyTextCaretX(width) : TextView::emptyTextCaretX(width);
        double y = 0;
        if (!string.empty()) {
            auto& lines = textLayout.lines();
            // The layout may list the empty last line itself: for "ab\n" that line starts at 3,
            // the text's length, and its top is used. Otherwise the caret goes just below the used
            // area.
            y = !lines.empty() && lines.back().range.location >= m_model.length() ? lines.back().rect.minY()
                                                                                  : textLayout.usedRect().maxY();
        }
        return { origin.x + x, origin.y + y, kCaretWidth, lineHeight };
    }
    gfx::Rect rect = textLayout.caretRect(caret);
    // A caret rectangle without height would be invisible, so the font's line height stands in.
    return { origin.x + rect.minX(), origin.y + rect.minY(), kCaretWidth,
        rect.height() > 0 ? rect.height() : lineHeight };
}

// The result is relative to the text area; caretRect adds the left inset. Alignments other than
// centre and right start at 0.
double TextView::emptyTextCaretX(double width) const
{
    if (m_alignment == text::TextAlignment::Center)
        return width / 2;
    if (m_alignment == text::TextAlignment::Right)
        return width;
    return 0;
}

size_t TextView::indexAt(gfx::Point point) const
{
    if (m_model.length() == 0)
        return 0;
    const text::TextLayout& textLayout = layout();
    gfx::Point inLayout { point.x - m_textInset.left, point.y - m_textInset.top };
    // A point below the laid-out text means the empty line after the final break, which is the end
    // of the text.
    if (m_model.text().back() == '\n' && inLayout.y >= textLayout.usedRect().maxY())
        return m_model.length();
    return textLayout.insertionIndexAt(inLayout);
}

void TextView::setSelectedRange(text::TextRange range)
{
    m_model.setSelectedRange(range);
    setNeedsDisplay();
}

void TextView::selectionDidChange()
{
    setNeedsDisplay();
    // Brings the content size up to date before scrolling, since the caret may be on a line that
    // has only just been added.
    layoutIfNeeded();
    // The negative inset makes the rectangle taller, so the margin shows too: a caret 20 high with
    // a bottom inset of 8 asks for 36 points.
    scrollRectToVisible(caretRect().insetBy(0, -m_textInset.bottom), false);
    if (m_textDelegate)
        m_textDelegate->textViewDidChangeSelection(*this);
}

bool TextView::replaceFromUser(text::TextRange range, std::string_view replacement)
{
    // Checked here and not only at focus, because a view that is merely selectable can be first
    // responder and receive keys that edit.
    if (!m_editable)
        return false;
    if (!m_model.admits(range, replacement))
        return false;
    if (m_textDelegate && !m_textDelegate->textViewShouldChangeText(*this, range, replacement))
        return false;
    // The delegate or an observer may release the view during the calls below.
    Ref<View> protect = shared_from_this();
    m_model.replace(range, replacement);
    textDidChange();
    // Same order as in selectionDidChange: the new height first, then the scroll.
    layoutIfNeeded();
    scrollRectToVisible(caretRect().insetBy(0, -m_textInset.bottom), false);
    if (m_textDelegate)
        m_textDelegate->textViewDidChange(*this);
    base::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, std::any(this));
    return true;
}

void TextView::insertText(std::string_view text)
{
    std::string typed(text);
    // Typed text takes its final case before the bound and the delegate see it.
    if (m_traits.autocapitalization == TextAutocapitalization::AllCharacters)
        typed = base::uppercased(typed);
    replaceFromUser(m_model.selectedRange(), typed);
}

void TextView::deleteBackward()
{
    if (auto range = m_model.rangeForDeleteBackward())
        replaceFromUser(*range, {});
}

void TextView::moveVertically(int lines, bool extend)
{
    gfx::Rect caret = caretRect();
    // Aims at the middle of the neighbouring line: a caret from 8 to 28 with a line height of 20
    // has its middle at 18, so down looks at 38.
    double y = caret.midY() + lines * m_font.lineHeight();
    if (y < m_textInset.top) {
        // Up from the first line goes to the start of the text.
        m_model.moveCaret(0, extend);
        return;
    }
    // The column comes from the present caret, so passing through a short line loses the original
    // one.
    m_model.moveCaret(indexAt({ caret.minX(), y }), extend);
}

bool TextView::handleKeyEvent(const KeyEvent& event)
{
    if (event.key == Key::Return) {
        insertText("\n");
        // The key counts as used even when the edit is refused.
        return true;
    }
    if (event.key == Key::Up || event.key == Key::Down) {
        moveVertically(event.key == Key::Up ? -1 : 1, event.modifiers.shift);
        selectionDidChange();
        return true;
    }
    text::TextRange before = m_model.selectedRange();
    bool handled = m_model.handleKey(
        event, [this](text::TextRange range, std::string_view text) { return replaceFromUser(range, text); });
    // Keys such as copy are used without moving anything, and then the delegate hears nothing. A
    // paste that moves the caret is told twice, as a text change in replaceFromUser and as a
    // selection change here.
    if (handled && m_model.selectedRange() != before)
        selectionDidChange();
    return handled;
}

bool TextView::canBecomeFirstResponder() const
{
    // A read-only view may still take focus if its text can be selected.
    if (!m_editable && !m_selectable)
        return false;
    if (isFirstResponder())
        return true;
    return !m_textDelegate || m_textDelegate->textViewShouldBeginEditing(const_cast<TextView&>(*this));
}

bool TextView::canResignFirstResponder() const
{
    return !m_textDelegate || m_textDelegate->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder()
{
    setNeedsDisplay();
    if (m_textDelegate)
        m_textDelegate->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder()
{
    // Drops the selection without telling the delegate of a selection change.
    m_model.moveCaret(m_model.caret(), false);
    setNeedsDisplay();
    if (m_textDelegate)
        m_textDelegate->textViewDidEndEditing(*this);
}

void TextView::touchesBegan(const TouchSet& touches, const Event&)
{
    // Follows one touch at a time; others are ignored until it ends or is cancelled.
    if (!m_trackedTouch && !touches.empty())
        m_trackedTouch = touches.front();
}

void TextView::touchesEnded(const TouchSet& touches, const Event&)
{
    if (!m_trackedTouch || std::find(touches.begin(), touches.end(), m_trackedTouch) == touches.end())
        return;
    Ref<View> protect = shared_from_this();
    gfx::Point point = m_trackedTouch->location(this);
    unsigned taps = m_trackedTouch->tapCount();
    // Cleared after its place and tap count are read but before the early returns below, so a
    // refused focus leaves no stale touch behind.
    m_trackedTouch = nullptr;
    if (!m_editable && !m_selectable)
        return;
    // Read before taking focus, so the tap that starts editing only places the caret.
    bool editing = isFirstResponder();
    if (!editing && !becomeFirstResponder())
        return;
    // A double tap in the text being edited selects the word; a tap places the caret.
    if (editing && taps == 2)
        m_model.selectWord(layout().characterIndexAt({ point.x - m_textInset.left, point.y - m_textInset.top }));
    else
        m_model.moveCaret(indexAt(point), false);
    selectionDidChange();
}

void TextView::touchesCancelled(const TouchSet&, const Event&)
{
    m_trackedTouch = nullptr;
}

void TextView::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    const text::TextLayout& textLayout = layout();
    gfx::Point origin { m_textInset.left, m_textInset.top };
    text::TextRange selection = m_model.selectedRange();
    if (isFirstResponder() && selection.length > 0) {
        context.setFillColor(m_tintColor.resolved().withAlpha(0.25));
        for (auto& line : textLayout.lines()) {
            // The part of the selection on this line; it is empty for lines outside the selection.
            size_t start = std::max(line.range.location, selection.location);
            size_t end = std::min(line.range.end(), selection.end());
            if (start >= end)
                continue;
            gfx::Rect from = textLayout.caretRect(start);
            gfx::Rect to = end >= line.range.end() && end < m_model.length()
                ? gfx::Rect(line.usedRect.maxX(), from.minY(), 0, 0)
                : textLayout.caretRect(end);
            context.fillRect({ origin.x + from.minX(), origin.y + line.rect.minY(),
                std::max(0.0, to.minX() - from.minX()), line.rect.height() });
        }
    }
    // Drawn over the selection, so the tint stays behind the letters.
    if (!m_model.text().empty())
        textLayout.draw(context, origin);
    // A read-only view shows its selection but no caret, as nothing can be typed there.
    if (isFirstResponder() && m_editable && selection.length == 0) {
        context.setFillColor(m_tintColor.resolved());
        context.fillRect(caretRect());
    }
}

} // namespace ui

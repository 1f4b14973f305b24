/*
 * Draws and edits a single line of text, with the text, caret and selection kept in m_model and a
 * fresh layout built whenever something is measured, hit-tested or drawn. Typed text, deletes and
 * pastes meet in replaceFromUser, which asks the bound and then the delegate before it changes the
 * model and announces the change; setText goes to the model directly. Model indices are UTF-16
 * units while a secure field lays out bullets, so indices are translated on the way into a layout
 * and back. After a caret move, scrollCaretIntoView updates m_scrollOffset, which drawing and
 * hit-testing both read through textOriginX.
 */
#include "platform/ui/controls/TextField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Strings.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/HeldSubview.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

namespace {

    constexpr double kLineInset = 2;
    constexpr double kCaretWidth = 2;
    constexpr double kRoundedCornerRadius = 5;
    constexpr double kMinimumHeight = 34;
    // How far a touch moves before it selects rather than taps.
    constexpr double kDragSlop = 4;
    // Must stay a single UTF-16 unit: displayIndex takes a bullet's index to be the number of code
    // points before it.
    constexpr const char* kBullet = "\xE2\x80\xA2";

    // Sets no alignment, because callers place the line themselves with textOriginX. Callers that
    // only measure pass black, as the colour does not affect the result.
    text::TextLayout singleLine(const std::string& string, const text::Font& font, gfx::Color color)
    {
        text::TextAttributes attributes;
        attributes.font = font;
        attributes.foregroundColor = color;
        text::TextContainer container;
        container.maximumNumberOfLines = 1;
        container.lineBreakMode = text::LineBreakMode::Clipping;
        return text::TextLayout(text::AttributedString(string, attributes), container);
    }

    // The UTF-16 offsets at which each code point of the text starts, plus the end.
    std::vector<size_t> codePointStarts(const std::string& text)
    {
        std::vector<size_t> starts;
        std::u16string units = base::toUtf16(text);
        for (size_t i = 0; i < units.size(); ++i) {
            // The second half of a surrogate pair starts no character. For "a", an emoji and "b"
            // the units are 0, 1-2 and 3, so the starts are 0, 1, 3 and the end 4.
            if (units[i] >= 0xDC00 && units[i] <= 0xDFFF && i > 0)
                continue;
            starts.push_back(i);
        }
        // With the end included the list is never empty, so size() - 1 is a valid count of code
        // points, 0 for an empty text.
        starts.push_back(units.size());
        return starts;
    }

} // namespace

Ref<TextField> TextField::create(gfx::Rect frame)
{
    return base::makeRef<TextField>(frame);
}

TextField::TextField(gfx::Rect frame)
    : Control(frame)
    , m_font(text::Font::defaultFont())
{
}

TextField::~TextField() = default;

void TextField::setText(std::string text)
{
    m_model.setText(std::move(text));
    // The model has just put the caret at the end, so a text wider than the field shows its tail.
    scrollCaretIntoView();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setPlaceholderColor(DynamicColor color)
{
    m_placeholderColor = color;
    setNeedsDisplay();
}

void TextField::setFont(std::optional<text::Font> font)
{
    m_font = font.value_or(text::Font::defaultFont());
    // The intrinsic height is computed from the font's line height.
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setTextColor(DynamicColor color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(text::TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    // The border inset changes textRect, not only what is drawn around it.
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setTintColor(DynamicColor color)
{
    m_tintColor = color;
    setNeedsDisplay();
}

void TextField::setLeftView(Ref<View> view)
{
    replaceHeldSubview(*this, m_leftView, std::move(view));
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    m_leftViewMode = mode;
    setNeedsLayout();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_traits.secureTextEntry = secure;
    setNeedsDisplay();
}

void TextField::setSelectedRange(text::TextRange range)
{
    m_model.setSelectedRange(range);
    scrollCaretIntoView();
    setNeedsDisplay();
}

bool TextField::showsSideView(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return isEditing();
    case TextFieldViewMode::UnlessEditing:
        return !isEditing();
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

// For bounds 200 wide starting at 0, the rounded border leaves 7 to 193; a visible left view 20
// wide then moves the start to 27 and leaves a width of 166.
gfx::Rect TextField::textRect() const
{
    gfx::Rect rect = bounds();
    if (m_borderStyle == TextBorderStyle::RoundedRect)
        rect = rect.insetBy(kRoundedRectInset, 0);
    else if (m_borderStyle == TextBorderStyle::Line)
        rect = rect.insetBy(kLineInset, kLineInset);
    // Insets larger than the field leave no rectangle; callers then get a zero-sized area at the
    // bounds' origin.
    if (rect.isNull())
        return { bounds().origin, { 0, 0 } };
    if (m_leftView && showsSideView(m_leftViewMode)) {
        double width = m_leftView->frame().width();
        rect = { rect.minX() + width, rect.minY(), std::max(0.0, rect.width() - width), rect.height() };
    }
    return rect;
}

void TextField::layoutSubviews()
{
    gfx::Rect b = bounds();
    if (m_leftView) {
        m_leftView->setHidden(!showsSideView(m_leftViewMode));
        gfx::Rect frame = m_leftView->frame();
        // The view stands at the very edge of the bounds, while textRect adds its width to the
        // border inset. The inset so becomes the gap between view and text, 7 points with the
        // rounded border. The view keeps its own size and is centred vertically.
        m_leftView->setFrame({ b.minX(), b.minY() + (b.height() - frame.height()) / 2, frame.width(), frame.height() });
    }
}

std::string TextField::displayedText() const
{
    if (!m_traits.secureTextEntry)
        return m_model.text();
    std::string bullets;
    // The last entry is the end of the text, not a character.
    size_t count = codePointStarts(m_model.text()).size() - 1;
    for (size_t i = 0; i < count; ++i)
        bullets += kBullet;
    return bullets;
}

size_t TextField::displayIndex(size_t index) const
{
    if (!m_traits.secureTextEntry)
        return index;
    auto starts = codePointStarts(m_model.text());
    // Counts the characters that start before the index. With starts 0, 1, 3, 4, index 3 (after an
    // emoji) becomes bullet index 2.
    return size_t(std::lower_bound(starts.begin(), starts.end(), index) - starts.begin());
}

double TextField::textOriginX(const text::TextLayout& layout) const
{
    gfx::Rect area = textRect();
    double width = layout.usedRect().width();
    if (width > area.width())
        return area.minX() - m_scrollOffset;
    if (m_alignment == text::TextAlignment::Center)
        return area.minX() + (area.width() - width) / 2;
    if (m_alignment == text::TextAlignment::Right)
        return area.maxX() - width;
    return area.minX();
}

gfx::Rect TextField::caretRect() const
{
    gfx::Rect area = textRect();
    double lineHeight = m_font.lineHeight();
    double y = area.midY() - lineHeight / 2;
    if (m_model.length() == 0 && !m_placeholder.empty()) {
        // Just before the placeholder, not across it where centred or right-aligned text would start.
        double start = textOriginX(singleLine(m_placeholder, m_font, gfx::Color::black()));
        // A centred placeholder 60 wide in an area 100 wide from 7 starts at 27, so the caret
        // stands at 25. A left-aligned one leaves no room before it, and the caret stays at the
        // area's edge.
        return { std::max(area.minX(), std::floor(start) - kCaretWidth), y, kCaretWidth, lineHeight };
    }
    auto layout = singleLine(displayedText(), m_font, gfx::Color::black());
    // An empty text has no position to measure; the caret then stands at the origin, which is the
    // middle of the area when centred.
    double caretX = m_model.length() > 0 ? layout.caretRect(displayIndex(m_model.caret())).minX() : 0;
    return { std::floor(textOriginX(layout) + caretX), y, kCaretWidth, lineHeight };
}

size_t TextField::indexAt(gfx::Point point) const
{
    if (m_model.length() == 0)
        return 0;
    auto layout = singleLine(displayedText(), m_font, gfx::Color::black());
    // The height is fixed at the middle of the line, so only x decides and a drag above or below
    // the field still finds an index.
    size_t index = layout.insertionIndexAt({ point.x - textOriginX(layout), layout.usedRect().height() / 2 });
    if (!m_traits.secureTextEntry)
        return index;
    auto starts = codePointStarts(m_model.text());
    // Turns a bullet index back into a UTF-16 index, the reverse of displayIndex; the limit keeps
    // it within the list.
    return starts[std::min(index, starts.size() - 1)];
}

// Asks for the character under the point, where indexAt asks for the nearest gap between
// characters. selectWord needs the former, the caret the latter.
size_t TextField::characterAt(gfx::Point point) const
{
    if (m_model.length() == 0)
        return 0;
    auto layout = singleLine(displayedText(), m_font, gfx::Color::black());
    size_t index = layout.characterIndexAt({ point.x - textOriginX(layout), layout.usedRect().height() / 2 });
    if (!m_traits.secureTextEntry)
        return index;
    auto starts = codePointStarts(m_model.text());
    return starts[std::min(index, starts.size() - 1)];
}

void TextField::scrollCaretIntoView()
{
    gfx::Rect area = textRect();
    auto layout = singleLine(displayedText(), m_font, gfx::Color::black());
    double width = layout.usedRect().width();
    if (width <= area.width()) {
        // textOriginX ignores the offset of a line that fits, so a stale one would only come back
        // when the text grows again.
        m_scrollOffset = 0;
        return;
    }
    double caretX = layout.caretRect(displayIndex(m_model.caret())).minX();
    // Scrolls just far enough: with an area 100 wide and the caret at 160, the offset becomes 160
    // - 100 + 2 = 62, and the whole caret shows at the right edge.
    if (caretX - m_scrollOffset > area.width() - kCaretWidth)
        m_scrollOffset = caretX - area.width() + kCaretWidth;
    else if (caretX - m_scrollOffset < 0)
        m_scrollOffset = caretX;
    // After a delete the caret may still be in view while the offset is too large for the shorter
    // line. If the line shrinks from 160 to 120, the limit falls from 62 to 22 and no empty gap is
    // left at the right.
    m_scrollOffset = std::clamp(m_scrollOffset, 0.0, std::max(0.0, width - area.width() + kCaretWidth));
}

bool TextField::replaceFromUser(text::TextRange range, std::string_view replacement)
{
    // The bound comes first, so the delegate is not asked about an edit that cannot happen. admits
    // reports the refusal itself.
    if (!m_model.admits(range, replacement))
        return false;
    if (m_delegate && !m_delegate->textFieldShouldChangeCharacters(*this, range, replacement))
        return false;
    // An action or observer may release the last reference to the field; this keeps it alive until
    // the method returns.
    Ref<View> protect = shared_from_this();
    m_model.replace(range, replacement);
    scrollCaretIntoView();
    setNeedsDisplay();
    sendActions(ControlEvent::EditingChanged);
    // The payload is a plain TextField*, so an observer must cast to exactly that type and gets no
    // ownership.
    base::NotificationCenter::defaultCenter().post(kTextDidChangeNotification, std::any(this));
    return true;
}

void TextField::insertText(std::string_view text)
{
    std::string typed(text);
    // Done before replaceFromUser, so the bound and the delegate judge the text that will really
    // be inserted. Pastes come through handleKeyEvent and keep their case.
    if (m_traits.autocapitalization == TextAutocapitalization::AllCharacters)
        typed = base::uppercased(typed);
    replaceFromUser(m_model.selectedRange(), typed);
}

void TextField::deleteBackward()
{
    if (auto range = m_model.rangeForDeleteBackward())
        replaceFromUser(*range, {});
}

bool TextField::handleKeyEvent(const KeyEvent& event)
{
    if (event.key == Key::Return) {
        Ref<View> protect = shared_from_this();
        // A refusal still reports the key as used, so Return goes no further.
        if (m_delegate && !m_delegate->textFieldShouldReturn(*this))
            return true;
        // With no action of its own, Return goes on to the screen's main button (a one-field dialog's "Open").
        if (!hasActions(ControlEvent::EditingDidEndOnExit))
            return false;
        sendActions(ControlEvent::EditingDidEndOnExit);
        return true;
    }
    bool handled = m_model.handleKey(
        event, [this](text::TextRange range, std::string_view text) { return replaceFromUser(range, text); });
    if (handled) {
        // Edits have already scrolled in replaceFromUser; this is for keys that only move the
        // caret or selection.
        scrollCaretIntoView();
        setNeedsDisplay();
    }
    return handled;
}

bool TextField::canBecomeFirstResponder() const
{
    if (!isEnabled())
        return false;
    // A field that is already editing does not ask the delegate again.
    if (isFirstResponder())
        return true;
    return !m_delegate || m_delegate->textFieldShouldBeginEditing(const_cast<TextField&>(*this));
}

bool TextField::canResignFirstResponder() const
{
    return !m_delegate || m_delegate->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder()
{
    Ref<View> protect = shared_from_this();
    // A left view shown only while editing, or only otherwise, changes now, and with it the text
    // area.
    setNeedsLayout();
    setNeedsDisplay();
    if (m_delegate)
        m_delegate->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
}

void TextField::didResignFirstResponder()
{
    Ref<View> protect = shared_from_this();
    // Drops the selection but keeps the caret where it was.
    m_model.moveCaret(m_model.caret(), false);
    // Shows a long text from its beginning once editing is over, wherever the caret is.
    m_scrollOffset = 0;
    setNeedsLayout();
    setNeedsDisplay();
    if (m_delegate)
        m_delegate->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::EditingDidEnd);
}

void TextField::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (!enabled && isFirstResponder())
        resignFirstResponder();
    setNeedsDisplay();
}

bool TextField::beginTracking(const Touch& touch, const Event& event)
{
    Control::beginTracking(touch, event);
    m_touchDownPoint = touch.location(this);
    // Kept as an index, not only a point, because the text may scroll under the finger during a
    // drag.
    m_touchDownIndex = indexAt(m_touchDownPoint);
    m_dragSelecting = false;
    return true;
}

bool TextField::continueTracking(const Touch& touch, const Event& event)
{
    Control::continueTracking(touch, event);
    gfx::Point point = touch.location(this);
    if (!m_dragSelecting) {
        // A move of 3 by 2 points (about 3.6) is still a tap; 3 by 3 (about 4.2) starts a
        // selection. Once started, coming back near the start does not end it.
        if (std::hypot(point.x - m_touchDownPoint.x, point.y - m_touchDownPoint.y) < kDragSlop)
            return true;
        if (!isFirstResponder() && !becomeFirstResponder())
            return false;
        m_dragSelecting = true;
    }
    dragSelectTo(point);
    return true;
}

void TextField::dragSelectTo(gfx::Point point)
{
    // Sets the anchor anew at each step, so the selection depends only on the two ends and not on
    // the steps between.
    m_model.moveCaret(m_touchDownIndex, false);
    m_model.moveCaret(indexAt(point), true);
    scrollCaretIntoView();
    setNeedsDisplay();
}

void TextField::endTracking(const Touch* touch, const Event* event)
{
    Control::endTracking(touch, event);
    // Cleared before any return, so the next touch starts as a tap.
    if (std::exchange(m_dragSelecting, false)) {
        // The selection ends where the drag let go, inside the field or not.
        if (touch && isFirstResponder())
            dragSelectTo(touch->location(this));
        return;
    }
    if (!touch || !bounds().contains(touch->location(this)))
        return;
    // Read before becoming first responder, so a tap that begins editing places the caret even if
    // it counts as a double tap.
    bool editing = isFirstResponder();
    if (!editing && !becomeFirstResponder())
        return;
    // A double tap in the text being edited selects the word; a tap places the caret.
    if (editing && touch->tapCount() == 2)
        m_model.selectWord(characterAt(touch->location(this)));
    else
        m_model.moveCaret(indexAt(touch->location(this)), false);
    scrollCaretIntoView();
    setNeedsDisplay();
}

void TextField::cancelTracking(const Event* event)
{
    Control::cancelTracking(event);
    m_dragSelecting = false;
}

gfx::Size TextField::intrinsicContentSize() const
{
    // The width is left to the container. A line height of 17 gives 21 and so the minimum of 34; a
    // line height of 32.3 gives 33 + 4 = 37.
    return { kNoIntrinsicMetric, std::max(kMinimumHeight, std::ceil(m_font.lineHeight()) + 2 * kLineInset) };
}

void TextField::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    gfx::Rect b = bounds();
    if (m_borderStyle == TextBorderStyle::RoundedRect) {
        // Inset by half the line width, so the stroke falls wholly inside the bounds.
        gfx::Path border = gfx::Path::roundedRect(b.insetBy(0.25, 0.25), kRoundedCornerRadius);
        context.setFillColor(DynamicColor::systemBackground().resolved());
        context.fillPath(border);
        context.setStrokeColor(DynamicColor::separator().resolved());
        context.setLineWidth(0.5);
        context.strokePath(border);
    } else if (m_borderStyle == TextBorderStyle::Line) {
        context.setStrokeColor(DynamicColor::label().resolved());
        context.setLineWidth(1);
        context.strokeRect(b.insetBy(0.5, 0.5));
    }
    gfx::Rect area = textRect();
    gfx::GraphicsStateSaver saver(context);
    // Widened because the caret can stand just outside the text area, as after the last letter of
    // right-aligned text.
    context.clipToRect(area.insetBy(-kCaretWidth, 0));
    bool empty = m_model.length() == 0;
    gfx::Rect caret = caretRect();
    if (empty && !m_placeholder.empty()) {
        auto layout = singleLine(m_placeholder, m_font, m_placeholderColor.resolved());
        layout.draw(context, { textOriginX(layout), area.midY() - layout.usedRect().height() / 2 });
    }
    if (!empty) {
        auto layout = singleLine(
            displayedText(), m_font, isEnabled() ? m_textColor.resolved() : m_textColor.resolved().withAlpha(0.35));
        gfx::Point origin { textOriginX(layout), area.midY() - layout.usedRect().height() / 2 };
        text::TextRange selection = m_model.selectedRange();
        if (isEditing() && selection.length > 0) {
            gfx::Rect start = layout.caretRect(displayIndex(selection.location));
            gfx::Rect end = layout.caretRect(displayIndex(selection.end()));
            context.setFillColor(m_tintColor.resolved().withAlpha(0.25));
            // Filled before the text is drawn, so the letters lie on top of the tint.
            context.fillRect({ origin.x + start.minX(), caret.minY(), end.minX() - start.minX(), caret.height() });
        }
        layout.draw(context, origin);
    }
    if (isEditing() && m_model.selectedRange().length == 0) {
        context.setFillColor(m_tintColor.resolved());
        context.fillRect(caret);
    }
}

} // namespace ui

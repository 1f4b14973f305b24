/*
 * Shows a label inside a text view while the text is empty. User edits arrive through the
 * text-changed notification and text set from code through layout; both lead to syncPlaceholder,
 * which takes the label's visibility from isShowingPlaceholder(). The label's font, alignment and
 * frame are set in layoutSubviews, so a new placeholder or font asks for a layout.
 */
#include "platform/kit/PlaceholderTextView.h"

#include <algorithm>
#include <any>

#include "platform/ui/controls/Label.h"

namespace kit {

Ref<PlaceholderTextView> PlaceholderTextView::create(gfx::Rect frame)
{
    return base::makeRef<PlaceholderTextView>(frame);
}

PlaceholderTextView::PlaceholderTextView(gfx::Rect frame)
    : TextView(frame)
{
    m_placeholderLabel = ui::Label::create();
    m_placeholderLabel->setNumberOfLines(0);
    m_placeholderLabel->setTextColor(m_placeholderColor);
    m_placeholderLabel->setUserInteractionEnabled(false);
    m_placeholderLabel->setAccessibilityIdentifier("placeholder");
    addSubview(m_placeholderLabel);
    // The notification carries the text view that changed; only this one's edits matter here.
    m_observer = base::NotificationCenter::defaultCenter().addObserver(
        kTextDidChangeNotification, [this](const base::Notification& notification) {
            // The pointer form of any_cast gives null instead of throwing when the object is not
            // held as exactly a ui::TextView*.
            auto* sender = std::any_cast<ui::TextView*>(&notification.object);
            if (!sender || *sender != this)
                return;
            // Done before the callback, so the label is already right when the callback runs.
            syncPlaceholder();
            if (m_textDidChange)
                m_textDidChange(*this);
        });
    syncPlaceholder();
}

PlaceholderTextView::~PlaceholderTextView()
{
    // The observer holds a plain this and must not outlive the view.
    base::NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void PlaceholderTextView::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    m_placeholderLabel->setText(m_placeholder);
    syncPlaceholder();
    setNeedsLayout();
}

void PlaceholderTextView::setPlaceholderFont(std::optional<text::Font> font)
{
    m_placeholderFont = std::move(font);
    setNeedsLayout();
}

void PlaceholderTextView::setPlaceholderColor(ui::DynamicColor color)
{
    m_placeholderColor = color;
    m_placeholderLabel->setTextColor(color);
}

void PlaceholderTextView::syncPlaceholder()
{
    m_placeholderLabel->setHidden(!isShowingPlaceholder());
}

void PlaceholderTextView::layoutSubviews()
{
    TextView::layoutSubviews();
    m_placeholderLabel->setFont(m_placeholderFont.value_or(font()));
    m_placeholderLabel->setTextAlignment(textAlignment());
    gfx::EdgeInsets inset = textContainerInset();
    // Insets wider than the view would give a negative width, hence the lower bound of zero.
    double width = std::max(0.0, bounds().width() - inset.left - inset.right);
    gfx::Size fitted = m_placeholderLabel->sizeThatFits({ width, 10000 });
    m_placeholderLabel->setFrame({ inset.left, inset.top, width, fitted.height });
    // Text set from code asks for layout without a notification; this is where the placeholder follows it.
    syncPlaceholder();
}

// With a width of 300 and a widest line of 100, the caret stands at 100 for centred text and at
// 200 for right-aligned text. Other alignments, and a view without a visible placeholder, keep the
// text view's own position.
double PlaceholderTextView::emptyTextCaretX(double width) const
{
    auto alignment = textAlignment();
    if (!isShowingPlaceholder()
        || (alignment != text::TextAlignment::Center && alignment != text::TextAlignment::Right))
        return TextView::emptyTextCaretX(width);
    // The placeholder's widest line, as the label lays it out in the text's width.
    double shown = std::min(width, m_placeholderLabel->sizeThatFits({ width, 10000 }).width);
    return alignment == text::TextAlignment::Center ? (width - shown) / 2 : width - shown;
}

} // namespace kit

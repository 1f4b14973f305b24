/*
 * Wraps a text field and a cancel button, and passes the field's callbacks on to the bar's own
 * delegate. The bar is the field's delegate: permission questions are answered yes when no
 * delegate is set, and notifications are then dropped. Text changes arrive separately, through the
 * field's editing-changed action. Starting to edit records the text, which escape later restores
 * before it cancels or ends the editing. Layout gives the field whatever width the visible cancel
 * button leaves over.
 */
#include "platform/ui/controls/SearchBar.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/DynamicBackground.h"

namespace ui {

namespace {

    constexpr double kFieldHeight = 36;
    constexpr double kInset = 8;
    constexpr double kCancelSpacing = 6;
    constexpr double kIconWidth = 28;
    constexpr double kFieldCornerRadius = 10;

    // The magnifier at the start of the field.
    class MagnifierView final : public View {
    public:
        explicit MagnifierView(DynamicColor color)
            : View({ 0, 0, kIconWidth, kFieldHeight })
            , m_color(color)
        {
            // Keeps the icon out of hit testing, so a tap on it can go to the field underneath.
            setUserInteractionEnabled(false);
        }

        void draw(gfx::GraphicsContext& context, gfx::Rect) override
        {
            gfx::Point center { 13, bounds().midY() - 1.5 };
            double radius = 5.5;
            context.setStrokeColor(m_color.resolved());
            context.setLineWidth(1.8);
            context.strokeEllipseIn({ center.x - radius, center.y - radius, 2 * radius, 2 * radius });
            gfx::Path handle;
            // The handle starts 0.72 radii right and down of the centre, a diagonal distance of
            // about 1.02 radii, so it begins right at the circle's edge and runs outward from
            // there.
            handle.moveTo(center + gfx::Point(radius * 0.72, radius * 0.72));
            handle.lineTo(center + gfx::Point(radius * 1.5, radius * 1.5));
            context.setLineCap(gfx::LineCap::Round);
            context.strokePath(handle);
        }

    private:
        DynamicColor m_color;
    };

} // namespace

Ref<SearchBar> SearchBar::create(gfx::Rect frame)
{
    return base::makeRef<SearchBar>(frame);
}

SearchBar::SearchBar(gfx::Rect frame)
    : View(frame)
    , m_field(TextField::create())
    , m_cancelButton(Button::create(ButtonType::System))
{
    m_field->setFont(text::Font::systemFont(17));
    m_field->setPlaceholder("Search");
    DynamicBackground::set(*m_field, DynamicColor::systemFill());
    m_field->layer().setCornerRadius(kFieldCornerRadius);
    m_field->setLeftView(base::makeRef<MagnifierView>(DynamicColor::secondaryLabel()));
    m_field->setLeftViewMode(TextFieldViewMode::Always);
    m_field->traits().returnKeyType = ReturnKeyType::Search;
    m_field->setDelegate(this);
    m_field->setAccessibilityIdentifier("searchTextField");
    // This action is how typed changes reach the delegate. Code that sets the text itself and
    // wants the delegate to know has to call it directly, as the escape handling does.
    m_field->addAction(
        [this](Control&) {
            if (m_delegate)
                m_delegate->searchBarTextDidChange(*this, m_field->text());
        },
        ControlEvent::EditingChanged);
    addSubview(m_field);

    m_cancelButton->setTitle(std::string("Cancel"));
    m_cancelButton->setTitleLabelFont(text::Font::systemFont(17));
    m_cancelButton->setHidden(true);
    m_cancelButton->addAction(
        [this](Control&) {
            if (m_delegate)
                m_delegate->searchBarCancelButtonClicked(*this);
        },
        ControlEvent::TouchUpInside);
    addSubview(m_cancelButton);
}

SearchBar::~SearchBar()
{
    // The field is reference counted and handed out by searchTextField, so it may outlive the bar
    // and must not keep a pointer to it.
    m_field->setDelegate(nullptr);
}

const std::string& SearchBar::text() const
{
    return m_field->text();
}

void SearchBar::setText(std::string text)
{
    m_field->setText(std::move(text));
}

const std::string& SearchBar::placeholder() const
{
    return m_field->placeholder();
}

void SearchBar::setPlaceholder(std::string placeholder)
{
    m_field->setPlaceholder(std::move(placeholder));
}

void SearchBar::setShowsCancelButton(bool shows, bool)
{
    m_showsCancelButton = shows;
    m_cancelButton->setHidden(!shows);
    // The field's width depends on whether the button is shown, so both frames have to be worked
    // out again.
    setNeedsLayout();
}

// Works in steps: restore the text if it changed during editing, then press a visible, enabled
// cancel button, or else end the editing. Returns false only when there is neither such a button
// nor an editing session, leaving the escape for others to handle.
bool SearchBar::accessibilityPerformEscape()
{
    // Escape takes back what was typed since the editing began, as the delegate hears of any change of the words.
    if (isEditing() && m_field->text() != m_textBeforeEditing) {
        // The delegate may drop the last outside reference to the bar while it handles the change,
        // and the field is still read for that call.
        Ref<View> protect = shared_from_this();
        m_field->setText(m_textBeforeEditing);
        if (m_delegate)
            m_delegate->searchBarTextDidChange(*this, m_field->text());
    }
    if (m_showsCancelButton && m_cancelButton->isEnabled()) {
        Ref<View> protect = shared_from_this();
        // Sends the button's own event rather than calling the delegate, so that other actions
        // added to the button run as well.
        m_cancelButton->sendActions(ControlEvent::TouchUpInside);
        return true;
    }
    if (!isEditing())
        return false;
    resignFirstResponder();
    return true;
}

void SearchBar::setMagnifierColor(DynamicColor color)
{
    // The magnifier's colour is fixed when it is built, so a new colour means a new view. The
    // field's left view mode stays as the constructor set it.
    m_field->setLeftView(base::makeRef<MagnifierView>(color));
}

void SearchBar::setBackgroundImage(std::optional<Ref<gfx::Image>> image)
{
    m_backgroundImage = std::move(image);
    setNeedsDisplay();
}

bool SearchBar::becomeFirstResponder()
{
    return m_field->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    return m_field->resignFirstResponder();
}

// Places the button first, since the field gets the remaining width. In a bar 320 wide with a 50
// point button, the button starts at 262 and the field spans 8 to 256, leaving the 6 point gap.
// The max keeps the field's width from going negative in a very narrow bar.
void SearchBar::layoutSubviews()
{
    gfx::Rect b = bounds();
    double cancelWidth = 0;
    if (m_showsCancelButton) {
        cancelWidth = m_cancelButton->intrinsicContentSize().width;
        m_cancelButton->setFrame(
            { b.maxX() - kInset - cancelWidth, b.midY() - kFieldHeight / 2, cancelWidth, kFieldHeight });
        // From here on the value includes the gap to the field; it stays 0 without a button, so
        // the field then reaches the right inset.
        cancelWidth += kCancelSpacing;
    }
    m_field->setFrame({ b.minX() + kInset, b.midY() - kFieldHeight / 2,
        std::max(0.0, b.width() - 2 * kInset - cancelWidth), kFieldHeight });
}

void SearchBar::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    if (m_backgroundImage) {
        // The outer test asks whether a background was set, this one whether it holds an image.
        // Either way the default fill is skipped.
        if (*m_backgroundImage)
            context.drawImage(**m_backgroundImage, bounds());
        return;
    }
    context.setFillColor(DynamicColor::secondarySystemBackground().resolved());
    context.fillRect(bounds());
}

bool SearchBar::textFieldShouldBeginEditing(TextField&)
{
    return !m_delegate || m_delegate->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField&)
{
    // Recorded before the delegate is told, so that text the delegate sets in its callback does
    // not become what escape restores.
    m_textBeforeEditing = m_field->text();
    if (m_delegate)
        m_delegate->searchBarTextDidBeginEditing(*this);
}

bool SearchBar::textFieldShouldEndEditing(TextField&)
{
    return !m_delegate || m_delegate->searchBarShouldEndEditing(*this);
}

void SearchBar::textFieldDidEndEditing(TextField&)
{
    if (m_delegate)
        m_delegate->searchBarTextDidEndEditing(*this);
}

bool SearchBar::textFieldShouldChangeCharacters(TextField&, text::TextRange range, std::string_view replacement)
{
    return !m_delegate || m_delegate->searchBarShouldChangeText(*this, range, replacement);
}

bool SearchBar::textFieldShouldReturn(TextField&)
{
    if (m_delegate)
        m_delegate->searchBarSearchButtonClicked(*this);
    // The answer is the same with or without a delegate: the return key does nothing here beyond
    // reporting the search, and ending the editing is left to the delegate.
    return false;
}

} // namespace ui

/*
 * Keeps titles, colours and images in maps keyed by control state and shows the ones that suit the
 * current state. Setters and state changes lead to updateAppearance, which looks the values up and
 * pushes them into a label and an image view. Layout then places those two side by side inside the
 * insets, while the background image is painted by draw. A touch down may also open a menu, which
 * the button follows through a weak reference.
 */
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/base/Assert.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/MenuView.h"

namespace ui {

namespace {

    // A pressed system button fades its title and image to this alpha.
    constexpr double kSystemHighlightAlpha = 0.2;
    constexpr double kDefaultFontSize = 15;

    // The value set for exactly this state, without falling back to another.
    template<typename T> std::optional<T> valueSetFor(const std::map<unsigned, T>& values, ControlState state)
    {
        auto it = values.find(unsigned(state));
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }

    // Sets the state's value, or unsets it when given none (an empty optional or a null image).
    template<typename T, typename Value>
    void setValueFor(std::map<unsigned, T>& values, ControlState state, Value value)
    {
        // Erasing the entry, rather than storing an empty value, lets lookUp move on to its
        // fallbacks. Images arrive as the stored type itself and are moved in whole; titles and
        // colours arrive as optionals and are unwrapped.
        if (!value)
            values.erase(unsigned(state));
        else if constexpr (std::is_same_v<Value, T>)
            values[unsigned(state)] = std::move(value);
        else
            values[unsigned(state)] = std::move(*value);
    }

} // namespace

Ref<Button> Button::create(ButtonType type, gfx::Rect frame)
{
    return base::makeRef<Button>(type, frame);
}

Button::Button(ButtonType type, gfx::Rect frame)
    : Control(frame)
    , m_type(type)
    , m_titleLabel(Label::create())
    , m_imageView(ImageView::create(gfx::Rect {}))
{
    m_titleLabel->setFont(text::Font::systemFont(kDefaultFontSize));
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);
    m_imageView->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    // The menu and its flag are read when the touch comes, so both can be set or changed at any
    // time after construction.
    addAction(
        [this](Control&) {
            if (m_showsMenuAsPrimaryAction && m_menu)
                showMenu();
        },
        ControlEvent::TouchDown);
    updateAppearance();
}

Button::~Button() = default;

// Tries the exact combination first, then its parts in the order disabled, selected, highlighted,
// then normal. For a button both disabled and highlighted, with values for highlighted and normal,
// the exact and disabled look-ups miss and the highlighted value is returned. Empty when even
// normal has no value.
template<typename T> std::optional<T> Button::lookUp(const std::map<unsigned, T>& values, ControlState state)
{
    auto bits = unsigned(state);
    if (auto it = values.find(bits); it != values.end())
        return it->second;
    // Combined states fall back to their parts, then to normal.
    for (ControlState part : { ControlState::Disabled, ControlState::Selected, ControlState::Highlighted }) {
        if (bits & unsigned(part)) {
            if (auto it = values.find(unsigned(part)); it != values.end())
                return it->second;
        }
    }
    if (auto it = values.find(unsigned(ControlState::Normal)); it != values.end())
        return it->second;
    return std::nullopt;
}

std::optional<std::string> Button::title(ControlState state) const
{
    return valueSetFor(m_titles, state);
}

void Button::setTitle(std::optional<std::string> title, ControlState state)
{
    setValueFor(m_titles, state, std::move(title));
    updateAppearance();
}

std::optional<DynamicColor> Button::titleColor(ControlState state) const
{
    return valueSetFor(m_titleColors, state);
}

void Button::setTitleColor(std::optional<DynamicColor> color, ControlState state)
{
    setValueFor(m_titleColors, state, color);
    updateAppearance();
}

Ref<gfx::Image> Button::image(ControlState state) const
{
    return valueSetFor(m_images, state).value_or(nullptr);
}

void Button::setImage(Ref<gfx::Image> image, ControlState state)
{
    setValueFor(m_images, state, std::move(image));
    updateAppearance();
}

void Button::setBackgroundImage(Ref<gfx::Image> image, ControlState state)
{
    setValueFor(m_backgroundImages, state, std::move(image));
    // The background takes no part in the content size, so a redraw is enough and no layout is
    // asked for.
    setNeedsDisplay();
}

std::string Button::currentTitle() const
{
    return lookUp(m_titles, state()).value_or(std::string());
}

// Colours that were set win over the defaults. Because lookUp falls back to normal, a colour set
// for normal also applies while the button is disabled, and the grey is reached only when no set
// colour matches.
DynamicColor Button::currentTitleColor() const
{
    if (auto color = lookUp(m_titleColors, state()))
        return *color;
    if (m_type == ButtonType::Custom)
        return gfx::Color::white();
    if (!isEnabled())
        return DynamicColor::systemGray();
    return m_tintColor;
}

Ref<gfx::Image> Button::currentImage() const
{
    return lookUp(m_images, state()).value_or(nullptr);
}

void Button::setTitleLabelFont(text::Font font)
{
    m_titleLabel->setFont(font);
    // The label's new font changes the width this button derives from it, so the button's own size
    // and layout must be refreshed too.
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void Button::setTintColor(DynamicColor color)
{
    m_tintColor = color;
    updateAppearance();
}

void Button::setContentEdgeInsets(gfx::EdgeInsets insets)
{
    m_contentInsets = insets;
    invalidateIntrinsicContentSize();
}

void Button::setImageTitleSpacing(double spacing)
{
    m_imageTitleSpacing = spacing;
    invalidateIntrinsicContentSize();
}

void Button::setContentHorizontalAlignment(ContentHorizontalAlignment alignment)
{
    m_horizontalAlignment = alignment;
    setNeedsLayout();
}

void Button::setKeyEquivalents(std::vector<Key> keys)
{
    VANTOR_ASSERT(std::find(keys.begin(), keys.end(), Key::Escape) == keys.end());
    m_keyEquivalents = std::move(keys);
}

void Button::setEnabled(bool enabled)
{
    // The base class must take the new state first, because updateAppearance reads it back through
    // state(). The selected and highlighted setters keep the same order.
    Control::setEnabled(enabled);
    updateAppearance();
}

void Button::setSelected(bool selected)
{
    Control::setSelected(selected);
    updateAppearance();
}

void Button::setHighlighted(bool highlighted)
{
    // Nothing is looked up or laid out again when the highlight stays as it was.
    if (highlighted == isHighlighted())
        return;
    Control::setHighlighted(highlighted);
    updateAppearance();
}

// Brings the label, image view and accessibility label in line with the current state. It has to
// run after a change to any value or state that those show.
void Button::updateAppearance()
{
    std::string title = currentTitle();
    // Label::setText rebuilds the string with the label's base attributes. Skipping it for an
    // unchanged title keeps fonts and paragraph styles that were set on parts of the label's text.
    if (title != m_titleLabel->text())
        m_titleLabel->setText(title);
    m_titleLabel->setTextColor(currentTitleColor());
    m_imageView->setImage(currentImage());
    double alpha = m_type == ButtonType::System && isHighlighted() ? kSystemHighlightAlpha : 1;
    m_titleLabel->setAlpha(alpha);
    m_imageView->setAlpha(alpha);
    setAccessibilityLabel(title);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

// Measures image and title side by side at their natural sizes, without insets. The spacing counts
// only when both have some width: an image 20 wide, spacing 6 and a title 50 wide make 76, while
// the title alone makes 50.
gfx::Size Button::contentSize() const
{
    gfx::Size image = m_imageView->image() ? m_imageView->image()->size() : gfx::Size {};
    gfx::Size title = m_titleLabel->text().empty() ? gfx::Size {} : m_titleLabel->intrinsicContentSize();
    double spacing = image.width > 0 && title.width > 0 ? m_imageTitleSpacing : 0;
    return { image.width + spacing + title.width, std::max(image.height, title.height) };
}

void Button::layoutSubviews()
{
    gfx::Rect area = bounds().inset(m_contentInsets);
    gfx::Size image = m_imageView->image() ? m_imageView->image()->size() : gfx::Size {};
    gfx::Size title = m_titleLabel->text().empty() ? gfx::Size {} : m_titleLabel->intrinsicContentSize();
    // An image that does not fit is shrunk, keeping its shape.
    if (image.height > area.height() && image.height > 0)
        image = image * (area.height() / image.height);
    // Tested after the height step and on its result. A 40 by 40 image in a 100 by 20 area has
    // already become 20 by 20, so its width fits and it is not shrunk again.
    if (image.width > area.width() && image.width > 0)
        image = image * (area.width() / image.width);
    double spacing = image.width > 0 && title.width > 0 ? m_imageTitleSpacing : 0;
    // The image has first claim on the width and the title takes what is left, never below zero.
    // In an area 100 wide, an image of 20 and spacing of 8 cut a title of 90 down to 72.
    title.width = std::min(title.width, std::max(0.0, area.width() - image.width - spacing));
    double total = image.width + spacing + title.width;
    double x = area.minX();
    if (m_horizontalAlignment == ContentHorizontalAlignment::Center)
        x = area.minX() + (area.width() - total) / 2;
    else if (m_horizontalAlignment == ContentHorizontalAlignment::Right)
        x = area.maxX() - total;
    m_imageView->setFrame({ x, area.minY() + (area.height() - image.height) / 2, image.width, image.height });
    // The label gets the full height of the area, since it centres its text vertically itself.
    m_titleLabel->setFrame({ x + image.width + spacing, area.minY(), title.width, area.height() });
    if (m_horizontalAlignment == ContentHorizontalAlignment::Left)
        m_titleLabel->setTextAlignment(text::TextAlignment::Left);
    else if (m_horizontalAlignment == ContentHorizontalAlignment::Right)
        m_titleLabel->setTextAlignment(text::TextAlignment::Right);
}

// Rounds up after adding the insets, so a fractional title width is not cut: content 76.2 wide
// with insets of 8 on both sides gives 93.
gfx::Size Button::intrinsicContentSize() const
{
    gfx::Size content = contentSize();
    return { std::ceil(content.width + m_contentInsets.left + m_contentInsets.right),
        std::ceil(content.height + m_contentInsets.top + m_contentInsets.bottom) };
}

gfx::Size Button::sizeThatFits(gfx::Size) const
{
    return intrinsicContentSize();
}

// The background covers the whole bounds, ignoring the content insets, and is stretched to them.
void Button::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    if (auto background = lookUp(m_backgroundImages, state()).value_or(nullptr))
        context.drawImage(*background, bounds());
}

// A menu that is still alive but has left its superview counts as closed. The returned pointer is
// borrowed, so callers should not hold on to it.
MenuView* Button::menuView() const
{
    auto menu = m_menuView.lock();
    return menu && menu->superview() ? menu.get() : nullptr;
}

// Needs m_menu to hold a value, which the touch action checks before calling. While a menu is up,
// another call does nothing.
void Button::showMenu()
{
    if (menuView())
        return;
    auto menu = MenuView::show(*m_menu, *this, bounds());
    // Held weakly, so the button does not keep a dismissed menu alive.
    m_menuView = menu;
}

} // namespace ui

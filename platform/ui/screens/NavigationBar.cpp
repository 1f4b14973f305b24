/*
 * Draws a bar with a centred title and an optional back button on the left. The owner supplies the
 * title, the back title and the back action, and a tap just runs that action. The button's hidden
 * flag is the one record of whether there is a way back: layout and showsBackButton both read it.
 */
#include "platform/ui/screens/NavigationBar.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace ui {

namespace {

    constexpr double kSideInset = 8;
    constexpr double kBackButtonMaxWidth = 120;

} // namespace

NavigationBar::NavigationBar(gfx::Rect frame)
    : View(frame)
    , m_titleLabel(Label::create())
    , m_backButton(Button::create(ButtonType::System))
{
    setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    m_titleLabel->setFont(text::Font::systemFont(17, text::FontWeight::Semibold));
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);
    m_backButton->setTitle(std::string("Back"));
    m_backButton->setTitleLabelFont(text::Font::systemFont(17));
    m_backButton->setHidden(true);
    m_backButton->setAccessibilityIdentifier("navigationBackButton");
    // The closure looks up m_backAction at the tap, so the action can be set or replaced after
    // construction; with none set a tap does nothing.
    m_backButton->addAction(
        [this](Control&) {
            if (m_backAction)
                m_backAction();
        },
        ControlEvent::TouchUpInside);
    addSubview(m_titleLabel);
    addSubview(m_backButton);
}

void NavigationBar::setTitle(std::string title)
{
    m_titleLabel->setText(std::move(title));
}

const std::string& NavigationBar::title() const
{
    return m_titleLabel->text();
}

// No value hides the button but leaves its old text in place; an empty string still shows it, with
// the chevron alone. The title's width depends on the button, hence the new layout.
void NavigationBar::setBackButton(std::optional<std::string> title)
{
    m_backButton->setHidden(!title);
    if (title)
        m_backButton->setTitle("\xE2\x80\xB9 " + *title);
    setNeedsLayout();
}

bool NavigationBar::showsBackButton() const
{
    return !m_backButton->isHidden();
}

void NavigationBar::layoutSubviews()
{
    gfx::Rect b = bounds();
    double backWidth = 0;
    if (!m_backButton->isHidden()) {
        backWidth = std::min(kBackButtonMaxWidth, m_backButton->intrinsicContentSize().width);
        m_backButton->setFrame({ kSideInset, 0, backWidth, b.height() });
    }
    // The title stays centred on the bar, narrowed to keep clear of the back button.
    double side = kSideInset + backWidth + kSideInset;
    // The button's room is taken off both sides: on a 390 wide bar a 60 wide button makes side 76
    // and the title 238 wide.
    m_titleLabel->setFrame({ side, 0, std::max(0.0, b.width() - 2 * side), b.height() });
}

void NavigationBar::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    context.setFillColor(m_barTintColor.resolved());
    context.fillRect(bounds());
    context.setFillColor(DynamicColor::separator().resolved());
    context.fillRect({ 0, bounds().height() - 0.5, bounds().width(), 0.5 });
}

} // namespace ui

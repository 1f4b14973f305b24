/*
 * Builds a screen of a badge and three labels, then changes it on taps and opened URLs. loadView
 * creates the views, viewDidLayoutSubviews places them from the current bounds, and didTap and
 * showUrl change what they show. The status text and the background both follow from the tap
 * count. The view references are empty until loadView has run.
 */
#include "platform/host/PlaceholderViewController.h"

#include <array>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"

namespace host {

namespace {

    // Backgrounds the screen cycles through, one per tap, each with a dark-appearance variant.
    const std::array<ui::DynamicColor, 4> kBackgrounds = {
        ui::DynamicColor(gfx::Color::fromRGBA8(242, 242, 247), gfx::Color::fromRGBA8(28, 28, 30)),
        ui::DynamicColor(gfx::Color::fromRGBA8(255, 214, 102), gfx::Color::fromRGBA8(120, 90, 20)),
        ui::DynamicColor(gfx::Color::fromRGBA8(130, 210, 255), gfx::Color::fromRGBA8(20, 70, 120)),
        ui::DynamicColor(gfx::Color::fromRGBA8(160, 230, 160), gfx::Color::fromRGBA8(30, 90, 40)),
    };

} // namespace

PlaceholderViewController::PlaceholderViewController()
{
    setTitle("Vantor");
}

void PlaceholderViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    // Entry 0 goes with a tap count of 0, so the first tap moves on to entry 1.
    ui::DynamicBackground::set(*root, kBackgrounds[0]);
    root->setAccessibilityIdentifier("placeholderView");
    setView(root);

    m_badge = ui::View::create({ 0, 0, 120, 120 });
    m_badge->setBackgroundColor(ui::DynamicColor::systemBlue().resolved());
    m_badge->layer().setCornerRadius(28);
    m_badge->layer().setShadowOpacity(0.25);
    m_badge->layer().setShadowRadius(10);
    m_badge->layer().setShadowOffset({ 0, 6 });
    m_badge->setUserInteractionEnabled(false);
    m_badge->setAccessibilityIdentifier("placeholderBadge");
    root->addSubview(m_badge);

    m_titleLabel = ui::Label::create();
    m_titleLabel->setText("Vantor");
    m_titleLabel->setFont(text::Font::systemFont(34, text::FontWeight::Bold));
    m_titleLabel->setTextColor(ui::DynamicColor::label());
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);
    m_titleLabel->setAccessibilityIdentifier("placeholderTitle");
    root->addSubview(m_titleLabel);

    m_statusLabel = ui::Label::create();
    m_statusLabel->setText("Tap anywhere");
    m_statusLabel->setFont(text::Font::systemFont(20));
    m_statusLabel->setTextColor(ui::DynamicColor::secondaryLabel());
    m_statusLabel->setTextAlignment(text::TextAlignment::Center);
    m_statusLabel->setAccessibilityIdentifier("placeholderStatus");
    root->addSubview(m_statusLabel);

    m_urlLabel = ui::Label::create();
    m_urlLabel->setFont(text::Font::systemFont(13));
    m_urlLabel->setTextColor(ui::DynamicColor::secondaryLabel());
    m_urlLabel->setTextAlignment(text::TextAlignment::Center);
    m_urlLabel->setNumberOfLines(3);
    m_urlLabel->setAccessibilityIdentifier("placeholderUrl");
    root->addSubview(m_urlLabel);

    // The controller holds the root view, which holds this recognizer; a strong reference back to
    // the controller would close a cycle and keep them all alive.
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    root->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer& tap) {
        if (tap.state() != ui::GestureRecognizerState::Ended)
            return;
        // The locked reference keeps the controller alive through didTap. The cast holds because
        // the weak reference was made from this class's own object.
        if (auto self = weakSelf.lock())
            static_cast<PlaceholderViewController&>(*self).didTap();
    }));
}

void PlaceholderViewController::viewDidLayoutSubviews()
{
    // On a 390x844 screen midY is 422 and the width is 350: the badge spans 252 to 372 down the
    // screen, the title 402 to 446, the status 454 to 482 and the URL 494 to 554.
    gfx::Rect bounds = view().bounds();
    double width = bounds.width() - 40;
    m_badge->setCenter({ bounds.midX(), bounds.midY() - 110 });
    m_titleLabel->setFrame({ 20, bounds.midY() - 20, width, 44 });
    m_statusLabel->setFrame({ 20, bounds.midY() + 32, width, 28 });
    m_urlLabel->setFrame({ 20, bounds.midY() + 72, width, 60 });
}

void PlaceholderViewController::didTap()
{
    ++m_tapCount;
    m_statusLabel->setText("Tapped " + std::to_string(m_tapCount) + (m_tapCount == 1 ? " time" : " times"));
    // The count is already raised here: taps 1 to 3 show entries 1 to 3, and tap 4 gives 4 % 4 =
    // 0, the first again.
    ui::DynamicBackground::set(view(), kBackgrounds[size_t(m_tapCount) % kBackgrounds.size()]);
    // The badge pops up and settles back.
    m_badge->setTransform(gfx::AffineTransform::makeScale(1.25, 1.25));
    // The enlarged scale is set outside the animation, so only the way back is animated. The block
    // holds its own reference to the badge and does not need the controller.
    ui::View::animateWithSpring(0.5, 0, 0.4, 0, [badge = m_badge] { badge->setTransform({}); });
}

void PlaceholderViewController::showUrl(const std::string& url)
{
    // A URL can come before the view was loaded, when m_urlLabel is still null.
    loadViewIfNeeded();
    m_urlLabel->setText("Opened " + url);
}

} // namespace host

/*
 * Shows one shared box over the key window with a spinner, a progress ring or a result mark, plus
 * optional status text and a Cancel button. The show calls all go through present, which finds or
 * makes the HUD for that window, and then configure, which replaces everything it displays.
 * layoutSubviews works out the box that draw and the layer's extent use, so painting relies on
 * layout having run. The defaults and the cancel offer are kept outside the HUD object, because
 * that object is thrown away after each completed fade-out.
 */
#include "platform/kit/ProgressHud.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Path.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/TimingFunction.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"

namespace kit {

namespace {

    constexpr double kRingDiameter = 36;
    constexpr double kRingWidth = 3;
    constexpr double kBoxPadding = 16;
    constexpr double kBoxCornerRadius = 14;
    constexpr double kStatusMaximumWidth = 220;
    constexpr const char* kSpinKey = "spin";
    constexpr double kCancelHeight = 36;
    constexpr double kCancelWidth = 100;

    // The setters only store these. A change made while a HUD shows lands piecemeal: pointInside
    // sees a new mask type at once, while the cover's colour waits for the next configure.
    ProgressHudMaskType s_maskType { ProgressHudMaskType::None };
    ProgressHudAnimationType s_animationType { ProgressHudAnimationType::Flat };
    ProgressHudStyle s_style { ProgressHudStyle::Light };

    // The owning reference, null before the first showing and again after a finished fade-out. It
    // is handed out by reference so present and the fade's completion can replace it.
    Ref<ProgressHud>& sharedHud()
    {
        static Ref<ProgressHud> hud;
        return hud;
    }

    // The newest offer; an id of 0 means there is none. Ids keep counting up so an old token
    // cannot end a newer offer: if offer 1 is replaced by offer 2, resetting token 1 finds 2 in
    // the slot and leaves it alone.
    struct CancelSlot {
        std::function<void()> action;
        std::uint64_t id { 0 };
        std::uint64_t nextId { 0 };
    };
    CancelSlot& cancelSlot()
    {
        static CancelSlot slot;
        return slot;
    }

    // The HUD's layer covers the window only while its cover shows: without one it draws its box alone, so a
    // fade of the HUD changes (and repaints) the box's pixels rather than the whole window's.
    class HudLayer final : public ui::Layer {
    public:
        // A copy of the HUD's m_box, kept in step by layoutSubviews.
        gfx::Rect box;

        gfx::Rect contentExtent(const ui::LayerState& state) const override
        {
            // A Clear mask gives a background of zero alpha, so it gets the box-only extent too;
            // the Black cover is what fills the bounds.
            if (state.backgroundColor && state.backgroundColor->alpha > 0)
                return Layer::contentExtent(state);
            return box.intersection(state.bounds);
        }
    };

    // Three quarters of a ring, turned by a repeating animation.
    class FlatSpinner final : public ui::View {
    public:
        gfx::Color color;

        void draw(gfx::GraphicsContext& context, gfx::Rect) override
        {
            gfx::Rect b = bounds();
            gfx::Path arc;
            // A stroke straddles its path, so the radius gives up half the ring's width: (36 - 3)
            // / 2 = 16.5 puts the outer edge at 18, just inside the view.
            double radius = (std::min(b.width(), b.height()) - kRingWidth) / 2;
            arc.addArc({ b.midX(), b.midY() }, radius, 0, 1.5 * std::numbers::pi, gfx::ArcDirection::Clockwise);
            context.setStrokeColor(color);
            context.setLineWidth(kRingWidth);
            context.setLineCap(gfx::LineCap::Round);
            context.strokePath(arc);
        }
    };

} // namespace

void ProgressHud::setDefaultMaskType(ProgressHudMaskType type)
{
    s_maskType = type;
}

void ProgressHud::setDefaultAnimationType(ProgressHudAnimationType type)
{
    s_animationType = type;
}

void ProgressHud::setDefaultStyle(ProgressHudStyle style)
{
    s_style = style;
}

void ProgressHud::show()
{
    present(Kind::Spinner, {}, 0);
}

void ProgressHud::showWithStatus(std::string status)
{
    present(Kind::Spinner, std::move(status), 0);
}

void ProgressHud::showProgress(double progress, std::string status)
{
    present(Kind::Progress, std::move(status), progress);
}

void ProgressHud::showSuccess(std::string status)
{
    present(Kind::Success, std::move(status), 0);
}

void ProgressHud::showError(std::string status)
{
    present(Kind::Error, std::move(status), 0);
}

ProgressHud* ProgressHud::current()
{
    auto& hud = sharedHud();
    return hud && hud->superview() ? hud.get() : nullptr;
}

bool ProgressHud::isVisible()
{
    auto* hud = current();
    return hud && !hud->m_dismissing;
}

void ProgressHud::dismiss()
{
    // A call during the fade is dropped, so the running fade is not started over.
    if (auto* hud = current(); hud && !hud->m_dismissing)
        hud->startDismissing();
}

// The source is left with id 0, so its destructor ends nothing and the button stays with the new
// token.
ProgressHud::CancelOffer::CancelOffer(CancelOffer&& other) noexcept
    : m_id(std::exchange(other.m_id, 0))
{
}

ProgressHud::CancelOffer& ProgressHud::CancelOffer::operator=(CancelOffer&& other) noexcept
{
    if (this != &other) {
        // Ends the offer this token held. When a token is assigned a fresh offer, the slot already
        // holds the new id by now, so this finds a mismatch and the new offer survives.
        reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ProgressHud::CancelOffer::reset()
{
    // The id is cleared first, so a second reset, such as the destructor's after an explicit one,
    // returns early.
    auto id = std::exchange(m_id, 0);
    auto& slot = cancelSlot();
    if (id == 0 || slot.id != id)
        return;
    slot.action = nullptr;
    slot.id = 0;
    cancelOfferChanged();
}

ProgressHud::CancelOffer ProgressHud::offerCancel(std::function<void()> action)
{
    auto& slot = cancelSlot();
    slot.action = std::move(action);
    // Counting before use makes the first id 1, which keeps 0 free to mean no offer.
    slot.id = ++slot.nextId;
    cancelOfferChanged();
    return CancelOffer(slot.id);
}

bool ProgressHud::isCancelOfferedForTesting()
{
    auto* hud = current();
    return hud && !hud->m_cancelButton->isHidden();
}

// With no HUD in a window there is nothing to update; the slot keeps the offer and the next
// configure picks it up.
void ProgressHud::cancelOfferChanged()
{
    if (auto* hud = current())
        hud->updateCancelButton();
}

void ProgressHud::updateCancelButton()
{
    // A fade-out hides the button at once, but the offer stays in the slot and returns with the
    // next showing if its token still lives.
    bool offered = cancelSlot().id != 0 && !m_dismissing;
    // Without a cover the HUD takes touches only for its Cancel (see pointInside).
    setUserInteractionEnabled(s_maskType != ProgressHudMaskType::None || offered);
    // Set ahead of the early return, so a change of style reaches a button whose visibility stays
    // the same.
    m_cancelButton->setTitleColor(ui::DynamicColor(foregroundColor()));
    if (m_cancelButton->isHidden() == !offered)
        return;
    // The button's visibility changes the box's height, hence the new layout and repaint below.
    m_cancelButton->setHidden(!offered);
    setNeedsLayout();
    setNeedsDisplay();
}

void ProgressHud::present(Kind kind, std::string status, double progress)
{
    ui::Window* window = ui::Application::shared().keyWindow();
    if (!window)
        return;
    auto& hud = sharedHud();
    // A HUD that sits in another window, or in none, is replaced by a fresh one rather than moved.
    if (!hud || hud->superview() != window) {
        if (hud)
            hud->removeFromSuperview();
        hud = base::makeRef<ProgressHud>(window->bounds());
    }
    // Must be read before addSubview gives the HUD a superview and configure clears m_dismissing.
    // A HUD caught while fading out counts as appearing and fades in again from zero.
    bool appearing = !hud->superview() || hud->m_dismissing;
    window->addSubview(hud);
    hud->setFrame(window->bounds());
    hud->configure(kind, std::move(status), progress);
    if (appearing) {
        // The start value is set outside the animation so the fade has a zero to begin from. A HUD
        // that already shows skips both steps, so repeated progress calls do not blink.
        ui::View::performWithoutAnimation([&] { hud->setAlpha(0); });
        ui::View::animate(kFadeDuration, [&] { hud->setAlpha(1); });
    }
}

ProgressHud::ProgressHud(gfx::Rect frame)
    : View(frame, base::makeRef<HudLayer>())
{
    setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setAccessibilityIdentifier("progressHud");
    m_flatSpinner = base::makeRef<FlatSpinner>();
    m_flatSpinner->setBackgroundColor(gfx::Color::clear());
    addSubview(m_flatSpinner);
    m_nativeSpinner = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Large);
    addSubview(m_nativeSpinner);
    m_statusLabel = ui::Label::create();
    m_statusLabel->setFont(text::Font::systemFont(15));
    m_statusLabel->setNumberOfLines(0);
    m_statusLabel->setTextAlignment(text::TextAlignment::Center);
    addSubview(m_statusLabel);
    m_cancelButton = ui::Button::create(ui::ButtonType::System);
    m_cancelButton->setTitle("Cancel");
    m_cancelButton->setAccessibilityIdentifier("progressHudCancel");
    // In front of all else, it takes Escape before the screen under the HUD does.
    setEscapeButton(m_cancelButton);
    // The hidden flag is also the record of whether this HUD offers Cancel: layout, hit testing
    // and isCancelOfferedForTesting all read it.
    m_cancelButton->setHidden(true);
    // The handler captures nothing and reads the slot when tapped, so a newer offer takes effect
    // without touching the button.
    m_cancelButton->addAction(
        [](ui::Control&) {
            // Taken out first: the action usually ends the offer that holds it.
            auto action = cancelSlot().action;
            if (action)
                action();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(m_cancelButton);
}

ProgressHud::~ProgressHud() = default;

gfx::Color ProgressHud::foregroundColor() const
{
    return s_style == ProgressHudStyle::Dark ? gfx::Color::white() : gfx::Color::black();
}

void ProgressHud::configure(Kind kind, std::string status, double progress)
{
    // Marks any fade-out begun before this showing as stale; see startDismissing.
    ++m_generation;
    m_dismissing = false;
    m_kind = kind;
    m_status = std::move(status);
    // NaN would pass straight through clamp, so values that are not finite become 0, infinity
    // included. A progress of 1.7 becomes 1.
    m_progress = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0;
    setUserInteractionEnabled(s_maskType != ProgressHudMaskType::None);
    setBackgroundColor(s_maskType == ProgressHudMaskType::Black ? gfx::Color::fromWhite(0, 0.4) : gfx::Color::clear());
    m_statusLabel->setText(m_status);
    m_statusLabel->setTextColor(foregroundColor());
    m_statusLabel->setHidden(m_status.empty());

    bool spinning = kind == Kind::Spinner;
    bool flat = s_animationType == ProgressHudAnimationType::Flat;
    static_cast<FlatSpinner&>(*m_flatSpinner).color = foregroundColor();
    m_flatSpinner->setHidden(!(spinning && flat));
    // A spin already running is kept, so showing the spinner again does not snap the arc back to
    // its starting angle.
    if (spinning && flat && !m_flatSpinner->layer().animation(kSpinKey)) {
        auto spin = ui::BasicAnimation::create("transform.rotation.z");
        spin->setFromValue(ui::AnimationValue(0.0));
        // A full turn at linear speed ends where it began, so the endless repeat has no visible
        // seam.
        spin->setToValue(ui::AnimationValue(2 * std::numbers::pi));
        spin->setDuration(1);
        spin->setRepeatCount(std::numeric_limits<double>::infinity());
        spin->setTimingFunction(ui::TimingFunction::linear());
        m_flatSpinner->layer().addAnimation(spin, kSpinKey);
    } else if (!(spinning && flat)) {
        m_flatSpinner->layer().removeAnimation(kSpinKey);
    }
    m_nativeSpinner->setColor(foregroundColor());
    if (spinning && !flat)
        m_nativeSpinner->startAnimating();
    else
        m_nativeSpinner->stopAnimating();

    // Stopped for every kind, so the timer of an earlier mark cannot dismiss the spinner that
    // replaced it, and a new mark gets its full time.
    m_markTimer.stop();
    if (kind == Kind::Success || kind == Kind::Error)
        m_markTimer.start(kMarkDuration, base::Timer::Repeats::No, [this] { dismiss(); });
    // Has to follow the clearing of m_dismissing, so that a button hidden by an interrupted fade
    // comes back.
    updateCancelButton();
    setNeedsLayout();
    setNeedsDisplay();
}

void ProgressHud::startDismissing()
{
    // Set before updateCancelButton, which reads it to take the button away.
    m_dismissing = true;
    m_markTimer.stop();
    updateCancelButton();
    // Remembered for the completion: if the fade starts at generation 3 and a new showing makes it
    // 4, the completion sees the difference and leaves the HUD in place.
    unsigned generation = m_generation;
    auto weakSelf = base::weakSelf(this);
    ui::View::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [weakSelf, generation](bool) {
            auto self = weakSelf.lock();
            // A showing that came during the fade keeps the HUD.
            if (!self || self->m_generation != generation || !self->m_dismissing)
                return;
            self->m_flatSpinner->layer().removeAnimation(kSpinKey);
            self->m_nativeSpinner->stopAnimating();
            // The locked self keeps the HUD alive through the removal and the clearing of the
            // shared reference. That reference is cleared only if it still names this HUD, as
            // present may have put another in its place.
            self->removeFromSuperview();
            // The next showing makes a fresh HUD; none outlives the app's windows.
            if (sharedHud() == self)
                sharedHud() = nullptr;
        });
}

void ProgressHud::layoutSubviews()
{
    gfx::Rect b = bounds();
    gfx::Size textSize;
    if (!m_status.empty())
        textSize = m_statusLabel->sizeThatFits({ kStatusMaximumWidth, 1000 });
    // Text 150.4 wide gives 151 + 32 = 183; short text falls back to the minimum side of 100.
    double width = std::max(kBoxMinimumSide, std::ceil(textSize.width) + kBoxPadding * 2);
    // The 2.5 paddings are 16 above the ring, 8 between ring and text and 16 below. Text 18 high
    // gives 40 + 36 + 18 = 94, which the next line raises to 100.
    double height = m_status.empty() ? kBoxMinimumSide : kBoxPadding * 2.5 + kRingDiameter + std::ceil(textSize.height);
    height = std::max(height, kBoxMinimumSide);
    bool cancellable = !m_cancelButton->isHidden();
    if (cancellable) {
        width = std::max(width, kCancelWidth + kBoxPadding * 2);
        height += kCancelHeight;
    }
    // The origin is rounded to whole points to keep the edges crisp: a box 100 wide in bounds 375
    // wide starts at 138, not 137.5.
    m_box = { std::round(b.midX() - width / 2), std::round(b.midY() - height / 2), width, height };
    // The layer's copy must match what draw paints, or the box would be cut off at its old extent.
    if (auto& hudLayer = static_cast<HudLayer&>(layer()); hudLayer.box != m_box) {
        hudLayer.box = m_box;
        setNeedsDisplay();
    }
    // Alone, the ring sits in the middle of what Cancel leaves of the box.
    double ringTop = m_status.empty() ? m_box.minY() + (height - (cancellable ? kCancelHeight : 0) - kRingDiameter) / 2
                                      : m_box.minY() + kBoxPadding;
    // Without a status the ring sits (100 - 36) / 2 = 32 below the box's top. Cancel makes the box
    // 136 high, but its 36 is taken off again, so the ring stays at 32.
    gfx::Rect ring { m_box.midX() - kRingDiameter / 2, ringTop, kRingDiameter, kRingDiameter };
    m_flatSpinner->setFrame(ring);
    m_nativeSpinner->setCenter({ ring.midX(), ring.midY() });
    m_statusLabel->setFrame({ m_box.midX() - textSize.width / 2, ring.maxY() + kBoxPadding / 2,
        std::ceil(textSize.width), std::ceil(textSize.height) });
    if (cancellable)
        m_cancelButton->setFrame({ m_box.midX() - kCancelWidth / 2, m_box.maxY() - kCancelHeight - kBoxPadding / 2,
            kCancelWidth, kCancelHeight });
}

bool ProgressHud::pointInside(gfx::Point point, const ui::Event* event) const
{
    // Without a cover the HUD lets touches through, even on its box, but for its Cancel button.
    if (!m_cancelButton->isHidden() && m_cancelButton->frame().contains(point))
        return true;
    // With a cover the base test accepts the whole bounds, which is how touches beside the box are
    // held back.
    return s_maskType != ProgressHudMaskType::None && View::pointInside(point, event);
}

void ProgressHud::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    context.setFillColor(
        s_style == ProgressHudStyle::Dark ? gfx::Color::fromWhite(0, 0.8) : gfx::Color::fromWhite(1, 0.95));
    context.fillPath(gfx::Path::roundedRect(m_box, kBoxCornerRadius));
    // The flat spinner's frame is set by layout even while that view is hidden, so it serves as
    // the place of the ring and the marks as well.
    gfx::Rect ring = m_flatSpinner->frame();
    gfx::Point center { ring.midX(), ring.midY() };
    double radius = (kRingDiameter - kRingWidth) / 2;
    gfx::Color foreground = foregroundColor();
    context.setLineWidth(kRingWidth);
    context.setLineCap(gfx::LineCap::Round);
    context.setLineJoin(gfx::LineJoin::Round);
    switch (m_kind) {
    // The spinner views draw themselves; the box is all that is needed here.
    case Kind::Spinner:
        return;
    case Kind::Progress: {
        context.setStrokeColor(foreground.withAlpha(0.2));
        // The inset leaves a circle 33 across, radius 16.5, so the filled arc runs exactly over
        // this faint track.
        context.strokeEllipseIn(ring.insetBy(kRingWidth / 2, kRingWidth / 2));
        // Leaves the bare track, with no round cap showing as a dot at the top.
        if (m_progress <= 0)
            return;
        gfx::Path arc;
        double start = -std::numbers::pi / 2;
        // Angles start at the top: a progress of 0.25 runs from -π/2 to 0, the quarter from twelve
        // to three o'clock.
        arc.addArc(center, radius, start, start + 2 * std::numbers::pi * m_progress, gfx::ArcDirection::Clockwise);
        context.setStrokeColor(foreground);
        context.strokePath(arc);
        return;
    }
    case Kind::Success: {
        gfx::Path check;
        // With radius 16.5 the tick starts 13.2 left of centre, dips to 9.9 below it and ends
        // 14.85 right and 9.9 above.
        check.moveTo({ center.x - radius * 0.8, center.y });
        check.lineTo({ center.x - radius * 0.2, center.y + radius * 0.6 });
        check.lineTo({ center.x + radius * 0.9, center.y - radius * 0.6 });
        context.setStrokeColor(foreground);
        context.strokePath(check);
        return;
    }
    case Kind::Error: {
        gfx::Path cross;
        // Each tip lies 0.7 × √2, about 0.99 of the radius, from the centre, so the cross just
        // fits the ring's circle.
        double arm = radius * 0.7;
        cross.moveTo({ center.x - arm, center.y - arm });
        cross.lineTo({ center.x + arm, center.y + arm });
        cross.moveTo({ center.x + arm, center.y - arm });
        cross.lineTo({ center.x - arm, center.y + arm });
        context.setStrokeColor(foreground);
        context.strokePath(cross);
        return;
    }
    }
}

} // namespace kit

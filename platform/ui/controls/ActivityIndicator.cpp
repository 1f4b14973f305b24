/*
 * Shows work in progress as a wheel of fading spokes. The spokes are painted into a sublayer of
 * their own, and an endless rotation turns that layer, so the turning needs no new drawing of the
 * spokes. The style fixes the wheel's side, which layoutSubviews gives the sublayer and
 * intrinsicContentSize reports. The animating flag makes repeated starts and stops harmless, and
 * together with the hides-when-stopped flag it decides whether the view is hidden.
 */
#include "platform/ui/controls/ActivityIndicator.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/BasicAnimation.h"

namespace ui {

namespace {

    constexpr const char* kSpinKey = "spin";

    // Draws the spokes, fading round the wheel; the whole layer turns.
    class SpokesLayer final : public Layer {
    public:
        explicit SpokesLayer(const DynamicColor* color)
            : m_color(color)
        {
        }

        void draw(gfx::GraphicsContext& context) override
        {
            gfx::Rect b = bounds();
            double radius = std::min(b.width(), b.height()) / 2;
            // The stroke grows with the wheel but stays at least 2 wide: a side of 20 gives radius
            // 10 and width 2.2.
            double width = std::max(2.0, radius * 0.22);
            context.setLineWidth(width);
            context.setLineCap(gfx::LineCap::Round);
            gfx::Color color = m_color->resolved();
            for (int spoke = 0; spoke < int(ActivityIndicator::kSpokes); ++spoke) {
                // kSpokes is a double, so this division keeps its fraction; spoke 1 of 8 lies at a
                // quarter of pi.
                double angle = 2 * std::numbers::pi * spoke / ActivityIndicator::kSpokes;
                gfx::Point direction { std::cos(angle), std::sin(angle) };
                gfx::Path path;
                path.moveTo(b.center() + direction * (radius * 0.45));
                // A round cap reaches half the stroke width past the end point, so the line stops
                // that much short to stay within the radius.
                path.lineTo(b.center() + direction * (radius - width / 2));
                // Opacity climbs from a quarter of the colour's alpha at spoke 0 to the whole of
                // it at spoke 7.
                context.setStrokeColor(
                    color.withAlpha(color.alpha * (0.25 + 0.75 * spoke / (ActivityIndicator::kSpokes - 1))));
                context.strokePath(path);
            }
        }

    private:
        // The indicator owns both the colour and this layer.
        const DynamicColor* m_color;
    };

} // namespace

Ref<ActivityIndicator> ActivityIndicator::create(ActivityIndicatorStyle style)
{
    return base::makeRef<ActivityIndicator>(style);
}

// m_spokes is declared before m_color and so is built first. Taking the colour's address is fine
// at that point, but SpokesLayer must not read the colour in its constructor.
ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : View({ 0, 0, style == ActivityIndicatorStyle::Large ? 37.0 : 20.0,
        style == ActivityIndicatorStyle::Large ? 37.0 : 20.0 })
    , m_spokes(base::makeRef<SpokesLayer>(&m_color))
    , m_style(style)
{
    setUserInteractionEnabled(false);
    layer().addSublayer(m_spokes);
    // Matches the initial flags: not animating, and hiding when stopped.
    setHidden(true);
    layoutSubviews();
}

double ActivityIndicator::side() const
{
    return m_style == ActivityIndicatorStyle::Large ? 37 : 20;
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style)
{
    m_style = style;
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void ActivityIndicator::setColor(DynamicColor color)
{
    m_color = color;
    m_spokes->setNeedsDisplay();
}

void ActivityIndicator::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    auto spin = BasicAnimation::create("transform.rotation.z");
    spin->setFromValue(AnimationValue(0.0));
    // A full turn ends on the picture it began with, and linear timing keeps the speed even, so
    // the repeat shows no jump.
    spin->setToValue(AnimationValue(2 * std::numbers::pi));
    spin->setDuration(kPeriod);
    spin->setRepeatCount(std::numeric_limits<double>::infinity());
    spin->setTimingFunction(TimingFunction::linear());
    m_spokes->addAnimation(spin, kSpinKey);
}

void ActivityIndicator::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    m_spokes->removeAnimation(kSpinKey);
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    // Takes effect at once on a stopped indicator: passing false brings the still wheel into view.
    // A running one stays visible and uses the flag when it stops.
    m_hidesWhenStopped = hides;
    if (!m_animating)
        setHidden(hides);
}

gfx::Size ActivityIndicator::intrinsicContentSize() const
{
    return { side(), side() };
}

void ActivityIndicator::layoutSubviews()
{
    double s = side();
    // The wheel keeps its style's size whatever the view's own bounds are, and sits at their
    // centre.
    m_spokes->setBounds({ 0, 0, s, s });
    m_spokes->setPosition(bounds().center());
    m_spokes->setNeedsDisplay();
}

} // namespace ui

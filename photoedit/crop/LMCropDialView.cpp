/*
 * Turns a finger drag into a rotation of the dial picture and reports it to the delegate. The
 * picture's transform is the only record of the current angle: the start of a drag reads it to
 * work out the offset to the finger, each move overwrites it, and the degree getter decodes it
 * again. The image views exist only once the set-up step has run, which create() does; the drag
 * and angle methods need them.
 */
#include "photoedit/crop/LMCropDialView.h"

#include <algorithm>
#include <cmath>

#include "photoedit/BundleImages.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "shell/DeviceFeedback.h"

Ref<LMCropDialView> LMCropDialView::create(gfx::Rect frame)
{
    return setUpAfterMaking(base::makeRef<LMCropDialView>(frame), &LMCropDialView::setup);
}

LMCropDialView::LMCropDialView(gfx::Rect frame)
    : View(frame)
{
    setClipsToBounds(true);
    setAutoresizesSubviews(true);
}

void LMCropDialView::setup()
{
    m_isVibrated = false;
    double w = bounds().width();
    double h = bounds().height();
    // At a width of 300 and a height of 50 the dial is 540 across, starts at x -120 and ends at y
    // 37. The 13 points beneath it hold a gap of 3 and the arrow's 10.
    double diameter = w * 180 / 100;
    m_dialImageView = ui::ImageView::create(photoedit::bundleImageNamed("straighten-dial"));
    m_dialImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_dialImageView->setFrame({ (w - diameter) / 2, h - 3 - 10 - diameter, diameter, diameter });
    addSubview(m_dialImageView);
    m_arrowImageView = ui::ImageView::create(photoedit::bundleImageNamed("straighten-arrow"));
    m_arrowImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_arrowImageView->setFrame({ w / 2 - 5, h - 10, 10, 10 });
    addSubview(m_arrowImageView);
    // The arc's ends rise to the view's top edge, which is the crop box's bottom: they fade out before it, so the
    // dial stands clear of the box instead of running into its edge.
    auto fade = ui::GradientLayer::create();
    fade->setFrame(bounds());
    fade->setColors({ gfx::Color::clear(), gfx::Color::clear(), gfx::Color::black() });
    // The stops are fractions of the height: at 50 points they are 0, 0.08 and 0.32. The cap keeps
    // the last stop within the layer when the view is lower than 16 points.
    fade->setLocations({ 0, kClearTop / h, std::min(1.0, (kClearTop + kFadeHeight) / h) });
    fade->setStartPoint({ 0, 0 });
    fade->setEndPoint({ 0, 1 });
    layer().setMask(fade);
    addGestureRecognizer(ui::PanGestureRecognizer::create([this](ui::GestureRecognizer& pan) {
        switch (pan.state()) {
        case ui::GestureRecognizerState::Began:
            rotateDialBegan(pan.location(this));
            break;
        case ui::GestureRecognizerState::Changed:
            rotateDialChanged(pan.location(this));
            break;
        case ui::GestureRecognizerState::Ended:
            rotateDialEnded();
            break;
        default:
            break;
        }
    }));
}

double LMCropDialView::touchAngle(gfx::Point p) const
{
    // The centre is in this view's coordinates, like the touch, and a rotation about it leaves it
    // in place.
    gfx::Point c = m_dialImageView->center();
    return std::atan2(p.y - c.y, p.x - c.x);
}

void LMCropDialView::rotateDialBegan(gfx::Point point)
{
    auto t = m_dialImageView->transform();
    // Keeping the difference stops the dial from jumping to the finger. A touch at 1.6 on a dial
    // turned by 0.2 stores 1.4, so moving to 1.7 turns the dial to 0.3.
    m_deltaAngle = touchAngle(point) - std::atan2(t.b, t.a);
    if (delegate)
        delegate->cropDialViewDidBeginRotation(*this);
}

double LMCropDialView::clampedDialAngle(double touchAngle, double deltaAngle)
{
    double alpha = double(float(double(float(touchAngle)) - deltaAngle));
    // kMaximumAngle is a hair above M_PI / 4, so the truncated conversion to degrees yields 45 at
    // the stop and not 44.
    if (alpha > M_PI / 4)
        return kMaximumAngle;
    if (alpha < -M_PI / 4)
        return -kMaximumAngle;
    return alpha;
}

void LMCropDialView::rotateDialChanged(gfx::Point point)
{
    double alpha = clampedDialAngle(touchAngle(point), m_deltaAngle);
    // One vibration on each entry into the zero zone, however long the finger stays there.
    if (std::abs(alpha) >= kZeroZone) {
        m_isVibrated = false;
    } else if (!m_isVibrated) {
        m_isVibrated = true;
        shell::vibrateDevice();
    }
    // The transform is set before the delegate is called, so a delegate that asks for
    // dialAngleInDegree() sees the new turn.
    m_dialImageView->setTransform(gfx::AffineTransform::makeRotation(alpha));
    if (delegate)
        delegate->cropDialViewDidChangeRotation(*this, int(std::trunc(alpha * 180 / M_PI)));
}

void LMCropDialView::rotateDialEnded()
{
    if (delegate)
        delegate->cropDialViewDidEndRotation(*this);
}

void LMCropDialView::resetAngle()
{
    // The delegate is not told of a reset, and the vibration flag stays as it was.
    m_dialImageView->setTransform(gfx::AffineTransform::makeRotation(0));
}

int LMCropDialView::dialAngleInDegree() const
{
    auto t = m_dialImageView->transform();
    return int(std::trunc(std::atan2(t.b, t.a) * 180 / M_PI));
}

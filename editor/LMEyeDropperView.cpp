/*
 * Runs the colour picking loupe over a view. start attaches the loupe and picks at the centre of
 * the colour view; after that handlePanned turns each drag step into a point and passes it to
 * pickColor, which samples the picture, moves the loupe and tells the delegate. Points are kept in
 * the colour view's coordinates and converted only to place the loupe. stop undoes what start set
 * up and drops the references.
 */
#include "editor/LMEyeDropperView.h"

#include <algorithm>

#include "controls/LMToolPanelHost.h"
#include "editor/LMColorMagnifier.h"
#include "editor/ViewGeometry.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

Ref<LMEyeDropperView> LMEyeDropperView::create(gfx::Rect frame)
{
    return base::makeRef<LMEyeDropperView>(frame);
}

LMEyeDropperView::LMEyeDropperView(gfx::Rect frame)
    : ui::View(frame)
{
}

LMEyeDropperView::~LMEyeDropperView() = default;

void LMEyeDropperView::start(
    Ref<ui::View> colorView, gfx::Color originalColor, WeakRef<controls::LMEyeDropperViewDelegate> delegate)
{
    // Starting again on the same view changes nothing, not even the delegate or the original
    // colour; call stop first to replace those.
    if (colorView == m_colorView)
        return;
    m_delegate = std::move(delegate);
    m_colorView = std::move(colorView);
    if (m_colorView)
        m_colorView->setUserInteractionEnabled(false);
    // The loupe and its recognizers are made once per run and reused if start moves on to another
    // colour view.
    if (!m_colorHandle) {
        m_colorHandle = LMColorMagnifier::create({ 0, 0, kHandleSize, kHandleSize });
        addSubview(m_colorHandle);
        bringSubviewToFront(*m_colorHandle);
        // The tap only keeps touches on the loupe from reaching the canvas.
        m_colorHandle->addGestureRecognizer(ui::TapGestureRecognizer::create([](ui::GestureRecognizer&) {}));
        m_colorHandle->addGestureRecognizer(
            ui::PanGestureRecognizer::create([this](ui::GestureRecognizer& pan) { handlePanned(pan); }));
    }
    m_colorHandle->setOriginalColor(originalColor);
    if (m_colorView) {
        auto bounds = m_colorView->bounds();
        pickColor(bounds.center());
    }
}

void LMEyeDropperView::stop()
{
    if (m_colorHandle)
        m_colorHandle->removeFromSuperview();
    if (m_colorView)
        m_colorView->setUserInteractionEnabled(true);
    m_colorHandle = nullptr;
    m_colorView = nullptr;
    m_delegate.reset();
    m_snapshot = nullptr;
    m_dragging = false;
}

void LMEyeDropperView::renderColorView()
{
    m_snapshot = m_colorView ? snapshotImage(*m_colorView) : nullptr;
}

std::optional<gfx::Color> LMEyeDropperView::colorAt(const gfx::Image& snapshot, gfx::Point p)
{
    auto bitmap = gfx::BitmapContext::createWithPixels({ 1, 1 });
    if (!bitmap.hasValue())
        return std::nullopt;
    auto size = snapshot.size();
    // One pixel per point, with p on the single pixel.
    bitmap.value()->context().drawImage(snapshot, { -p.x, -p.y, size.width, size.height });
    auto pixel = bitmap.value()->readPixel(0, 0);
    return gfx::Color(pixel.r / 255.0, pixel.g / 255.0, pixel.b / 255.0, pixel.a / 255.0);
}

void LMEyeDropperView::pickColor(gfx::Point p)
{
    if (!m_colorView)
        return;
    if (!m_dragging || !m_snapshot)
        renderColorView();
    if (!m_snapshot)
        return;
    auto color = colorAt(*m_snapshot, p);
    // On failure nothing is moved or reported, so the loupe stays at the last point that gave a
    // colour.
    if (!color)
        return;
    if (m_colorHandle) {
        m_colorHandle->setColor(*color);
        m_colorHandle->setCenter(m_colorView->convertPointToView(p, this));
    }
    if (auto delegate = m_delegate.lock())
        delegate->eyeDropperDidPickColor(*color);
}

void LMEyeDropperView::handlePanned(ui::GestureRecognizer& recognizer)
{
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan || !m_colorView || !m_colorHandle)
        return;
    auto state = pan->state();
    // The canvas does not change under a drag: one rendering serves all of its steps.
    if (state == ui::GestureRecognizerState::Began) {
        renderColorView();
        // Set before pickColor runs below, which would otherwise render the view a second time for
        // this step.
        m_dragging = true;
    }
    auto q = convertPointToView(m_colorHandle->center(), m_colorView.get());
    auto delta = pan->translation(m_colorView.get());
    auto bounds = m_colorView->bounds();
    // The last valid position is one point inside the edge: in a view 100 wide, 95 moved by 10 is
    // held at 99. The inner max keeps the upper limit from falling below 0, which std::clamp does
    // not allow.
    q.x = std::clamp(q.x + delta.x, 0.0, std::max(0.0, bounds.width() - 1));
    q.y = std::clamp(q.y + delta.y, 0.0, std::max(0.0, bounds.height() - 1));
    // The loupe's centre already includes this movement, so the translation restarts at zero;
    // otherwise the next step would add it again.
    pan->setTranslation({ 0, 0 }, m_colorView.get());
    pickColor(q);
    if (state == ui::GestureRecognizerState::Began)
        m_colorHandle->setLifted(true);
    else if (state == ui::GestureRecognizerState::Ended || state == ui::GestureRecognizerState::Cancelled) {
        // Cleared only after the last pick, so that step still samples the drag's picture and
        // later picks render afresh.
        m_dragging = false;
        // The animation holds its own reference, as stop may clear the member before it ends.
        auto handle = m_colorHandle;
        ui::View::animateWithSpring(0.15, 0, 1.0, 0.6, [handle] { handle->setTransform({}); });
    }
}

void LMEyeDropperView::layoutSubviews()
{
    ui::View::layoutSubviews();
    if (m_colorHandle) {
        // Layout restores the size around the present centre, so the loupe stays on the point it
        // last reported.
        auto center = m_colorHandle->center();
        m_colorHandle->setBounds({ 0, 0, kHandleSize, kHandleSize });
        m_colorHandle->setCenter(center);
    }
}

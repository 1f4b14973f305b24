/*
 * Presents a layer as a view: geometry, opacity, colour, clipping and content scale are read from
 * and written to m_layer, so no second copy can drift from it. Setters that may alter the bounds
 * size also hand over the old size, so that subviews can be resized. Layer callbacks arrive
 * through the delegate link, made at construction and cut at destruction.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/base/Assert.h"
#include "platform/ui/ContentsPlacement.h"
#include "platform/ui/Layer.h"
#include "platform/ui/gestures/GestureRecognizer.h"

namespace ui {

Ref<View> View::create(gfx::Rect frame)
{
    return base::makeRef<View>(frame);
}

View::View(gfx::Rect frame)
    : View(frame, Layer::create())
{
}

View::View(gfx::Rect frame, Ref<Layer> layer)
    : m_layer(std::move(layer))
{
    VANTOR_ASSERT(m_layer && !m_layer->delegate());
    // Set before the frame, so that the first geometry change already finds its view as delegate.
    m_layer->setDelegate(this);
    setFrame(frame);
}

View::~View()
{
    // Cut first: the removals below change the sublayers, and a report of that must not reach
    // syncSubviewsWithLayers while this loop walks m_subviews.
    m_layer->setDelegate(nullptr);
    for (auto& subview : m_subviews) {
        // Others may still hold a subview, so its plain back pointer must not outlive this view.
        subview->m_superview = nullptr;
        subview->m_layer->removeFromSuperlayer();
    }
    if (m_maskView)
        m_layer->setMask(nullptr);
    for (auto& recognizer : m_gestureRecognizers)
        recognizer->setView({}, nullptr);
}

gfx::Rect View::frame() const
{
    return m_layer->frame();
}

void View::setFrame(gfx::Rect frame)
{
    // Read before the layer changes, because autoresizing works out the margins from the old size.
    // A pure move leaves the size equal and resizes nothing.
    gfx::Size oldSize = m_layer->bounds().size;
    m_layer->setFrame(frame);
    boundsSizeDidChange(oldSize);
}

gfx::Rect View::bounds() const
{
    return m_layer->bounds();
}

void View::setBounds(gfx::Rect bounds)
{
    gfx::Size oldSize = m_layer->bounds().size;
    m_layer->setBounds(bounds);
    boundsSizeDidChange(oldSize);
}

gfx::Point View::center() const
{
    return m_layer->position();
}

void View::setCenter(gfx::Point center)
{
    m_layer->setPosition(center);
}

gfx::AffineTransform View::transform() const
{
    return m_layer->affineTransform();
}

void View::setTransform(const gfx::AffineTransform& transform)
{
    m_layer->setAffineTransform(transform);
}

double View::alpha() const
{
    return m_layer->opacity();
}

void View::setAlpha(double alpha)
{
    m_layer->setOpacity(alpha);
}

bool View::isHidden() const
{
    return m_layer->isHidden();
}

void View::setHidden(bool hidden)
{
    m_layer->setHidden(hidden);
}

std::optional<gfx::Color> View::backgroundColor() const
{
    return m_layer->backgroundColor();
}

void View::setBackgroundColor(std::optional<gfx::Color> color)
{
    m_layer->setBackgroundColor(color);
}

bool View::clipsToBounds() const
{
    return m_layer->masksToBounds();
}

void View::setClipsToBounds(bool clips)
{
    m_layer->setMasksToBounds(clips);
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    m_layer->setContentsGravity(contentsGravityFor(mode));
}

double View::contentScaleFactor() const
{
    return m_layer->contentsScale();
}

void View::setContentScaleFactor(double scale)
{
    m_layer->setContentsScale(scale);
}

View* View::viewWithTag(int tag)
{
    // The view itself is tested before its subviews, and tags start at 0, so a search for 0 on an
    // untagged view returns that view.
    if (m_tag == tag)
        return this;
    for (auto& subview : m_subviews) {
        if (auto* found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

View* View::viewWithAccessibilityIdentifier(std::string_view identifier)
{
    if (m_accessibilityIdentifier == identifier)
        return this;
    for (auto& subview : m_subviews) {
        if (auto* found = subview->viewWithAccessibilityIdentifier(identifier))
            return found;
    }
    return nullptr;
}

void View::setNeedsDisplay()
{
    m_layer->setNeedsDisplay();
}

void View::setNeedsDisplayInRect(gfx::Rect)
{
    // Frames redraw whole layers, so a part is as good as the whole.
    m_layer->setNeedsDisplay();
}

void View::draw(gfx::GraphicsContext&, gfx::Rect)
{
}

void View::drawLayer(Layer&, gfx::GraphicsContext& context)
{
    draw(context, bounds());
}

void View::setMask(Ref<View> mask)
{
    // Owning the view, not just its layer, keeps alive the delegate that draws the mask. Its
    // superview link is not touched, and null removes the mask.
    m_maskView = std::move(mask);
    m_layer->setMask(m_maskView ? Ref<Layer>(m_maskView->m_layer) : nullptr);
}

void View::addGestureRecognizer(Ref<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // A recogniser belongs to one view at a time: adding it here again changes nothing, while one
    // attached elsewhere is detached first.
    if (View* previous = recognizer->view()) {
        if (previous == this)
            return;
        previous->removeGestureRecognizer(*recognizer);
    }
    recognizer->setView({}, this);
    m_gestureRecognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(GestureRecognizer& recognizer)
{
    auto it = std::find_if(m_gestureRecognizers.begin(), m_gestureRecognizers.end(),
        [&](auto& candidate) { return candidate.get() == &recognizer; });
    if (it == m_gestureRecognizers.end())
        return;
    // Erasing may drop the last owner, and the reference passed in would then dangle before
    // setView runs.
    Ref<GestureRecognizer> protect = *it;
    m_gestureRecognizers.erase(it);
    recognizer.setView({}, nullptr);
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer&)
{
    return true;
}

Responder* View::nextResponder() const
{
    // An unset or expired controller link falls through to the superview; a root view without a
    // controller ends the chain with null.
    if (auto controller = m_controllerResponder.lock())
        return controller.get();
    return m_superview;
}

ViewController* View::viewController() const
{
    // The controller owns its view, so while the view is in use the controller is alive.
    return m_viewController.lock().get();
}

bool View::endEditing(bool force)
{
    Responder* current = Responder::firstResponder();
    if (!current)
        return true;
    // The first responder need not be a view. One that is not, or that lies outside this subtree,
    // leaves nothing to end here, hence true.
    auto* view = dynamic_cast<View*>(current);
    if (!view || !view->isDescendantOf(*this))
        return true;
    if (force && !view->canResignFirstResponder())
        return false;
    return view->resignFirstResponder();
}

} // namespace ui

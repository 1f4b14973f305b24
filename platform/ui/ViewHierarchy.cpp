/*
 * Keeps the tree of views and the tree of layers in the same order. Insertions through views go to
 * attachSubview, which takes the view out of its old place, then to placeSubview, which places the
 * layer first and derives the subview index from where it landed. Changes made on the layers come
 * back through layerDidChangeSublayers to syncSubviewsWithLayers, which reorders or drops subviews
 * to match. The m_syncingSubviews flag keeps the two paths from running into each other.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/Assert.h"
#include "platform/ui/Layer.h"

namespace ui {

void View::attachSubview(Ref<View> view, const std::function<void()>& placeLayer)
{
    // A view must not go into itself or one of its descendants, or the superview links would form
    // a loop and walks such as rootView would not end.
    VANTOR_ASSERT(view && view.get() != this && !isDescendantOf(*view));
    View* oldSuperview = view->m_superview;
    // The move hooks are skipped here, as the superview stays the same. Erasing first lets
    // placeSubview count positions among the other subviews only.
    if (oldSuperview == this) {
        // Only the order changes.
        m_subviews.erase(std::find(m_subviews.begin(), m_subviews.end(), view));
        placeSubview(std::move(view), placeLayer);
        return;
    }
    // Both hooks run while the view is still in its old tree. The list entry then goes before the
    // layer, so a report from the old superview's layer finds the remaining subviews in order.
    view->willMoveToSuperview(this);
    if (oldSuperview) {
        oldSuperview->willRemoveSubview(*view);
        auto& siblings = oldSuperview->m_subviews;
        siblings.erase(std::find(siblings.begin(), siblings.end(), view));
        view->m_superview = nullptr;
        view->m_layer->removeFromSuperlayer();
    }
    view->m_superview = this;
    placeSubview(view, placeLayer);
    view->didMoveToSuperview();
    didAddSubview(*view);
}

void View::placeSubview(Ref<View> view, const std::function<void()>& placeLayer)
{
    // The other subviews are in their layers' order; the view goes above those whose layers lie below its own.
    m_syncingSubviews = true;
    // While the flag is set, a change reported by the layer returns at once from
    // syncSubviewsWithLayers; the code below finds the place for this one view.
    placeLayer();
    m_syncingSubviews = false;
    const auto& sublayers = m_layer->sublayers();
    const Layer* placed = view->m_layer.get();
    size_t position = m_subviews.size();
    // On top, where a document's objects are added one after another, nothing needs looking through.
    if (sublayers.empty() || sublayers.back().get() != placed) {
        // Counts the subviews met before the placed layer, passing over plain sublayers. With
        // sublayers A, p, V, B and subviews A, B, placing V stops after three steps at position 1,
        // giving A, V, B.
        position = 0;
        size_t walked = 0;
        for (const auto& sublayer : sublayers) {
            ++walked;
            if (sublayer.get() == placed)
                break;
            if (position < m_subviews.size() && sublayer.get() == m_subviews[position]->m_layer.get())
                ++position;
        }
        sublayersWalked += walked;
    }
    m_subviews.insert(m_subviews.begin() + long(position), std::move(view));
}

void View::addSubview(Ref<View> view)
{
    // Taken before the move empties view. The pointer stays good in the closure because
    // attachSubview still holds the view when it calls it.
    Layer* layer = view ? view->m_layer.get() : nullptr;
    attachSubview(std::move(view), [&] { m_layer->addSublayer(layer->shared_from_this()); });
}

void View::insertSubview(Ref<View> view, size_t index)
{
    Ref<Layer> layer = view ? view->m_layer : nullptr;
    // Below the layer of the subview now at that index, so plain sublayers keep their place around it.
    const Layer* below = nullptr;
    // Counts as if the view were already taken out, so a move ends at the index asked for: in A,
    // B, C, inserting A at 1 skips A, picks C and gives B, A, C.
    size_t position = 0;
    for (auto& subview : m_subviews) {
        if (subview == view)
            continue;
        if (position++ == index) {
            below = subview->m_layer.get();
            break;
        }
    }
    attachSubview(std::move(view), [&] {
        if (below)
            m_layer->insertSublayerBelow(layer, *below);
        else
            m_layer->addSublayer(layer);
    });
}

void View::insertSubviewAbove(Ref<View> view, const View& sibling)
{
    if (sibling.m_superview != this) {
        addSubview(std::move(view));
        return;
    }
    Ref<Layer> layer = view ? view->m_layer : nullptr;
    attachSubview(std::move(view), [&] { m_layer->insertSublayerAbove(layer, *sibling.m_layer); });
}

void View::insertSubviewBelow(Ref<View> view, const View& sibling)
{
    // A sibling from elsewhere gives no place to refer to, so the view goes on top here too, not
    // to the back.
    if (sibling.m_superview != this) {
        addSubview(std::move(view));
        return;
    }
    Ref<Layer> layer = view ? view->m_layer : nullptr;
    attachSubview(std::move(view), [&] { m_layer->insertSublayerBelow(layer, *sibling.m_layer); });
}

void View::bringSubviewToFront(const View& view)
{
    if (view.m_superview != this)
        return;
    // m_subviews is not touched here: it follows when the layer reports its new order and
    // syncSubviewsWithLayers sorts.
    m_layer->addSublayer(view.m_layer);
}

void View::sendSubviewToBack(const View& view)
{
    if (view.m_superview != this)
        return;
    // Index 0 lies beneath the plain sublayers too, not just beneath the other subviews.
    m_layer->insertSublayer(view.m_layer, 0);
}

void View::removeFromSuperview()
{
    View* superview = m_superview;
    if (!superview)
        return;
    // The superview's list may hold the last reference, and the erase would then destroy the view
    // while the lines after it still use it. The view must be owned by a Ref, as shared_from_this
    // throws otherwise.
    Ref<View> protect = shared_from_this();
    willMoveToSuperview(nullptr);
    superview->willRemoveSubview(*this);
    auto& siblings = superview->m_subviews;
    siblings.erase(std::find(siblings.begin(), siblings.end(), protect));
    m_superview = nullptr;
    m_layer->removeFromSuperlayer();
    didMoveToSuperview();
}

void View::syncSubviewsWithLayers()
{
    if (m_syncingSubviews)
        return;
    // Nearly always the subviews are in their layers' order already (a view was added or moved through the view
    // tree): one walk tells, where building the map each time made adding n objects cost n squared map inserts.
    const auto& sublayers = m_layer->sublayers();
    // Checks that the subviews' layers occur in this order among the sublayers, passing over plain
    // ones. With sublayers B, A and subviews A, B, A is found at index 1 and B not after it, so
    // the order is rebuilt. A missing layer fails the check too.
    size_t at = 0;
    bool inOrder = true;
    for (const auto& subview : m_subviews) {
        while (at < sublayers.size() && sublayers[at].get() != subview->m_layer.get())
            ++at;
        if (at == sublayers.size()) {
            inOrder = false;
            break;
        }
        ++at;
    }
    sublayersWalked += at;
    if (inOrder)
        return;
    m_syncingSubviews = true;
    std::unordered_map<const Layer*, size_t> order;
    sublayersMapped += m_layer->sublayers().size();
    for (size_t i = 0; i < m_layer->sublayers().size(); ++i)
        order[m_layer->sublayers()[i].get()] = i;
    // A subview whose layer was taken out through the layer tree is no longer a subview.
    std::vector<Ref<View>> departed;
    for (auto& subview : m_subviews) {
        if (!order.contains(subview->m_layer.get()))
            departed.push_back(subview);
    }
    // Collected first because erasing inside the loop over m_subviews would invalidate it. They
    // must be gone before the sort, where order[] would give an unknown layer place 0. No move
    // hooks run for them.
    for (auto& view : departed) {
        m_subviews.erase(std::find(m_subviews.begin(), m_subviews.end(), view));
        view->m_superview = nullptr;
    }
    std::stable_sort(m_subviews.begin(), m_subviews.end(),
        [&](const Ref<View>& a, const Ref<View>& b) { return order[a->m_layer.get()] < order[b->m_layer.get()]; });
    m_syncingSubviews = false;
}

void View::layerDidChangeSublayers(Layer&)
{
    syncSubviewsWithLayers();
}

bool View::isDescendantOf(const View& ancestor) const
{
    // Starts at the view itself, so a view counts as its own descendant; endEditing relies on that
    // to cover the view it is called on.
    for (const View* view = this; view; view = view->m_superview) {
        if (view == &ancestor)
            return true;
    }
    return false;
}

View& View::rootView()
{
    View* view = this;
    while (view->m_superview)
        view = view->m_superview;
    return *view;
}

// Called while superview() still returns the old one; null means the view is being removed.
void View::willMoveToSuperview(View*)
{
}

void View::didMoveToSuperview()
{
}

void View::didAddSubview(View&)
{
}

// Called while the view is still listed in subviews() and its layer is still in place.
void View::willRemoveSubview(View&)
{
}

gfx::Point View::convertPointToView(gfx::Point point, const View* view) const
{
    return m_layer->convertPointToLayer(point, view ? view->m_layer.get() : nullptr);
}

gfx::Point View::convertPointFromView(gfx::Point point, const View* view) const
{
    return m_layer->convertPointFromLayer(point, view ? view->m_layer.get() : nullptr);
}

gfx::Rect View::convertRectToView(gfx::Rect rect, const View* view) const
{
    return m_layer->convertRectToLayer(rect, view ? view->m_layer.get() : nullptr);
}

gfx::Rect View::convertRectFromView(gfx::Rect rect, const View* view) const
{
    return m_layer->convertRectFromLayer(rect, view ? view->m_layer.get() : nullptr);
}

} // namespace ui

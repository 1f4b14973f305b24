/*
 * Keeps a tree of drawable nodes and turns changes to it into requests for a new frame. The
 * property setters go through changeProperty, which writes the model value and, unless nothing
 * changed, ends in invalidate; requestFrame then climbs the back links, raising tree versions,
 * until it meets a host. Tree edits keep the superlayer link, the mask link, the count of animated
 * layers and the pending-layout marks in step, so a layer either sits under a superlayer or masks
 * an owner, not both. Layout walks down from a marked layer, and drawing itself is left to the
 * delegate or a subclass.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <atomic>

#include "platform/base/Assert.h"
#include "platform/gfx/Image.h"
#include "platform/ui/LayerDelegate.h"
#include "platform/ui/LayerHost.h"
#include "platform/ui/animation/Animation.h"
#include "platform/ui/render/LayerRenderCaches.h"

namespace ui {

Ref<Layer> Layer::create()
{
    return base::makeRef<Layer>();
}

Layer::Layer() = default;

// Sublayers and the mask may be held by someone else and outlive this layer, so their raw links
// back must be cleared here, or their next climb would follow a dangling pointer.
Layer::~Layer()
{
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
    if (m_mask)
        m_mask->m_maskOwner = nullptr;
    // Whoever waits for these animations hears that they will not finish.
    for (auto& running : m_animations)
        notifyStop(running, false, true);
}

LayerRenderCaches& Layer::ensureRenderCaches()
{
    if (!m_renderCaches)
        m_renderCaches = std::make_unique<LayerRenderCaches>();
    return *m_renderCaches;
}

// The negated answer becomes ownContentChanged in changeProperty: a key listed here keeps the
// drawing stamp, any other renews it. shadowRadius is left out because it changes the blur itself,
// and bounds counts as content even when only its origin moves.
bool Layer::movesOnly(std::string_view key)
{
    // The shadow's colour, opacity and offset are applied when the kept picture is composited, so they
    // leave the layer's own picture (and its blurred alpha) as it is.
    return key == "position" || key == "anchorPoint" || key == "transform" || key == "shadowColor"
        || key == "shadowOpacity" || key == "shadowOffset";
}

// The counter is shared by all layers and starts handing out values at 1, so two layers never hold
// the same stamp. Relaxed order is enough because only the uniqueness of the number matters, not
// what other memory a reader sees with it.
std::uint64_t Layer::nextDrawingStamp()
{
    static std::atomic<std::uint64_t> last { 0 };
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Layer::invalidate(bool ownContentChanged)
{
    if (ownContentChanged)
        m_drawingStamp = nextDrawingStamp();
    requestFrame(ownContentChanged, true);
}

// The two flags are independent: a property change repaints (looksChanged), while layout, sublayer
// and animation changes raise versions without marking the layer's looks. With no host above, the
// versions and marks are still recorded and the walk ends at the root.
void Layer::requestFrame(bool ownContentChanged, bool looksChanged)
{
    if (ownContentChanged)
        ++m_treeVersion;
    if (looksChanged)
        m_frameChanges.looks = true;
    Layer* layer = this;
    while (true) {
        // Ancestors count the change even when the layer's own content did not change, because
        // their pictures include where it sits. Moving C in a tree A > B > C, with the host on A,
        // leaves C's version alone and adds one to B's and A's.
        if (layer != this)
            ++layer->m_treeVersion;
        if (layer->m_host) {
            layer->m_host->layerTreeNeedsFrame();
            return;
        }
        if (layer->m_superlayer) {
            layer = layer->m_superlayer;
        } else if (layer->m_maskOwner) {
            // What a mask lets through is part of how its owner looks, whatever changed in it.
            layer = layer->m_maskOwner;
            layer->m_frameChanges.looks = true;
        } else {
            return;
        }
    }
}

// Changes made while the tree had no host reached nobody, so a new host is asked for a frame at
// once. Passing null only drops the link.
void Layer::setHost(LayerHost* host)
{
    m_host = host;
    if (host)
        host->layerTreeNeedsFrame();
}

void Layer::setDelegate(LayerDelegate* delegate)
{
    m_delegate = delegate;
}

void Layer::setPosition(gfx::Point position)
{
    changeProperty("position", [&](LayerState& state) { state.position = position; });
}

void Layer::setBounds(gfx::Rect bounds)
{
    // Compared before the change, since changeProperty overwrites the model. A new origin alone,
    // as when scrolling, asks for no layout: going from (0, 0, 100, 50) to (0, 20, 100, 50) only
    // redraws.
    bool sizeChanged = bounds.size != m_model.bounds.size;
    changeProperty("bounds", [&](LayerState& state) { state.bounds = bounds; });
    if (sizeChanged)
        setNeedsLayout();
}

void Layer::setAnchorPoint(gfx::Point anchorPoint)
{
    changeProperty("anchorPoint", [&](LayerState& state) { state.anchorPoint = anchorPoint; });
}

void Layer::setTransform(const gfx::Transform3D& transform)
{
    changeProperty("transform", [&](LayerState& state) { state.transform = transform; });
}

void Layer::setAffineTransform(const gfx::AffineTransform& transform)
{
    setTransform(gfx::Transform3D::fromAffine(transform));
}

void Layer::setSublayerTransform(const gfx::Transform3D& transform)
{
    changeProperty("sublayerTransform", [&](LayerState& state) { state.sublayerTransform = transform; });
}

void Layer::setOpacity(double opacity)
{
    changeProperty("opacity", [&](LayerState& state) { state.opacity = opacity; });
}

void Layer::setHidden(bool hidden)
{
    changeProperty("hidden", [&](LayerState& state) { state.hidden = hidden; });
}

void Layer::setMasksToBounds(bool masks)
{
    changeProperty("masksToBounds", [&](LayerState& state) { state.masksToBounds = masks; });
}

void Layer::setDoubleSided(bool doubleSided)
{
    changeProperty("doubleSided", [&](LayerState& state) { state.isDoubleSided = doubleSided; });
}

void Layer::setBackgroundColor(std::optional<gfx::Color> color)
{
    changeProperty("backgroundColor", [&](LayerState& state) { state.backgroundColor = color; });
}

void Layer::setCornerRadius(double radius)
{
    changeProperty("cornerRadius", [&](LayerState& state) { state.cornerRadius = radius; });
}

void Layer::setBorderWidth(double width)
{
    changeProperty("borderWidth", [&](LayerState& state) { state.borderWidth = width; });
}

void Layer::setBorderColor(gfx::Color color)
{
    changeProperty("borderColor", [&](LayerState& state) { state.borderColor = color; });
}

void Layer::setContents(Ref<gfx::Image> contents)
{
    // Moving out of the captured reference works because changeProperty runs the mutation exactly
    // once.
    changeProperty("contents", [&](LayerState& state) { state.contents = std::move(contents); });
}

void Layer::setContentsGravity(ContentsGravity gravity)
{
    changeProperty("contentsGravity", [&](LayerState& state) { state.contentsGravity = gravity; });
}

void Layer::setContentsScale(double scale)
{
    // A zero or negative scale is ignored and the previous value stays.
    if (scale <= 0)
        return;
    changeProperty("contentsScale", [&](LayerState& state) { state.contentsScale = scale; });
}

void Layer::setShadowColor(std::optional<gfx::Color> color)
{
    changeProperty("shadowColor", [&](LayerState& state) { state.shadowColor = color; });
}

void Layer::setShadowOpacity(double opacity)
{
    changeProperty("shadowOpacity", [&](LayerState& state) { state.shadowOpacity = opacity; });
}

void Layer::setShadowOffset(gfx::Size offset)
{
    changeProperty("shadowOffset", [&](LayerState& state) { state.shadowOffset = offset; });
}

void Layer::setShadowRadius(double radius)
{
    changeProperty("shadowRadius", [&](LayerState& state) { state.shadowRadius = radius; });
}

// Tree.

void Layer::sublayersDidChange()
{
    if (m_delegate)
        m_delegate->layerDidChangeSublayers(*this);
    // The compositor finds which sublayers came, left or moved by comparing lists.
    requestFrame(true, false);
}

// Cuts the links and counts only; callers report the change through sublayersDidChange, so that a
// move within one list is reported once. The index must be valid.
void Layer::removeSublayerAt(size_t index)
{
    // This reference keeps the sublayer alive past the erase, which may drop the last other one,
    // so that its back link can still be cleared.
    Ref<Layer> sublayer = m_sublayers[index];
    countAnimatedInTree(-std::ptrdiff_t(sublayer->m_animatedInTree));
    m_sublayers.erase(m_sublayers.begin() + long(index));
    sublayer->m_superlayer = nullptr;
}

// All insertions end here. The layer is first detached from its old superlayer or mask owner, then
// linked and counted in the new tree, and the delegate hears of it last, when the tree is
// consistent again.
void Layer::insertSublayerAt(Ref<Layer> layer, size_t index)
{
    // Putting an ancestor below its own descendant would close a loop, and the walks along
    // m_superlayer would never end.
    VANTOR_ASSERT(layer && layer.get() != this && !isDescendantOf(*layer));
    Layer* oldSuperlayer = layer->m_superlayer;
    if (oldSuperlayer) {
        auto oldIndex = oldSuperlayer->indexOfSublayer(*layer);
        VANTOR_ASSERT(oldIndex.has_value());
        oldSuperlayer->removeSublayerAt(*oldIndex);
        // Moving within the same list shifts the positions above the old one down by one.
        if (oldSuperlayer == this && *oldIndex < index)
            --index;
        // A move within the same list is reported once, by the call at the end; another superlayer
        // has to hear of its loss separately.
        if (oldSuperlayer != this)
            oldSuperlayer->sublayersDidChange();
    }
    // A former mask gives up that role, and its animated layers leave the old owner's count before
    // the link that leads there is cleared.
    if (layer->m_maskOwner) {
        layer->m_maskOwner->countAnimatedInTree(-std::ptrdiff_t(layer->m_animatedInTree));
        layer->m_maskOwner->m_mask = nullptr;
        layer->m_maskOwner = nullptr;
    }
    // With sublayers a, b, c, inserting a at 2 first removes it, leaving b, c, and lowers the
    // index to 1, which gives b, a, c. An index past the end is cut to the list's size and so adds
    // on top.
    index = std::min(index, m_sublayers.size());
    layer->m_superlayer = this;
    countAnimatedInTree(std::ptrdiff_t(layer->m_animatedInTree));
    // A subtree that asked for layout while detached, or elsewhere, marked only its former
    // ancestors. Without marking the new ones, the layout walk would stop above it.
    if (layer->m_layoutPendingBelow)
        markLayoutPending();
    m_sublayers.insert(m_sublayers.begin() + long(index), std::move(layer));
    sublayersDidChange();
}

void Layer::addSublayer(Ref<Layer> layer)
{
    insertSublayerAt(std::move(layer), m_sublayers.size());
}

void Layer::insertSublayer(Ref<Layer> layer, size_t index)
{
    insertSublayerAt(std::move(layer), index);
}

void Layer::insertSublayerBelow(Ref<Layer> layer, const Layer& sibling)
{
    auto index = indexOfSublayer(sibling);
    // If the sibling is not in this list, the layer goes to the bottom; insertSublayerAbove puts
    // it on top in the same case.
    insertSublayerAt(std::move(layer), index ? *index : 0);
}

void Layer::insertSublayerAbove(Ref<Layer> layer, const Layer& sibling)
{
    auto index = indexOfSublayer(sibling);
    insertSublayerAt(std::move(layer), index ? *index + 1 : m_sublayers.size());
}

void Layer::removeFromSuperlayer()
{
    Layer* superlayer = m_superlayer;
    if (!superlayer)
        return;
    // Keep this layer alive while its owner lets go of it.
    Ref<Layer> protect = shared_from_this();
    auto index = superlayer->indexOfSublayer(*this);
    VANTOR_ASSERT(index.has_value());
    superlayer->removeSublayerAt(*index);
    superlayer->sublayersDidChange();
}

// A layer counts as its own descendant. Mask links are not followed.
bool Layer::isDescendantOf(const Layer& ancestor) const
{
    for (const Layer* layer = this; layer; layer = layer->m_superlayer) {
        if (layer == &ancestor)
            return true;
    }
    return false;
}

std::optional<size_t> Layer::indexOfSublayer(const Layer& layer) const
{
    for (size_t i = 0; i < m_sublayers.size(); ++i) {
        if (m_sublayers[i].get() == &layer)
            return i;
    }
    return std::nullopt;
}

void Layer::setMask(Ref<Layer> mask)
{
    if (mask == m_mask)
        return;
    if (m_mask) {
        countAnimatedInTree(-std::ptrdiff_t(m_mask->m_animatedInTree));
        m_mask->m_maskOwner = nullptr;
    }
    if (mask) {
        // The mask leaves whatever place it had first. A previous owner lets go through its own
        // setMask(nullptr), which corrects that tree's animated count and repaints it; the local
        // reference keeps the mask alive meanwhile.
        mask->removeFromSuperlayer();
        if (mask->m_maskOwner)
            mask->m_maskOwner->setMask(nullptr);
        mask->m_maskOwner = this;
        countAnimatedInTree(std::ptrdiff_t(mask->m_animatedInTree));
    }
    m_mask = std::move(mask);
    invalidate();
}

// Layout and display.

void Layer::setNeedsLayout()
{
    m_needsLayout = true;
    markLayoutPending();
    // Layout changes the picture only through the properties it sets.
    requestFrame(true, false);
}

void Layer::layoutIfNeeded()
{
    Layer* top = this;
    // The climb goes on only while the next superlayer asked for layout too. If A and B in A > B >
    // C both did, a call on C starts at A, so that C is placed by its superlayers before its own
    // sublayers are laid out.
    while (top->m_superlayer && top->m_superlayer->m_needsLayout)
        top = top->m_superlayer;
    top->layoutTreeIfNeeded();
}

void Layer::markLayoutPending()
{
    // All the way up, even past layers already marked: a walk under way has cleared the marks on its path.
    for (Layer* layer = this; layer; layer = layer->m_superlayer)
        layer->m_layoutPendingBelow = true;
}

void Layer::layoutTreeIfNeeded()
{
    // Only the branches holding a layer that asked for layout are walked: a frame lays out what changed, not the
    // whole tree.
    if (!m_layoutPendingBelow)
        return;
    // Both marks are cleared before the work they stand for, so a setNeedsLayout made during
    // layout sets them again and is not lost.
    m_layoutPendingBelow = false;
    // Layout code may remove this layer from the tree and drop its last owner while the walk is
    // still using it.
    Ref<Layer> protect = shared_from_this();
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSublayers();
    }
    // Layout may add or remove sublayers; walk a snapshot and skip the ones that left.
    auto sublayers = m_sublayers;
    for (auto& sublayer : sublayers) {
        if (sublayer->m_superlayer == this)
            sublayer->layoutTreeIfNeeded();
    }
}

void Layer::layoutSublayers()
{
    if (m_delegate)
        m_delegate->layoutSublayersOfLayer(*this);
}

void Layer::setNeedsDisplay()
{
    m_needsDisplay = true;
    m_frameChanges.drawingRequested = true;
    invalidate();
}

void Layer::displayIfNeeded()
{
    // Drawing happens while the tree renders; this only settles the request.
    m_needsDisplay = false;
}

void Layer::draw(gfx::GraphicsContext& context)
{
    if (m_delegate)
        m_delegate->drawLayer(*this, context);
}

} // namespace ui

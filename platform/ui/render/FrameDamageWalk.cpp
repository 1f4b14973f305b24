#include "platform/ui/render/FrameDamageWalk.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

namespace {

    // More separate rectangles than this are drawn as their bounding box: every rectangle costs a walk.
    constexpr size_t kMaxRectangles = 6;
    // Damage covering more than this share of the window repaints all of it.
    constexpr double kRepaintAllShare = 0.6;
    // How far past three sigmas a change of a caster's outline can change its shadow, in cells of the grid the
    // blur is made on (as the renderer picks it): the box passes of the blur round up, the change takes whole
    // cells, and the blur is drawn scaled up.
    constexpr int kShadowSpreadCells = 6;

    bool animatesInTree(const Layer& layer)
    {
        if (layer.hasAnimations())
            return true;
        if (layer.mask() && animatesInTree(*layer.mask()))
            return true;
        return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
            [](const Ref<Layer>& sublayer) { return animatesInTree(*sublayer); });
    }

    bool overlapOrTouch(gfx::IntRect a, gfx::IntRect b)
    {
        return a.x <= b.maxX() && b.x <= a.maxX() && a.y <= b.maxY() && b.y <= a.maxY();
    }

    // Merges rectangles that overlap, touch or waste little when joined, so no pixel is drawn twice and
    // few walks are made.
    void simplify(std::vector<gfx::IntRect>& rects, gfx::IntRect window)
    {
        for (auto& rect : rects)
            rect = rect.intersection(window);
        std::erase_if(rects, [](gfx::IntRect rect) { return rect.isEmpty(); });
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects.size() && !merged; ++i) {
                for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                    gfx::IntRect joined = rects[i].unionWith(rects[j]);
                    if (overlapOrTouch(rects[i], rects[j])
                        || render::area(joined) <= 1.25 * (render::area(rects[i]) + render::area(rects[j]))) {
                        rects[i] = joined;
                        rects.erase(rects.begin() + long(j));
                        merged = true;
                    }
                }
            }
        }
        double total = 0;
        gfx::IntRect box;
        for (auto rect : rects) {
            total += render::area(rect);
            box = box.unionWith(rect);
        }
        if (total > kRepaintAllShare * render::area(window))
            rects = { window };
        else if (rects.size() > kMaxRectangles)
            rects = { box };
    }

} // namespace

FrameDamage::Walk::Walk(const FrameDamage& previous, const LayerRenderer& renderer, gfx::IntRect window)
    : m_previous(previous)
    , m_renderer(renderer)
    , m_window(window)
{
}

bool FrameDamage::Walk::visit(const LayerRenderer::Node& node, const gfx::AffineTransform& toDevice, gfx::IntRect clip,
    bool covered, bool moved, double time)
{
    const Layer& layer = *node.layer;
    const LayerState& state = *node.state;
    gfx::IntRect rect = render::reachedPixels(node.extent, toDevice).intersection(clip);
    widestStroke = std::max(widestStroke, render::strokeReach(state) * render::linearScale(toDevice));
    const Record* before = previous(layer);
    LayerRenderer::Drawing drawing = m_renderer.drawingOf(node);
    // Animations that give the layer the values it was last drawn with, where and as it was drawn (one yet to
    // begin, one from a value to the same, or one that ended on its model value), change nothing of its own.
    // Without animations last frame, it drew its model values, unchanged since unless its looks changed.
    bool animatesNow = layer.hasAnimations() || layer.m_animationsChanged;
    const LayerState* drawnValues = nullptr;
    if (animatesNow && before && !before->drawing.transition)
        drawnValues = before->animated ? before->animated.get() : &layer.model();
    bool sameValues = drawnValues && *drawnValues == state;
    bool animates = animatesNow
        && !(sameValues && before->toDevice == toDevice && before->clip == clip && before->drawing == drawing
            && !drawing.transition);
    bool changed
        = moved || !before || layer.m_looksChanged || animates || (node.mask && animatesInTree(*node.mask->layer));
    bool damaged = !covered && changed;
    if (damaged) {
        addDamage(before, rect);
        damagedLayers.push_back(&layer);
    }

    std::vector<const Layer*> sublayers;
    sublayers.reserve(node.children.size());
    for (auto& child : node.children)
        sublayers.push_back(child.layer);
    std::unordered_set<const Layer*> movedSublayers;
    if (!covered && !damaged && before && before->sublayers != sublayers) {
        damageSublayerChanges(before->sublayers, sublayers, movedSublayers);
        otherDamage = true;
        sublayersChanged.push_back(&layer);
    }

    gfx::IntRect childClip = clip;
    if (state.masksToBounds)
        childClip = childClip.intersection(render::reachedPixels(state.bounds, toDevice));
    if (node.mask)
        childClip
            = childClip.intersection(render::reachedPixels(node.mask->extent.applying(node.mask->toParent), toDevice));
    bool shadow = render::castsShadow(state);
    gfx::IntRect solid = shadow && node.opaqueArea ? render::innerPixels(*node.opaqueArea, toDevice) : gfx::IntRect {};
    gfx::IntRect caster = shadow ? render::reachedPixels(node.casterExtent, toDevice) : gfx::IntRect {};
    size_t firstInside = damage.size();
    bool inside = damaged;
    bool root = !m_rootSeen;
    m_rootSeen = true;
    if (root)
        rootChanged = damaged || covered;
    for (auto& child : node.children) {
        bool changedBelow = visit(child, child.toParent.concatenating(toDevice), childClip, covered || damaged,
            movedSublayers.contains(child.layer), time);
        inside |= changedBelow;
        if (root)
            rootSublayersChanged.push_back(changedBelow);
    }
    if (shadow) {
        // The shadow follows the outline of everything below it.
        size_t damageBefore = damage.size();
        if (inside && !damaged && !covered && damageShadow(state, toDevice, before, solid, caster, firstInside, rect))
            steadyOutlines.insert(&layer);
        otherDamage |= damage.size() != damageBefore;
        // Judged by the whole caster, as the renderer judges it, wherever the clip cuts it.
        if (render::area(render::reachedPixels(node.extent, toDevice)) >= render::kMaxCachedShadowPixels)
            clippedShadows.push_back(rect);
    }
    std::shared_ptr<const LayerState> animated;
    if (layer.hasAnimations())
        animated = sameValues && before->animated ? before->animated : std::make_shared<const LayerState>(state);
    records[&layer]
        = Record { rect, std::move(sublayers), solid, caster, std::move(animated), toDevice, clip, drawing };
    return inside;
}

void FrameDamage::Walk::includeClippedShadows()
{
    for (bool grew = true; grew;) {
        grew = false;
        for (auto caster : clippedShadows) {
            bool touched = std::any_of(
                damage.begin(), damage.end(), [&](gfx::IntRect rect) { return !rect.intersection(caster).isEmpty(); });
            bool contained = std::any_of(
                damage.begin(), damage.end(), [&](gfx::IntRect rect) { return rect.unionWith(caster) == rect; });
            if (touched && !contained) {
                otherDamage = true;
                damage.push_back(caster);
                simplify(damage, m_window);
                grew = true;
            }
        }
    }
}

const FrameDamage::Record* FrameDamage::Walk::previous(const Layer& layer) const
{
    auto found = m_previous.m_records.find(&layer);
    return found == m_previous.m_records.end() ? nullptr : &found->second;
}

void FrameDamage::Walk::addDamage(const Record* before, gfx::IntRect now)
{
    if (before && !before->rect.isEmpty())
        damage.push_back(before->rect);
    if (!now.isEmpty())
        damage.push_back(now);
}

bool FrameDamage::Walk::damageShadow(const LayerState& state, const gfx::AffineTransform& toDevice,
    const Record* before, gfx::IntRect solid, gfx::IntRect caster, size_t first, gfx::IntRect rect)
{
    if (!before || before->caster != caster) {
        addDamage(before, rect);
        return false;
    }
    gfx::IntRect reach = rect.unionWith(before->rect);
    gfx::Size offset = state.shadowOffset.applying(toDevice);
    int dx = int(std::floor(offset.width));
    int dy = int(std::floor(offset.height));
    double sigma = std::max(0.0, state.shadowRadius) * render::linearScale(toDevice);
    int step = render::shadowGridStep(sigma);
    int spread = int(std::ceil(3 * sigma)) + kShadowSpreadCells * step + render::kEdgePixels;
    bool steady = true;
    for (size_t index = first, end = damage.size(); index < end; ++index) {
        gfx::IntRect changed = damage[index];
        if (render::containsRect(solid, changed) && render::containsRect(before->solid, changed))
            continue;
        steady = false;
        gfx::IntRect cast { changed.x + dx - spread, changed.y + dy - spread, changed.width + 2 * spread + 1,
            changed.height + 2 * spread + 1 };
        cast = cast.intersection(reach);
        if (!cast.isEmpty())
            damage.push_back(cast);
    }
    return steady;
}

void FrameDamage::Walk::damageSublayerChanges(const std::vector<const Layer*>& before,
    const std::vector<const Layer*>& now, std::unordered_set<const Layer*>& moved)
{
    std::unordered_set<const Layer*> nowSet(now.begin(), now.end());
    std::unordered_set<const Layer*> beforeSet(before.begin(), before.end());
    std::vector<const Layer*> keptBefore;
    for (auto* layer : before) {
        if (nowSet.contains(layer))
            keptBefore.push_back(layer);
        else if (auto* record = previous(*layer))
            damage.push_back(record->rect);
    }
    std::vector<const Layer*> keptNow;
    for (auto* layer : now) {
        if (beforeSet.contains(layer))
            keptNow.push_back(layer);
        else
            moved.insert(layer);
    }
    if (keptBefore != keptNow)
        moved.insert(keptNow.begin(), keptNow.end());
}

void FrameDamage::Walk::finish(const Layer& root, bool drawn, bool repaintAll)
{
    if (repaintAll) {
        damage = { m_window };
        return;
    }
    // The root drew something last frame and draws nothing now.
    if (!drawn) {
        if (auto* before = previous(root))
            damage.push_back(before->rect);
    }
    simplify(damage, m_window);
    includeClippedShadows();
}

} // namespace ui

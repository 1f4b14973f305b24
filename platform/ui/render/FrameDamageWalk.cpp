#include "platform/ui/render/FrameDamageWalk.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderGeometry.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/render/SlidePainter.h"

namespace ui {

namespace {

    // More separate rectangles than this are drawn as their bounding box: every rectangle costs a walk.
    constexpr size_t kMaxRectangles = 6;
    // Damage covering more than this share of the window repaints all of it.
    constexpr double kRepaintAllShare = 0.6;
    // A sliding layer moves the last frame's pixels only when they cover at least this share of the window: a smaller
    // one is as cheap to paint again, and moved pixels leave no picture of the window below layers arriving over it.
    constexpr double kMinSlideShiftShare = 0.125;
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

    gfx::IntRect moved(gfx::IntRect rect, gfx::IntPoint by)
    {
        return rect.isEmpty() ? rect : gfx::IntRect { rect.x + by.x, rect.y + by.y, rect.width, rect.height };
    }

    // What of `outer` lies outside `inner` (within it), as up to four rectangles.
    std::vector<gfx::IntRect> outside(gfx::IntRect outer, gfx::IntRect inner)
    {
        if (inner.isEmpty())
            return { outer };
        std::vector<gfx::IntRect> strips { { outer.x, outer.y, outer.width, inner.y - outer.y },
            { outer.x, inner.maxY(), outer.width, outer.maxY() - inner.maxY() },
            { outer.x, inner.y, inner.x - outer.x, inner.height },
            { inner.maxX(), inner.y, outer.maxX() - inner.maxX(), inner.height } };
        std::erase_if(strips, [](gfx::IntRect strip) { return strip.isEmpty(); });
        return strips;
    }

    // Whether a number worked out in floating point is a whole one.
    bool whole(double value)
    {
        return std::abs(value - std::round(value)) < 1e-6;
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
        // Each rectangle takes in every later one it may join, looking again at those it passed once it grew; the
        // one taken in is replaced by the last, so thousands of small changes (as many GIFs playing) join in a few
        // passes rather than moving the list down for each. Passes go on until none joins anything.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects.size(); ++i) {
                for (bool grew = true; grew;) {
                    grew = false;
                    for (size_t j = i + 1; j < rects.size();) {
                        gfx::IntRect joined = rects[i].unionWith(rects[j]);
                        if (overlapOrTouch(rects[i], rects[j])
                            || render::area(joined) <= 1.25 * (render::area(rects[i]) + render::area(rects[j]))) {
                            rects[i] = joined;
                            rects[j] = rects.back();
                            rects.pop_back();
                            grew = merged = true;
                        } else {
                            ++j;
                        }
                    }
                }
            }
        }
        double total = 0;
        for (auto rect : rects) {
            total += render::area(rect);
        }
        if (total > kRepaintAllShare * render::area(window)) {
            rects = { window };
            return;
        }
        // Too many: the two that waste least when joined are joined, until few are left (a scroll's band and the
        // spinners of a few rows far from it stay apart).
        while (rects.size() > kMaxRectangles) {
            size_t first = 0, second = 1;
            double least = INFINITY;
            for (size_t i = 0; i < rects.size(); ++i) {
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    double waste
                        = render::area(rects[i].unionWith(rects[j])) - render::area(rects[i]) - render::area(rects[j]);
                    if (waste < least) {
                        least = waste;
                        first = i;
                        second = j;
                    }
                }
            }
            rects[first] = rects[first].unionWith(rects[second]);
            rects.erase(rects.begin() + long(second));
        }
    }

} // namespace

FrameDamage::Walk::Walk(
    const FrameDamage& previous, LayerRenderer::FrameSide& renderer, gfx::IntRect window, bool canShift)
    : m_previous(previous)
    , m_renderer(renderer)
    , m_window(window)
    , m_canShift(canShift)
{
}

bool FrameDamage::Walk::visit(
    RenderNode& node, const gfx::AffineTransform& toDevice, gfx::IntRect clip, bool covered, bool moved, double time)
{
    const Layer& layer = *node.layer;
    const LayerState& state = *node.state;
    gfx::IntRect rect = render::reachedPixels(node.extent, toDevice).intersection(clip);
    m_widestStroke = std::max(m_widestStroke, render::strokeReach(state) * render::linearScale(toDevice));
    const Record* before = previous(layer);
    LayerRenderer::FrameSide::Drawing drawing = m_renderer.drawingOf(node);
    // Animations that give the layer the values it was last drawn with, where and as it was drawn (one yet to
    // begin, one from a value to the same, or one that ended on its model value), change nothing of its own.
    // Without animations last frame, it drew its model values, unchanged since unless its looks changed.
    const Layer::FrameChanges& changes = changesOf(layer);
    bool animatesNow = layer.hasAnimations() || changes.animations;
    const LayerState* drawnValues = nullptr;
    if (animatesNow && before && !before->drawing.transition)
        drawnValues = before->animated ? before->animated.get() : &layer.model();
    bool sameValues = drawnValues && *drawnValues == state;
    gfx::AffineTransform wasToDevice = before ? before->toDevice : gfx::AffineTransform {};
    if (m_shift)
        wasToDevice = wasToDevice.concatenating(gfx::AffineTransform::makeTranslation(m_shift->x, m_shift->y));
    bool animates = animatesNow
        && !(sameValues && wasToDevice == toDevice && was(before->clip) == clip && before->drawing == drawing
            && !drawing.transition);
    bool changed = moved || !before || changes.looks || animates || (node.mask && animatesInTree(*node.mask->layer));
    if (!m_shifts.empty())
        damageOverShifts(node, before, toDevice, clip, changed);
    gfx::AffineTransform contentToDevice
        = state.sublayerMatrix()
              .concatenating(gfx::AffineTransform::makeTranslation(node.contentSnap.x, node.contentSnap.y))
              .concatenating(toDevice);
    std::optional<Shift> shift;
    std::optional<Slide> slid;
    if (changed && !covered && !moved) {
        shift = scrollShift(node, before, toDevice, contentToDevice, clip);
        if (!shift && (slid = slideShift(node, before, drawing, toDevice, clip)))
            shift = slid->shift;
    }
    bool damaged = !covered && changed && !shift;
    if (damaged) {
        addDamage(before, rect);
        m_damagedLayers.push_back(&layer);
    }
    if (slid && !shift->pixels.isEmpty()) {
        // Where the subtree was and is, less what moved.
        for (auto strip : outside(slid->touched, shift->pixels))
            m_damage.push_back(strip);
        m_damagedLayers.push_back(&layer);
    } else if (shift && !slid) {
        // Only what the move brings in from outside, and the edges it blends with what is below, are painted.
        gfx::IntRect touched = render::reachedPixels(state.bounds, toDevice).intersection(clip);
        if (auto edges = gfx::IntRect::enclosing(state.bounds.applying(toDevice)).intersection(clip);
            render::innerPixels(state.bounds, toDevice).intersection(clip) == edges)
            touched = edges;
        for (auto strip : outside(touched, shift->pixels))
            m_damage.push_back(strip);
        m_damagedLayers.push_back(&layer);
    }

    std::vector<const Layer*> sublayers;
    sublayers.reserve(node.children.size());
    for (auto& child : node.children)
        sublayers.push_back(child.layer);
    std::unordered_set<const Layer*> movedSublayers;
    // The records of a scroll's sublayers lie where the move took their pixels.
    auto outerShift = m_shift;
    if (shift)
        m_shift = shift->by;
    // Sublayers that came, left or moved in the list change what lies below this layer, and an outline cast
    // around it.
    bool listChanged = !covered && !damaged && before && before->sublayers != sublayers;
    size_t firstInside = m_damage.size();
    if (listChanged) {
        damageSublayerChanges(before->sublayers, sublayers, movedSublayers);
        m_otherDamage = true;
        m_sublayersChanged.push_back(&layer);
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
    bool inside = damaged || listChanged;
    bool root = !m_rootSeen;
    m_rootSeen = true;
    if (root)
        m_rootChanged = damaged || covered;
    bool plain = state.opacity >= 1 && !node.mask && state.borderWidth <= 0
        && !(state.masksToBounds && state.cornerRadius > 0);
    m_unplainAbove += plain ? 0 : 1;
    m_path.push_back({ &node, toDevice });
    for (auto& child : node.children) {
        bool changedBelow = visit(child, child.toParent.concatenating(toDevice), childClip, covered || damaged,
            movedSublayers.contains(child.layer), time);
        inside |= changedBelow;
        if (root)
            m_rootSublayersChanged.push_back(changedBelow);
    }
    m_shift = outerShift;
    m_path.pop_back();
    m_unplainAbove -= plain ? 0 : 1;
    if (shift && !shift->pixels.isEmpty()) {
        m_shifts.push_back(*shift);
        inside = true;
    }
    if (shadow) {
        // The shadow follows the outline of everything below it.
        size_t damageBefore = m_damage.size();
        if (inside && !damaged && !covered && damageShadow(node, toDevice, before, solid, caster, firstInside, rect))
            m_steadyOutlines.insert(&layer);
        m_otherDamage |= m_damage.size() != damageBefore;
        // Judged by the whole caster, as the renderer judges it, wherever the clip cuts it.
        if (render::area(render::reachedPixels(node.extent, toDevice)) >= render::kMaxCachedShadowPixels)
            m_clippedShadows.push_back(rect);
    }
    std::shared_ptr<const LayerState> animated;
    if (layer.hasAnimations())
        animated = sameValues && before->animated ? before->animated : std::make_shared<const LayerState>(state);
    std::shared_ptr<const LayerState> clipping;
    if (state.masksToBounds) {
        bool same = before && before->clipping && !changes.looks && !animatesNow;
        clipping = same ? before->clipping : std::make_shared<const LayerState>(state);
    }
    m_records[&layer] = Record { rect, std::move(sublayers), solid, caster, std::move(animated), toDevice, clip,
        drawing, std::move(clipping), contentToDevice };
    return inside;
}

void FrameDamage::Walk::includeClippedShadows()
{
    for (bool grew = true; grew;) {
        grew = false;
        for (auto caster : m_clippedShadows) {
            bool touched = std::any_of(m_damage.begin(), m_damage.end(),
                [&](gfx::IntRect rect) { return !rect.intersection(caster).isEmpty(); });
            bool contained = std::any_of(
                m_damage.begin(), m_damage.end(), [&](gfx::IntRect rect) { return rect.unionWith(caster) == rect; });
            if (touched && !contained) {
                m_otherDamage = true;
                m_damage.push_back(caster);
                simplify(m_damage, m_window);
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

gfx::IntRect FrameDamage::Walk::was(gfx::IntRect rect) const
{
    return m_shift ? moved(rect, *m_shift) : rect;
}

std::optional<FrameDamage::Shift> FrameDamage::Walk::scrollShift(const RenderNode& node, const Record* before,
    const gfx::AffineTransform& toDevice, const gfx::AffineTransform& contentToDevice, gfx::IntRect clip) const
{
    Layer& layer = *node.layer;
    const LayerState& state = *node.state;
    const Layer::FrameChanges& changes = changesOf(layer);
    if (!m_canShift || m_shift || m_unplainAbove > 0 || !before || !before->clipping || !changes.looks
        || layer.hasAnimations() || changes.animations || node.mask || state.opacity < 1 || state.borderWidth > 0
        || state.cornerRadius > 0 || render::castsShadow(state) || before->clip != clip)
        return std::nullopt;
    LayerState values = *before->clipping;
    gfx::Rect wasBounds = values.bounds;
    values.bounds.origin = state.bounds.origin;
    if (!(values == state))
        return std::nullopt;
    // The layer stays where it was on the device; its sublayers move by whole device pixels.
    gfx::Rect placed = state.bounds.applying(toDevice), wasPlaced = wasBounds.applying(before->toDevice);
    const gfx::AffineTransform& now = contentToDevice;
    const gfx::AffineTransform& then = before->contentToDevice;
    double dx = now.tx - then.tx, dy = now.ty - then.ty;
    if (std::abs(placed.minX() - wasPlaced.minX()) > 1e-6 || std::abs(placed.minY() - wasPlaced.minY()) > 1e-6
        || std::abs(placed.width() - wasPlaced.width()) > 1e-6 || std::abs(placed.height() - wasPlaced.height()) > 1e-6
        || now.a != then.a || now.b != then.b || now.c != then.c || now.d != then.d || !whole(dx) || !whole(dy))
        return std::nullopt;
    gfx::IntPoint by { int(std::round(dx)), int(std::round(dy)) };
    if (by == gfx::IntPoint {})
        return std::nullopt;
    // What the layer draws itself is not snapped with its sublayers: its last pixels serve only when it was not
    // asked to draw anew and its bounds' origin moved it by the same whole pixels.
    bool ownMovesAlike = std::abs(toDevice.tx - before->toDevice.tx - dx) < 1e-6
        && std::abs(toDevice.ty - before->toDevice.ty - dy) < 1e-6;
    if ((changes.drawingRequested || !ownMovesAlike) && drawsItself(layer, state))
        return std::nullopt;
    gfx::IntRect pixels = render::innerPixels(state.bounds, toDevice).intersection(wholePixelsOf(clip));
    if (pixels.isEmpty())
        return std::nullopt;
    // A gradient is sampled a level apart here and there when drawn whole pixels away: it is painted where it is.
    if (holdsGradient(node))
        return std::nullopt;
    bool opaque = node.opaqueArea && render::containsRect(render::innerPixels(*node.opaqueArea, toDevice), pixels);
    if (!opaque && !overOneColour(node, pixels))
        return std::nullopt;
    gfx::IntRect kept = pixels.intersection(moved(pixels, by));
    if (kept.isEmpty())
        return std::nullopt;
    return Shift { kept, by };
}

std::optional<FrameDamage::Walk::Slide> FrameDamage::Walk::slideShift(const RenderNode& node, const Record* before,
    const LayerRenderer::FrameSide::Drawing& drawing, const gfx::AffineTransform& toDevice, gfx::IntRect clip) const
{
    Layer& layer = *node.layer;
    const LayerState& state = *node.state;
    const Layer::FrameChanges& changes = changesOf(layer);
    if (!m_canShift || m_shift || m_unplainAbove > 0 || !before || !before->animated || changes.looks
        || changes.animations || changes.drawingRequested || node.mask || state.opacity < 1 || state.borderWidth > 0
        || render::castsShadow(state) || before->clip != clip || !before->drawing.slides
        || !(drawing == before->drawing) || !render::axisAligned(toDevice))
        return std::nullopt;
    // Only its place changed.
    LayerState values = *before->animated;
    values.position = state.position;
    values.anchorPoint = state.anchorPoint;
    values.transform = state.transform;
    if (!(values == state))
        return std::nullopt;
    gfx::AffineTransform now = SlidePainter::landed(toDevice), then = SlidePainter::landed(before->toDevice);
    if (now.a != then.a || now.b != then.b || now.c != then.c || now.d != then.d)
        return std::nullopt;
    gfx::IntPoint by { int(now.tx - then.tx), int(now.ty - then.ty) };
    // Landed where it was: its pixels stand.
    if (by == gfx::IntPoint {})
        return Slide { { {}, by }, {} };
    if (holdsGradient(node))
        return std::nullopt;
    auto back = [by](gfx::IntRect rect) { return moved(rect, { -by.x, -by.y }); };
    // The pixels moved, and where they come from, lie within the clip.
    gfx::IntRect inner = wholePixelsOf(clip);
    inner = inner.intersection(moved(inner, by));
    double fewest = kMinSlideShiftShare * render::area(m_window);
    // Too small to pay, whatever of it would move (before asking how it draws).
    if (render::area(render::reachedPixels(node.extent, now).intersection(inner)) < fewest)
        return std::nullopt;
    // A layer that draws nothing itself (the editor, clear but for its canvas) shows the colour below it in both
    // frames wherever its sublayers do not reach: only what they reach moves.
    bool clear
        = !(state.backgroundColor && state.backgroundColor->alpha > 0) && !state.contents && !drawsItself(layer, state);
    gfx::Rect reach = node.extent;
    if (clear) {
        reach = gfx::Rect::null();
        for (const auto& child : node.children)
            reach = reach.unionWith(child.extent.applying(child.toParent));
    }
    gfx::IntRect reached = render::reachedPixels(reach, now);
    gfx::IntRect pixels = reached.intersection(inner);
    gfx::IntRect touched = reached.unionWith(back(reached)).intersection(clip);
    auto overOne = [&] { return !pixels.isEmpty() && overOneColour(node, pixels.unionWith(back(pixels))); };
    if (!clear || !overOne()) {
        // Else what lies over one colour, or where it is opaque itself, then and now.
        touched = render::reachedPixels(node.extent, toDevice).intersection(clip).unionWith(before->rect);
        pixels = render::innerPixels(node.extent, now).intersection(inner);
        if (!overOne())
            pixels = node.opaqueArea ? render::innerPixels(*node.opaqueArea, now).intersection(inner) : gfx::IntRect {};
    }
    if (render::area(pixels) < fewest)
        return std::nullopt;
    return Slide { { pixels, by }, touched };
}

gfx::IntRect FrameDamage::Walk::wholePixelsOf(gfx::IntRect clip) const
{
    constexpr int kCut = render::kEdgePixels + 1;
    if (clip.x > m_window.x)
        clip = { clip.x + kCut, clip.y, clip.width - kCut, clip.height };
    if (clip.y > m_window.y)
        clip = { clip.x, clip.y + kCut, clip.width, clip.height - kCut };
    if (clip.maxX() < m_window.maxX())
        clip.width -= kCut;
    if (clip.maxY() < m_window.maxY())
        clip.height -= kCut;
    return clip;
}

bool FrameDamage::Walk::overOneColour(const RenderNode& node, gfx::IntRect pixels) const
{
    const RenderNode* child = &node;
    for (size_t level = m_path.size(); level-- > 0;) {
        const auto& [parent, parentToDevice] = m_path[level];
        for (const auto& sibling : parent->children) {
            if (&sibling == child)
                break;
            if (!render::reachedPixels(sibling.extent, sibling.toParent.concatenating(parentToDevice))
                     .intersection(pixels)
                     .isEmpty())
                return false;
        }
        const LayerState& state = *parent->state;
        if (state.contents || render::castsShadow(state) || drawsItself(*parent->layer, state))
            return false;
        if (state.backgroundColor && state.backgroundColor->alpha > 0) {
            return state.backgroundColor->alpha >= 1 && state.cornerRadius <= 0
                && render::containsRect(render::innerPixels(state.bounds, parentToDevice), pixels);
        }
        child = parent;
    }
    return false;
}

bool FrameDamage::Walk::holdsGradient(const RenderNode& node)
{
    if (dynamic_cast<const GradientLayer*>(node.layer) || (node.mask && holdsGradient(*node.mask)))
        return true;
    return std::any_of(
        node.children.begin(), node.children.end(), [](const auto& child) { return holdsGradient(child); });
}

bool FrameDamage::Walk::drawsItself(Layer& layer, const LayerState& state)
{
    // Drawn where nothing is kept, only to see whether it leaves ink.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cairo = cairo_create(recording);
    {
        gfx::GraphicsContext context(cairo);
        // As the frame draws it.
        layer.drawContent(context, state, resampledCopiesFor(RenderTarget::WindowFrame));
    }
    cairo_destroy(cairo);
    double x = 0, y = 0, width = 0, height = 0;
    cairo_recording_surface_ink_extents(recording, &x, &y, &width, &height);
    cairo_surface_destroy(recording);
    return width > 0 && height > 0;
}

void FrameDamage::Walk::damageOverShifts(
    const RenderNode& node, const Record* before, const gfx::AffineTransform& toDevice, gfx::IntRect clip, bool changed)
{
    const LayerState& state = *node.state;
    gfx::Rect own = node.layer->contentExtent(state);
    if (render::castsShadow(state))
        own = own.unionWith(node.extent);
    gfx::IntRect drawn = render::reachedPixels(own, toDevice).intersection(clip);
    for (const auto& shift : m_shifts) {
        // What it showed there moved with the pixels, and what it shows was moved over.
        for (auto rect : { drawn, moved(drawn, shift.by) }) {
            if (auto over = rect.intersection(shift.pixels); !over.isEmpty())
                m_damage.push_back(over);
        }
        if (changed && before) {
            if (auto over = moved(was(before->rect), shift.by).intersection(shift.pixels); !over.isEmpty())
                m_damage.push_back(over);
        }
    }
}

void FrameDamage::Walk::addDamage(const Record* before, gfx::IntRect now)
{
    if (before && !before->rect.isEmpty())
        m_damage.push_back(was(before->rect));
    if (!now.isEmpty())
        m_damage.push_back(now);
}

bool FrameDamage::Walk::damageShadow(RenderNode& node, const gfx::AffineTransform& toDevice, const Record* before,
    gfx::IntRect solid, gfx::IntRect caster, size_t first, gfx::IntRect rect)
{
    const LayerState& state = *node.state;
    if (!before || was(before->caster) != caster) {
        addDamage(before, rect);
        return false;
    }
    std::vector<gfx::IntRect> changes;
    for (size_t index = first, end = m_damage.size(); index < end; ++index) {
        gfx::IntRect changed = m_damage[index];
        if (!render::containsRect(solid, changed) || !render::containsRect(was(before->solid), changed))
            changes.push_back(changed);
    }
    if (changes.empty())
        return true;
    // The outline drawn again where the subtree changed tells where it changed (on a crowded canvas, nowhere: what
    // moved lies over opaque objects before and after). A moved scroll's records, or a layer above drawing its
    // subtree other than plainly, leave it to the spread from the damage.
    if (!m_shift && m_unplainAbove == 0) {
        if (auto outline = m_renderer.outlineChanges(node, toDevice))
            changes = std::move(*outline);
    }
    gfx::IntRect reach = rect.unionWith(was(before->rect));
    gfx::Size offset = state.shadowOffset.applying(toDevice);
    int dx = int(std::floor(offset.width));
    int dy = int(std::floor(offset.height));
    double sigma = std::max(0.0, state.shadowRadius) * render::linearScale(toDevice);
    int step = render::shadowGridStep(sigma);
    int spread = int(std::ceil(3 * sigma)) + kShadowSpreadCells * step + render::kEdgePixels;
    for (gfx::IntRect changed : changes) {
        gfx::IntRect cast { changed.x + dx - spread, changed.y + dy - spread, changed.width + 2 * spread + 1,
            changed.height + 2 * spread + 1 };
        cast = cast.intersection(reach);
        if (!cast.isEmpty())
            m_damage.push_back(cast);
    }
    return changes.empty();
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
            m_damage.push_back(was(record->rect));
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
        m_damage = { m_window };
        return;
    }
    // The root drew something last frame and draws nothing now.
    if (!drawn) {
        if (auto* before = previous(root))
            m_damage.push_back(before->rect);
    }
    simplify(m_damage, m_window);
    includeClippedShadows();
}

} // namespace ui

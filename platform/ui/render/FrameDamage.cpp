#include "platform/ui/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/LayerRenderer.h"

namespace ui {

namespace {

    // Extents are exact in points; a pixel more on every side keeps antialiased edges and rounding inside.
    constexpr int kEdgePixels = 2;
    // More separate rectangles than this are drawn as their bounding box: every rectangle costs a walk.
    constexpr size_t kMaxRectangles = 6;
    // Damage covering more than this share of the window repaints all of it.
    constexpr double kRepaintAllShare = 0.6;
    // Strokes cut by the edge of what is drawn are simplified beyond it, and the corners that makes can reach
    // inside by the stroke's miter: each rectangle is drawn with at least this much room around it, more
    // for the widest stroke of a shape layer.
    constexpr int kPieceMargin = 16;
    // Shadows of pictures at least this big are blurred while drawn, from what the clip lets through; smaller
    // ones are blurred from the whole outline, still or animating.
    constexpr double kLargeShadowPixels = 2048.0 * 2048.0;

    gfx::IntRect deviceRect(gfx::Rect rect, const gfx::AffineTransform& toDevice)
    {
        if (rect.isNull() || rect.isEmpty())
            return {};
        gfx::IntRect pixels = gfx::IntRect::enclosing(rect.applying(toDevice));
        if (pixels.isEmpty())
            return {};
        return { pixels.x - kEdgePixels, pixels.y - kEdgePixels, pixels.width + 2 * kEdgePixels,
            pixels.height + 2 * kEdgePixels };
    }

    bool castsShadow(const LayerState& state)
    {
        return state.shadowOpacity > 0 && state.shadowColor && state.shadowColor->alpha > 0;
    }

    // How far a shape layer's stroke reaches from its path.
    double strokeReach(const LayerState& state)
    {
        if (!state.path || !state.strokeColor || state.lineWidth <= 0)
            return 0;
        return state.lineWidth / 2 * (state.lineJoin == gfx::LineJoin::Miter ? std::max(1.0, state.miterLimit) : 1);
    }

    double linearScale(const gfx::AffineTransform& t)
    {
        return std::sqrt(std::abs(t.determinant()));
    }

    bool animatesInTree(const Layer& layer)
    {
        if (layer.hasAnimations())
            return true;
        if (layer.mask() && animatesInTree(*layer.mask()))
            return true;
        return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
            [](const Ref<Layer>& sublayer) { return animatesInTree(*sublayer); });
    }

    double area(gfx::IntRect rect)
    {
        return rect.isEmpty() ? 0 : double(rect.width) * rect.height;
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
                        || area(joined) <= 1.25 * (area(rects[i]) + area(rects[j]))) {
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
            total += area(rect);
            box = box.unionWith(rect);
        }
        if (total > kRepaintAllShare * area(window))
            rects = { window };
        else if (rects.size() > kMaxRectangles)
            rects = { box };
    }

} // namespace

class FrameDamage::Walk {
public:
    Walk(const FrameDamage& previous, gfx::IntRect window)
        : m_previous(previous)
        , m_window(window)
    {
    }

    std::unordered_map<const Layer*, Record> records;
    std::vector<gfx::IntRect> damage;
    // Shadow casters whose blur is made from what the clip lets through, so a clip through them must
    // take all of them.
    std::vector<gfx::IntRect> clippedShadows;
    double widestStroke { 0 };

    // Records the node's subtree; damages what changed unless an ancestor's damage covers it already.
    // Returns whether anything in the subtree was damaged.
    bool visit(const LayerRenderer::Node& node, const gfx::AffineTransform& toDevice, gfx::IntRect clip, bool covered,
        bool moved, double time)
    {
        const Layer& layer = *node.layer;
        const LayerState& state = *node.state;
        gfx::IntRect rect = deviceRect(node.extent, toDevice).intersection(clip);
        widestStroke = std::max(widestStroke, strokeReach(state) * linearScale(toDevice));
        const Record* before = previous(layer);
        bool changed = moved || !before || layer.m_looksChanged || layer.hasAnimations()
            || (node.mask && animatesInTree(*node.mask->layer));
        bool damaged = !covered && changed;
        if (damaged)
            addDamage(before, rect);

        std::vector<const Layer*> sublayers;
        sublayers.reserve(node.children.size());
        for (auto& child : node.children)
            sublayers.push_back(child.layer);
        std::unordered_set<const Layer*> movedSublayers;
        if (!covered && !damaged && before && before->sublayers != sublayers)
            damageSublayerChanges(before->sublayers, sublayers, movedSublayers);

        gfx::IntRect childClip = clip;
        if (state.masksToBounds)
            childClip = childClip.intersection(deviceRect(state.bounds, toDevice));
        if (node.mask)
            childClip = childClip.intersection(deviceRect(node.mask->extent.applying(node.mask->toParent), toDevice));
        bool inside = damaged;
        for (auto& child : node.children) {
            inside |= visit(child, child.toParent.concatenating(toDevice), childClip, covered || damaged,
                movedSublayers.contains(child.layer), time);
        }
        if (castsShadow(state)) {
            // The shadow follows everything below it.
            if (inside && !damaged && !covered)
                addDamage(before, rect);
            // Judged by the whole caster, as the renderer judges it, wherever the clip cuts it.
            if (area(deviceRect(node.extent, toDevice)) >= kLargeShadowPixels)
                clippedShadows.push_back(rect);
        }
        records[&layer] = Record { rect, std::move(sublayers) };
        return inside;
    }

    // A shadow blurred from a clipped picture would miss what lies outside the clip: such casters are
    // repainted whole wherever damage touches them.
    void includeClippedShadows()
    {
        for (bool grew = true; grew;) {
            grew = false;
            for (auto caster : clippedShadows) {
                bool touched = std::any_of(damage.begin(), damage.end(),
                    [&](gfx::IntRect rect) { return !rect.intersection(caster).isEmpty(); });
                bool contained = std::any_of(
                    damage.begin(), damage.end(), [&](gfx::IntRect rect) { return rect.unionWith(caster) == rect; });
                if (touched && !contained) {
                    damage.push_back(caster);
                    simplify(damage, m_window);
                    grew = true;
                }
            }
        }
    }

private:
    const Record* previous(const Layer& layer) const
    {
        auto found = m_previous.m_records.find(&layer);
        return found == m_previous.m_records.end() ? nullptr : &found->second;
    }

    void addDamage(const Record* before, gfx::IntRect now)
    {
        if (before && !before->rect.isEmpty())
            damage.push_back(before->rect);
        if (!now.isEmpty())
            damage.push_back(now);
    }

    // Sublayers that left are damaged where they were; those that came or changed places among the others
    // are marked moved, so they are damaged where they were and where they are now.
    void damageSublayerChanges(const std::vector<const Layer*>& before, const std::vector<const Layer*>& now,
        std::unordered_set<const Layer*>& moved)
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

    const FrameDamage& m_previous;
    gfx::IntRect m_window;
};

FrameDamage::FrameDamage() = default;
FrameDamage::~FrameDamage() = default;

const std::vector<gfx::IntRect>& FrameDamage::renderFrame(
    Layer& root, gfx::GraphicsContext& context, gfx::IntSize pixelSize, double scale, double time, bool repaintAll)
{
    gfx::IntRect window { 0, 0, pixelSize.width, pixelSize.height };
    gfx::AffineTransform rootToDevice = context.ctm();
    if (m_rootToDevice != rootToDevice)
        repaintAll = true;
    m_rootToDevice = rootToDevice;

    LayerRenderer renderer(time);
    auto node = renderer.buildNode(root);
    Walk walk(*this, window);
    if (node)
        walk.visit(*node, rootToDevice, window, repaintAll, false, time);
    if (repaintAll) {
        walk.damage = { window };
    } else {
        // The root drew something last frame and draws nothing now.
        if (!node) {
            if (auto found = m_records.find(&root); found != m_records.end())
                walk.damage.push_back(found->second.rect);
        }
        simplify(walk.damage, window);
        walk.includeClippedShadows();
    }
    double widestStroke = walk.widestStroke;
    m_records = std::move(walk.records);
    m_damage = std::move(walk.damage);
    // Changes made while drawing show in the next frame.
    forgetChanges(root);
    if (m_damage.empty())
        return m_damage;

    gfx::GraphicsStateSaver saver(context);
    if (m_damage.size() == 1 && m_damage.front() == window) {
        context.clearRect(context.clipBoundingBox());
        if (node)
            renderer.paint(*node, context, gfx::AffineTransform {});
        return m_damage;
    }
    // Each rectangle is drawn into a bitmap of its own and copied in: drawing through a clip would round some
    // antialiased edges differently from drawing the whole frame.
    gfx::AffineTransform rootToBase = rootToDevice.concatenating(gfx::AffineTransform::makeScale(1 / scale, 1 / scale));
    cairo_t* target = context.cairo();
    int margin = std::max(kPieceMargin, int(std::ceil(widestStroke)) + 4);
    for (auto rect : m_damage) {
        gfx::IntRect drawn { rect.x - margin, rect.y - margin, rect.width + 2 * margin, rect.height + 2 * margin };
        gfx::Size pieceSize { drawn.width / scale, drawn.height / scale };
        if (m_piece && m_piece->scale() == scale && m_piece->size() == pieceSize) {
            gfx::GraphicsStateSaver clearSaver(m_piece->context());
            m_piece->context().clearRect({ { 0, 0 }, pieceSize });
        } else {
            m_piece.reset();
            if (auto made = gfx::BitmapContext::create(pieceSize, scale); made.hasValue())
                m_piece = std::move(made.value());
        }
        if (!m_piece) {
            // No memory for the piece: drawn through a clip, a level off at a few edges rather than stale.
            auto userFromDevice = rootToDevice.inverted();
            if (!userFromDevice)
                continue;
            gfx::GraphicsStateSaver clipSaver(context);
            context.clipToRect(rect.toRect().applying(*userFromDevice));
            context.clearRect(context.clipBoundingBox());
            if (node)
                renderer.paint(*node, context, gfx::AffineTransform {});
            continue;
        }
        if (node) {
            auto& piece = m_piece->context();
            gfx::GraphicsStateSaver pieceSaver(piece);
            piece.translate(-drawn.x / scale, -drawn.y / scale);
            piece.concatCTM(rootToBase);
            renderer.paint(*node, piece, gfx::AffineTransform {});
        }
        cairo_surface_flush(m_piece->surface());
        cairo_save(target);
        cairo_identity_matrix(target);
        cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(target, m_piece->surface(), drawn.x, drawn.y);
        cairo_rectangle(target, rect.x, rect.y, rect.width, rect.height);
        cairo_fill(target);
        cairo_restore(target);
    }
    return m_damage;
}

void FrameDamage::forgetChanges(Layer& layer)
{
    layer.m_looksChanged = false;
    if (auto& mask = layer.mask())
        forgetChanges(*mask);
    for (auto& sublayer : layer.sublayers())
        forgetChanges(*sublayer);
}

} // namespace ui

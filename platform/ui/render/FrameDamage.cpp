#include "platform/ui/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_set>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BitmapPool.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/FrameDamageWalk.h"
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/LayerRendererFrameSide.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

namespace {

    // Rows of one colour in both of a fade's pictures are left out of its frames in bands of this many.
    constexpr int kSteadyBand = 4;
    // Strokes cut by the edge of what is drawn are simplified beyond it, and the corners that makes can reach
    // inside by the stroke's miter: each rectangle is drawn with at least this much room around it, more
    // for the widest stroke of a shape layer.
    constexpr int kPieceMargin = 16;
    // A kept picture whose animation this frame did not see lets go of its memory: the app has one window, and
    // the frame after an animation left it may be the last for a while.
    constexpr std::uint64_t kKeptPictureFrames = 0;
    // Pooled bitmap memory no frame took again for this many frames (a few seconds) goes back to the system;
    // sooner, drawing that comes back every second or so would fault in fresh pages each time.
    constexpr std::uint64_t kPooledBufferFrames = 240;
    // Copies `rect` of the target's pixels (device pixels, its origin at `origin`) from `source`, whose origin lies
    // at `sourceOrigin`, replacing what was there.
    void copyPixels(cairo_t* target, cairo_surface_t* source, gfx::IntPoint sourceOrigin, gfx::IntRect rect,
        gfx::IntPoint origin = {})
    {
        cairo_save(target);
        cairo_identity_matrix(target);
        cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(target, source, sourceOrigin.x - origin.x, sourceOrigin.y - origin.y);
        cairo_rectangle(target, rect.x - origin.x, rect.y - origin.y, rect.width, rect.height);
        cairo_fill(target);
        cairo_restore(target);
    }

    // Clears what of `rect` lies outside `opaque` (device pixels) in a target whose origin is at `origin`: what
    // the tree paints opaque covers the previous frame anyway.
    void clearOutside(cairo_t* target, gfx::IntRect rect, gfx::IntRect opaque, gfx::IntPoint origin)
    {
        gfx::IntRect kept = rect.intersection(opaque);
        if (kept == rect)
            return;
        std::vector<gfx::IntRect> strips { rect };
        if (!kept.isEmpty()) {
            strips = { { rect.x, rect.y, rect.width, kept.y - rect.y },
                { rect.x, kept.maxY(), rect.width, rect.maxY() - kept.maxY() },
                { rect.x, kept.y, kept.x - rect.x, kept.height },
                { kept.maxX(), kept.y, rect.maxX() - kept.maxX(), kept.height } };
        }
        cairo_save(target);
        cairo_identity_matrix(target);
        cairo_set_operator(target, CAIRO_OPERATOR_CLEAR);
        for (auto strip : strips) {
            if (!strip.isEmpty())
                cairo_rectangle(target, strip.x - origin.x, strip.y - origin.y, strip.width, strip.height);
        }
        cairo_fill(target);
        cairo_restore(target);
    }

    using Stretches = std::vector<std::pair<int, int>>;

    // Where both rows are the same opaque colour, as stretches [from, to) of pixels.
    Stretches sameOpaqueColour(
        std::span<const fadeBlend::FlatSpans::Span> front, std::span<const fadeBlend::FlatSpans::Span> back)
    {
        Stretches same;
        auto f = front.begin();
        auto b = back.begin();
        while (f != front.end() && b != back.end()) {
            int from = std::max(f->from, b->from), to = std::min(f->to, b->to);
            if (from < to && f->colour == b->colour && (f->colour >> 24) == 0xff)
                same.emplace_back(from, to);
            (f->to < b->to ? f : b)++;
        }
        return same;
    }

    // The window less the bands of rows all one opaque colour in both pictures (each filling the window), as
    // rectangles across the window. Bands only: a few rectangles clip every drawing of the frame at little cost,
    // and the rows blended stay whole. The first and last rows stay in, so what is drawn keeps the window's extent.
    std::vector<gfx::IntRect> drawnOutsideSteady(
        const fadeBlend::FlatSpans& front, const fadeBlend::FlatSpans& back, gfx::IntRect window)
    {
        std::vector<gfx::IntRect> drawn { { 0, 0, window.width, 1 } };
        const Stretches whole { { 0, window.width } };
        for (int y = 1; y < window.height - 1; y += kSteadyBand) {
            int height = std::min(kSteadyBand, window.height - 1 - y);
            bool steady = true;
            for (int row = y; row < y + height && steady; ++row)
                steady = sameOpaqueColour(front.row(row), back.row(row)) == whole;
            if (steady)
                continue;
            if (drawn.back().maxY() == y)
                drawn.back().height += height;
            else
                drawn.push_back({ 0, y, window.width, height });
        }
        if (drawn.back().maxY() == window.height - 1)
            drawn.back().height += 1;
        else
            drawn.push_back({ 0, window.height - 1, window.width, 1 });
        return drawn;
    }

} // namespace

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

    // A frame reaches the renderer through its frame side alone. Frames repeat: a picture shown at one place is
    // resampled once, and what earlier frames kept serves. Snapshots and exports draw exactly.
    LayerRenderer layerRenderer(time, RenderTarget::WindowFrame);
    LayerRenderer::FrameSide renderer = layerRenderer.frameSide();
    KeptPicture::startFrame();
    auto node = renderer.buildTree(root, rootToDevice);
    KeptPicture::releaseUnseen(kKeptPictureFrames);
    gfx::BitmapPool::releaseIdle(kPooledBufferFrames);
    cairo_surface_t* frame = cairo_get_target(context.cairo());
    bool canShift = !repaintAll && !LayerRenderer::drawsEverything()
        && cairo_surface_get_type(frame) == CAIRO_SURFACE_TYPE_IMAGE
        && cairo_image_surface_get_format(frame) == CAIRO_FORMAT_ARGB32
        && cairo_image_surface_get_width(frame) == pixelSize.width
        && cairo_image_surface_get_height(frame) == pixelSize.height;
    Walk walk(*this, renderer, window, canShift);
    if (node)
        walk.visit(*node, rootToDevice, window, repaintAll, false, time);
    renderer.setSteadyOutlines(walk.takeSteadyOutlines());
    walk.finish(root, node.has_value(), repaintAll);
    double widestStroke = walk.widestStroke();
    std::optional<size_t> firstAbove;
    bool wholeWindow = walk.damage().size() == 1 && walk.damage().front() == window;
    // Pixels moved for a scroll are not what the window showed below: no underlay is taken or used.
    bool shifted = !walk.shifts().empty() && !wholeWindow;
    if (node && !repaintAll && !walk.damage().empty() && !wholeWindow && !shifted && !LayerRenderer::drawsEverything())
        firstAbove = underlaidSublayers(
            renderer, *node, walk.rootChanged(), walk.rootSublayersChanged(), walk.damage(), rootToDevice, context);
    else if (!walk.damage().empty())
        m_underlay.reset();
    bool fadeLeft = !repaintAll && node && fadeLeftAlone(walk);
    // Else the picture below is held by its cache for as long as it serves.
    if (m_steadyFade && !fadeLeft)
        m_steadyFade->below = nullptr;
    m_records = walk.takeRecords();
    m_damage = walk.takeDamage();
    m_changes = m_damage;
    // Changes made while drawing show in the next frame.
    forgetChanges(root);
    if (m_damage.empty())
        return m_damage;

    // Where the tree surely paints opaque whole pixels, what was there before cannot show through: only the rest
    // is cleared first (a fade over an opaque screen is then two passes over the window, not three).
    gfx::IntRect opaque
        = node && node->opaqueArea ? render::innerPixels(*node->opaqueArea, rootToDevice) : gfx::IntRect {};
    Painting painting { renderer, node ? &*node : nullptr, context, rootToDevice, window, opaque };
    gfx::GraphicsStateSaver saver(context);
    if (m_damage.size() == 1 && m_damage.front() == window) {
        paintWholeWindow(painting, walk, fadeLeft, repaintAll);
        return m_damage;
    }
    m_steadyFade.reset();
    if (shifted) {
        applyShifts(frame, walk.shifts());
        ++shiftedFrames;
        // The moved pixels changed as much as the painted ones, though none was drawn.
        for (const auto& shift : walk.shifts())
            m_changes.push_back(shift.pixels);
    }
    paintDamage(painting, firstAbove, widestStroke, scale);
    return m_damage;
}

void FrameDamage::applyShifts(cairo_surface_t* frame, const std::vector<Shift>& shifts)
{
    cairo_surface_flush(frame);
    unsigned char* data = cairo_image_surface_get_data(frame);
    auto stride = size_t(cairo_image_surface_get_stride(frame));
    for (const auto& shift : shifts) {
        const gfx::IntRect& rect = shift.pixels;
        auto row = [&](int y, int x) { return data + size_t(y) * stride + size_t(x) * 4; };
        auto move = [&](int y) {
            std::memmove(row(y, rect.x), row(y - shift.by.y, rect.x - shift.by.x), size_t(rect.width) * 4);
        };
        // Rows are read before they are written over.
        if (shift.by.y > 0) {
            for (int y = rect.maxY(); y-- > rect.y;)
                move(y);
        } else {
            for (int y = rect.y; y < rect.maxY(); ++y)
                move(y);
        }
        cairo_surface_mark_dirty_rectangle(frame, rect.x, rect.y, rect.width, rect.height);
    }
}

// The renderer's fade and backdrop pictures made and blended before a painting of the window, to tell what the
// painting did.
struct FrameDamage::FadeCounts {
    const LayerRenderer::FrameSide* renderer { nullptr };
    FadeOverBackdrop::Counts before;

    bool blendedOnce() const { return renderer && renderer->fadeCounts().blends == before.blends + 1; }
    bool drewNoPicture() const { return renderer && renderer->fadeCounts().pictures == before.pictures; }
};

void FrameDamage::paintWholeWindow(Painting& painting, const Walk& walk, bool fadeLeft, bool repaintAll)
{
    const gfx::IntRect& window = painting.window;
    const gfx::AffineTransform& rootToDevice = painting.rootToDevice;
    cairo_t* target = painting.context.cairo();
    if (fadeLeft && m_steadyFade->rootToDevice == rootToDevice && m_steadyFade->window == window) {
        // The last frame showed the blend of the same picture of what lies below, still as it is, and the rows
        // left out of it are one colour in that picture; blended at no coverage, it showed that picture already.
        if (!m_steadyFade->showsBelow()) {
            for (auto rect : m_steadyFade->drawn)
                copyPixels(target, m_steadyFade->below->cairoSurface(), { 0, 0 }, rect);
        }
        m_steadyFade.reset();
        ++fadesLeft;
        return;
    }
    std::optional<FadeAlone> alone;
    if (painting.node && !repaintAll)
        alone = fadingAlone(painting.renderer, *painting.node, walk, rootToDevice, window);
    // The last frame blended the same pictures, and none was drawn since.
    bool steady = alone && m_steadyFade && m_steadyFade->layer == alone->layer && m_steadyFade->parent == alone->parent
        && m_steadyFade->rootToDevice == rootToDevice && m_steadyFade->window == window;
    if (steady) {
        auto now = steadyFadeOf(*alone, rootToDevice, window);
        steady = now && now->front == m_steadyFade->front && now->back == m_steadyFade->back
            && now->fadeGeneration == m_steadyFade->fadeGeneration
            && now->backdropGeneration == m_steadyFade->backdropGeneration;
    }
    const auto& blended = painting.renderer.blendedFade();
    auto blendedAllOver
        = [&] { return blended && blended->target == cairo_get_target(target) && blended->pixels == window; };
    bool left = false;
    FadeCounts counts;
    if (steady) {
        counts = paintWindow(painting, &m_steadyFade->drawn);
        // What was left out holds the last frame's blend of the same pictures only if this frame blended them
        // again all over, with none drawn anew; else the frame is painted whole.
        left = counts.blendedOnce() && (!m_steadyFade->blendedAllOver() || blendedAllOver()) && counts.drewNoPicture();
        if (left)
            ++steadyFadeFrames;
        else
            counts = paintWindow(painting, nullptr);
    } else {
        counts = paintWindow(painting, nullptr);
    }
    // A frame that changed more than the fade leaves its blend all over the window too, when the fade is
    // drawn last of all: the next frame may leave the rows one colour in both pictures as they are.
    if (!alone && painting.node && counts.blendedOnce() && blendedAllOver())
        alone = fadingLast(painting.renderer, *painting.node, nullptr, rootToDevice, window);
    std::optional<SteadyFade> next;
    if (alone && counts.blendedOnce())
        next = steadyFadeOf(*alone, rootToDevice, window);
    if (next && left) {
        next->drawn = std::move(m_steadyFade->drawn);
    } else if (next) {
        next->drawn = drawnOutsideSteady(fadeBlend::flatSpansOf(next->front->cairoSurface()),
            fadeBlend::flatSpansOf(next->back->cairoSurface()), window);
    }
    if (next && blendedAllOver())
        next->coverage = int(blended->coverage);
    m_steadyFade = std::move(next);
}

FrameDamage::FadeCounts FrameDamage::paintWindow(Painting& painting, const std::vector<gfx::IntRect>* only)
{
    auto& renderer = painting.renderer;
    cairo_t* target = painting.context.cairo();
    renderer.forgetBlendedFade();
    FadeCounts counts { &renderer, renderer.fadeCounts() };
    gfx::GraphicsStateSaver clipSaver(painting.context);
    if (only) {
        cairo_matrix_t matrix;
        cairo_get_matrix(target, &matrix);
        cairo_identity_matrix(target);
        cairo_new_path(target);
        for (auto rect : *only)
            cairo_rectangle(target, rect.x, rect.y, rect.width, rect.height);
        cairo_clip(target);
        cairo_set_matrix(target, &matrix);
    }
    // Over the last frame's blend of the same pictures all over the window, this frame's blend writes
    // every pixel it draws again (as checked after): nothing needs clearing first.
    bool overBlend = only && m_steadyFade->blendedAllOver();
    if (!overBlend)
        clearOutside(target, painting.window, painting.opaque, { 0, 0 });
    // Over the last frame's blend of the same pictures, the rows drawn mostly hold their stretches of one
    // colour in both already, where they were not cleared.
    if (only) {
        renderer.startSteadyFade({ cairo_get_target(target), m_steadyFade->front, m_steadyFade->back,
            overBlend ? painting.window : painting.opaque.intersection(painting.window), m_steadyFade->layer,
            overBlend ? m_steadyFade->coverage : fadeBlend::kUnknownCoverage });
    }
    if (painting.node)
        renderer.paint(*painting.node, painting.context, gfx::AffineTransform {});
    renderer.endSteadyFade();
    return counts;
}

void FrameDamage::paintDamage(Painting& painting, std::optional<size_t> firstAbove, double widestStroke, double scale)
{
    // Each rectangle is drawn as whole rows with room around it, into a bitmap of its own copied in unless it spans
    // the window: drawing through a clip at its sides would round some antialiased edges differently from drawing
    // the whole frame.
    int margin = std::max(kPieceMargin, int(std::ceil(widestStroke)) + 4);
    for (auto rect : m_damage) {
        // Whole rows: a piece's side cutting a curved edge changes how cairo rasterises the rest of those
        // rows, some pixels a level apart from a whole repaint.
        gfx::IntRect drawn { 0, rect.y - margin, painting.window.width, rect.height + 2 * margin };
        if (paintRowsInPlace(painting, drawn, rect, firstAbove))
            continue;
        if (!preparePiece(drawn, rect, scale, painting.opaque)) {
            // No memory for the piece: drawn through a clip, a level off at a few edges rather than stale.
            paintThroughClip(painting, rect);
            continue;
        }
        paintPiece(painting, drawn, rect, firstAbove);
        if (cairo_status(m_piece->context().cairo()) != CAIRO_STATUS_SUCCESS) {
            // A drawing cairo could not do leaves the piece's context failed for good. Drawn on the frame itself
            // instead, such a failure has the whole frame painted again.
            m_piece.reset();
            paintThroughClip(painting, rect);
            continue;
        }
        cairo_surface_flush(m_piece->surface());
        copyPixels(painting.context.cairo(), m_piece->surface(), { drawn.x, drawn.y }, rect);
    }
}

void FrameDamage::paintThroughClip(Painting& painting, gfx::IntRect rect)
{
    auto userFromDevice = painting.rootToDevice.inverted();
    if (!userFromDevice)
        return;
    gfx::GraphicsStateSaver clipSaver(painting.context);
    painting.context.clipToRect(rect.toRect().applying(*userFromDevice));
    painting.context.clearRect(painting.context.clipBoundingBox());
    if (painting.node)
        painting.renderer.paint(*painting.node, painting.context, gfx::AffineTransform {});
}

bool FrameDamage::paintRowsInPlace(
    Painting& painting, gfx::IntRect drawn, gfx::IntRect rect, std::optional<size_t> firstAbove)
{
    const gfx::IntRect& window = painting.window;
    cairo_t* target = painting.context.cairo();
    cairo_surface_t* frame = cairo_get_target(target);
    if (rect.x != window.x || rect.width != window.width || cairo_surface_get_type(frame) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(frame) != CAIRO_FORMAT_ARGB32
        || cairo_image_surface_get_width(frame) != window.width
        || cairo_image_surface_get_height(frame) != window.height)
        return false;
    // The rows drawn past the rectangle lie in the frame: what they held is put back after.
    gfx::IntRect rows = drawn.intersection(window);
    gfx::IntRect above { window.x, rows.y, window.width, rect.y - rows.y };
    gfx::IntRect below { window.x, rect.maxY(), window.width, rows.maxY() - rect.maxY() };
    auto stride = size_t(cairo_image_surface_get_stride(frame));
    cairo_surface_flush(frame);
    unsigned char* data = cairo_image_surface_get_data(frame);
    m_keptRows.resize(size_t(std::max(0, above.height) + std::max(0, below.height)) * stride);
    auto keep = [&](gfx::IntRect band, size_t at, bool back) {
        if (band.height <= 0)
            return;
        unsigned char* pixels = data + size_t(band.y) * stride;
        size_t bytes = size_t(band.height) * stride;
        if (back)
            std::memcpy(pixels, m_keptRows.data() + at, bytes);
        else
            std::memcpy(m_keptRows.data() + at, pixels, bytes);
    };
    size_t belowAt = size_t(std::max(0, above.height)) * stride;
    keep(above, 0, false);
    keep(below, belowAt, false);

    clearOutside(target, rect, painting.opaque, { 0, 0 });
    bool underlaid = underlaidIn(painting, rect, firstAbove);
    if (underlaid)
        copyPixels(target, m_underlay->pixels->surface(), { m_underlay->rect.x, m_underlay->rect.y }, rect);
    {
        gfx::GraphicsStateSaver saver(painting.context);
        cairo_matrix_t matrix;
        cairo_get_matrix(target, &matrix);
        cairo_identity_matrix(target);
        cairo_new_path(target);
        cairo_rectangle(target, rows.x, rows.y, rows.width, rows.height);
        cairo_clip(target);
        cairo_set_matrix(target, &matrix);
        drawTree(painting, painting.context, rect, underlaid ? firstAbove : std::nullopt);
    }
    cairo_surface_flush(frame);
    keep(above, 0, true);
    keep(below, belowAt, true);
    cairo_surface_mark_dirty_rectangle(frame, rows.x, rows.y, rows.width, rows.height);
    return true;
}

bool FrameDamage::preparePiece(gfx::IntRect drawn, gfx::IntRect rect, double scale, gfx::IntRect opaque)
{
    gfx::Size pieceSize { drawn.width / scale, drawn.height / scale };
    // A piece with some more rows below serves too, rather than a new bitmap cleared for each frame: rows are
    // drawn as they would be in the whole frame, however far the bitmap goes on under them (a spinner's turning
    // box changes height frame after frame). The tree is drawn into all of it, so a much taller one is not kept.
    int pieceRows = m_piece ? m_piece->pixelSize().height : 0;
    if (m_piece && m_piece->scale() == scale && m_piece->size().width == pieceSize.width
        && m_piece->size().height >= pieceSize.height && pieceRows >= drawn.height && pieceRows <= 2 * drawn.height) {
        // Only the rectangle is copied out of the piece.
        clearOutside(m_piece->context().cairo(), rect, opaque, { drawn.x, drawn.y });
        return true;
    }
    m_piece.reset();
    if (auto made = gfx::BitmapContext::create(pieceSize, scale); made.hasValue())
        m_piece = std::move(made.value());
    return m_piece != nullptr;
}

bool FrameDamage::underlaidIn(const Painting& painting, gfx::IntRect rect, std::optional<size_t> firstAbove) const
{
    // Over the kept picture of what is below, unless a layer above that slides reaches into the rectangle.
    const RenderNode* node = painting.node;
    return node && firstAbove && render::containsRect(m_underlay->rect, rect)
        && std::none_of(node->children.begin() + long(*firstAbove), node->children.end(), [&](const auto& child) {
               auto found = m_records.find(child.layer);
               return painting.renderer.slidesOnly(child)
                   && (found == m_records.end() || !found->second.rect.intersection(rect).isEmpty());
           });
}

void FrameDamage::paintPiece(
    Painting& painting, gfx::IntRect drawn, gfx::IntRect rect, std::optional<size_t> firstAbove)
{
    bool underlaid = underlaidIn(painting, rect, firstAbove);
    if (underlaid) {
        copyPixels(m_piece->context().cairo(), m_underlay->pixels->surface(),
            { m_underlay->rect.x, m_underlay->rect.y }, rect, { drawn.x, drawn.y });
    }
    if (!painting.node)
        return;
    auto& piece = m_piece->context();
    gfx::GraphicsStateSaver pieceSaver(piece);
    // Set outright, not composed from the piece's scale: a rounding off by a hair moves antialiased
    // edges by a level from where a whole repaint puts them.
    const gfx::AffineTransform& rootToDevice = painting.rootToDevice;
    cairo_matrix_t pieceFromRoot { rootToDevice.a, rootToDevice.b, rootToDevice.c, rootToDevice.d,
        rootToDevice.tx - drawn.x, rootToDevice.ty - drawn.y };
    cairo_set_matrix(piece.cairo(), &pieceFromRoot);
    drawTree(painting, piece, { rect.x - drawn.x, rect.y - drawn.y, rect.width, rect.height },
        underlaid ? firstAbove : std::nullopt);
}

void FrameDamage::drawTree(
    Painting& painting, gfx::GraphicsContext& target, gfx::IntRect kept, std::optional<size_t> underlaidFrom)
{
    auto& renderer = painting.renderer;
    RenderNode* node = painting.node;
    if (!node)
        return;
    // Only the rectangle is kept: what reaches none of it is left out of the rows.
    if (underlaidFrom) {
        // Over what the window showed below them, only the sublayers above are drawn, as the root
        // draws them; a sliding one does not reach here.
        if (node->state->masksToBounds)
            target.clipToRect(node->state->bounds);
        for (size_t index = *underlaidFrom; index < node->children.size(); ++index) {
            auto& child = node->children[index];
            if (renderer.slidesOnly(child))
                continue;
            gfx::GraphicsStateSaver childSaver(target);
            target.concatCTM(child.toParent);
            renderer.paintKeepingOnly(child, target, child.toParent, kept);
        }
    } else {
        renderer.paintKeepingOnly(*node, target, gfx::AffineTransform {}, kept);
    }
}

std::optional<FrameDamage::FadeAlone> FrameDamage::fadingAlone(const LayerRenderer::FrameSide& renderer,
    const RenderNode& root, const Walk& walk, const gfx::AffineTransform& rootToDevice, gfx::IntRect window) const
{
    if (walk.damagedLayers().size() != 1 || walk.otherDamage())
        return std::nullopt;
    const Layer* fading = walk.damagedLayers().front();
    if (const auto& changes = fading->frameChanges(base::PassKey<FrameDamage>()); changes.looks || changes.animations)
        return std::nullopt;
    return fadingLast(renderer, root, fading, rootToDevice, window);
}

std::optional<FrameDamage::FadeAlone> FrameDamage::fadingLast(const LayerRenderer::FrameSide& renderer,
    const RenderNode& root, const Layer* fading, const gfx::AffineTransform& rootToDevice, gfx::IntRect window)
{
    // Drawn last of all: the last sublayer all the way down, under layers that draw nothing after their sublayers.
    const RenderNode* node = &root;
    const RenderNode* parent = nullptr;
    gfx::AffineTransform toDevice = rootToDevice;
    while (fading ? node->layer != fading : !parent || !renderer.fadesOnly(*node->layer)) {
        const LayerState& state = *node->state;
        if (node->children.empty() || state.borderWidth > 0 || node->mask || render::castsShadow(state))
            return std::nullopt;
        parent = node;
        node = &node->children.back();
        toDevice = node->toParent.concatenating(toDevice);
    }
    // Its opacity alone changes, over the whole window.
    if (!parent || node->mask || !renderer.fadesOnly(*node->layer)
        || std::any_of(node->children.begin(), node->children.end(), [](const auto& child) { return child.animates; })
        || !render::containsRect(render::innerPixels(node->extent, toDevice), window))
        return std::nullopt;
    return FadeAlone { node->layer, parent->layer };
}

std::optional<FrameDamage::SteadyFade> FrameDamage::steadyFadeOf(
    const FadeAlone& alone, const gfx::AffineTransform& rootToDevice, gfx::IntRect window)
{
    auto* fadeCaches = alone.layer->renderCaches();
    auto* backdropCaches = alone.parent->renderCaches();
    const FadeCache* fade = fadeCaches ? fadeCaches->fade() : nullptr;
    const BackdropCache* backdrop = backdropCaches ? backdropCaches->backdrop() : nullptr;
    if (!fade || !backdrop)
        return std::nullopt;
    auto fills = [&](const KeptPicture& cache, gfx::IntRect placed) {
        return cache.picture() && cache.opaque() && placed == window
            && cairo_surface_get_type(cache.picture()->cairoSurface()) == CAIRO_SURFACE_TYPE_IMAGE
            && cairo_image_surface_get_format(cache.picture()->cairoSurface()) == CAIRO_FORMAT_ARGB32;
    };
    if (!fade->key() || !fade->key()->movers.empty() || !fills(*fade, fade->key()->deviceRect) || !backdrop->key()
        || !fills(*backdrop, backdrop->key()->deviceRect))
        return std::nullopt;
    return SteadyFade { alone.layer, alone.parent, fade->picture().get(), backdrop->picture().get(), fade->generation(),
        backdrop->generation(), rootToDevice, window, {}, backdrop->picture(), false };
}

bool FrameDamage::fadeLeftAlone(const Walk& walk) const
{
    // A frame since then may have let the picture go.
    if (!m_steadyFade || !m_steadyFade->below || !m_steadyFade->blendedAllOver() || !walk.damagedLayers().empty()
        || walk.sublayersChanged().size() != 1 || walk.sublayersChanged().front() != m_steadyFade->parent
        || walk.records().contains(m_steadyFade->layer) || drawnBelowSince())
        return false;
    // The layer was the parent's last sublayer, and only it left.
    auto before = m_records.find(m_steadyFade->parent);
    auto now = walk.records().find(m_steadyFade->parent);
    if (before == m_records.end() || now == walk.records().end())
        return false;
    const auto& was = before->second.sublayers;
    const auto& is = now->second.sublayers;
    return was.size() == is.size() + 1 && was.back() == m_steadyFade->layer
        && std::equal(is.begin(), is.end(), was.begin());
}

bool FrameDamage::drawnBelowSince() const
{
    // A cache let go took its bitmap along: nothing draws into the held picture's pixels any more.
    auto* caches = m_steadyFade->parent->renderCaches();
    const BackdropCache* backdrop = caches ? caches->backdrop() : nullptr;
    return backdrop && backdrop->generation() != m_steadyFade->backdropGeneration;
}

std::optional<size_t> FrameDamage::underlaidSublayers(LayerRenderer::FrameSide& renderer, const RenderNode& root,
    bool rootChanged, const std::vector<bool>& sublayersChanged, const std::vector<gfx::IntRect>& damage,
    const gfx::AffineTransform& rootToDevice, gfx::GraphicsContext& context)
{
    const LayerState& state = *root.state;
    auto before = m_records.find(root.layer);
    // The root drawn plainly: the sublayers above land on what is below them as they would in its picture.
    bool plain = !rootChanged && before != m_records.end() && !root.mask && state.opacity >= 1
        && !render::castsShadow(state) && state.borderWidth <= 0 && (!state.masksToBounds || state.cornerRadius <= 0)
        && sublayersChanged.size() == root.children.size();
    // The first `count` sublayers are those of the last frame, none of them changed.
    auto stillBelow = [&](size_t count) {
        auto& last = before->second.sublayers;
        if (count > root.children.size() || count > last.size())
            return false;
        for (size_t index = 0; index < count; ++index) {
            if (root.children[index].layer != last[index] || sublayersChanged[index])
                return false;
        }
        return true;
    };
    // A sliding layer is drawn at whole pixels by its parent.
    auto drawnAsRootDraws = [&](size_t first) {
        for (size_t index = first; index < root.children.size(); ++index) {
            if (renderer.slidesOnly(root.children[index]))
                return false;
        }
        return true;
    };
    if (plain && m_underlay && m_underlay->rootToDevice == rootToDevice && stillBelow(m_underlay->below.size())) {
        size_t count = m_underlay->below.size();
        bool same = std::equal(m_underlay->below.begin(), m_underlay->below.end(), root.children.begin(),
            root.children.begin() + long(count),
            [](const Layer* layer, const auto& child) { return layer == child.layer; });
        // Kept while what is below stands, even when some rectangles this frame cannot use it (outside it, or
        // under a sliding layer): those are painted plainly.
        if (same)
            return count;
    }
    m_underlay.reset();
    if (!plain)
        return std::nullopt;
    size_t count = 0;
    while (stillBelow(count + 1))
        ++count;
    // Only worth it below something new or changing, over something still.
    if (count == 0 || count == root.children.size() || !drawnAsRootDraws(count))
        return std::nullopt;
    gfx::IntRect rect;
    for (auto damaged : damage)
        rect = rect.unionWith(damaged);
    // The last frame must show what is below alone there: nothing of the sublayers above it then.
    auto& last = before->second.sublayers;
    for (size_t index = count; index < last.size(); ++index) {
        auto found = m_records.find(last[index]);
        if (found != m_records.end() && !found->second.rect.intersection(rect).isEmpty())
            return std::nullopt;
    }
    auto made = gfx::BitmapContext::createWithPixels(rect.size());
    if (!made.hasValue())
        return std::nullopt;
    cairo_surface_t* frame = cairo_get_target(context.cairo());
    cairo_surface_flush(frame);
    copyPixels(made.value()->context().cairo(), frame, { 0, 0 }, rect, { rect.x, rect.y });
    cairo_surface_flush(made.value()->surface());
    std::vector<const Layer*> below;
    for (size_t index = 0; index < count; ++index)
        below.push_back(root.children[index].layer);
    m_underlay = Underlay { std::move(below), rootToDevice, rect, std::move(made.value()) };
    return count;
}

void FrameDamage::forgetChanges(Layer& layer)
{
    layer.forgetFrameChanges(base::PassKey<FrameDamage>());
    if (auto& mask = layer.mask())
        forgetChanges(*mask);
    for (auto& sublayer : layer.sublayers())
        forgetChanges(*sublayer);
}

} // namespace ui

/*
 * Keeps a drawing as data, a base picture and a list of strokes, along with bitmaps that can be
 * made again from it. Touches begin, continue and end a stroke; each accepted sample draws one
 * piece, into the mask for pen and marker or straight into the picture for the eraser. Ending a
 * stroke adds the tail, composites the mask into the picture and stores the stroke. Undo, a new
 * size or a new mode replays the data through renderInto, which also serves renders at other
 * sizes. On screen, draw shows the picture with the growing stroke's mask tinted on top.
 */
#include "platform/kit/DrawingView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/touch/Touch.h"

namespace kit {

namespace {

    // Samples closer than this to the last one add nothing visible and only cost pieces.
    constexpr double kMinimumSampleDistance = 0.5;
    // Larger boards are refused rather than allocated.
    constexpr double kMaximumPixels = 8192.0 * 8192.0;

    // Owns both surfaces and frees whichever were made, also when only one of them succeeded. It
    // must not be copied, as both copies would destroy the same surfaces.
    struct SurfacePair {
        cairo_surface_t* picture { nullptr };
        cairo_surface_t* mask { nullptr };

        ~SurfacePair()
        {
            if (picture)
                cairo_surface_destroy(picture);
            if (mask)
                cairo_surface_destroy(mask);
        }
    };

    bool makeSurfaces(SurfacePair& pair, int width, int height)
    {
        // Multiplied as doubles because the product of two ints can overflow: 65536 by 65536 does
        // not fit in 32 bits. A board of exactly 8192 by 8192 is still accepted.
        if (width <= 0 || height <= 0 || double(width) * height > kMaximumPixels)
            return false;
        pair.picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        pair.mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        return cairo_surface_status(pair.picture) == CAIRO_STATUS_SUCCESS
            && cairo_surface_status(pair.mask) == CAIRO_STATUS_SUCCESS;
    }

    Ref<gfx::Image> imageOf(cairo_surface_t* surface, double scale)
    {
        auto image = gfx::Image::copySurface(surface, scale);
        return image.hasValue() ? image.value() : nullptr;
    }

} // namespace

// The bitmaps with a lasting context for each, both scaled to board points. Width, height (in
// pixels) and scale record what they were made for, and prepareSurfaces compares them to decide
// whether they still fit.
struct DrawingView::Surfaces {
    SurfacePair pair;
    cairo_t* picture { nullptr };
    cairo_t* mask { nullptr };
    int width { 0 };
    int height { 0 };
    double scale { 1 };

    ~Surfaces()
    {
        if (picture)
            cairo_destroy(picture);
        if (mask)
            cairo_destroy(mask);
    }
};

Ref<DrawingView> DrawingView::create(gfx::Rect frame)
{
    return base::makeRef<DrawingView>(frame);
}

DrawingView::DrawingView(gfx::Rect frame)
    : View(frame)
{
    setBackgroundColor(gfx::Color::clear());
}

DrawingView::~DrawingView() = default;

void DrawingView::setDrawMode(DrawingMode mode)
{
    if (mode == m_drawMode)
        return;
    m_drawMode = mode;
    rebuild();
    markDirty(bounds());
}

bool DrawingView::ensureSurfaces() const
{
    return prepareSurfaces() != SurfaceState::Missing;
}

// Rebuilt means that the stored strokes and the growing one have just been replayed, so a caller
// must not draw the same piece again. After Missing there are no bitmaps at all, but the drawing's
// data is untouched.
DrawingView::SurfaceState DrawingView::prepareSurfaces() const
{
    double scale = contentScaleFactor();
    gfx::Size size = bounds().size;
    // The small subtraction absorbs rounding errors: a product of 300.0000000001 gives 300 pixels
    // and not 301.
    int width = int(std::ceil(size.width * scale - 1e-9));
    int height = int(std::ceil(size.height * scale - 1e-9));
    if (m_surfaces && m_surfaces->width == width && m_surfaces->height == height && m_surfaces->scale == scale)
        return SurfaceState::Kept;
    m_surfaces = nullptr;
    auto surfaces = std::make_unique<Surfaces>();
    if (!makeSurfaces(surfaces->pair, width, height))
        return SurfaceState::Missing;
    surfaces->width = width;
    surfaces->height = height;
    surfaces->scale = scale;
    surfaces->picture = cairo_create(surfaces->pair.picture);
    surfaces->mask = cairo_create(surfaces->pair.mask);
    cairo_scale(surfaces->picture, scale, scale);
    cairo_scale(surfaces->mask, scale, scale);
    // Has to be stored before the rebuild, which returns at once when m_surfaces is empty.
    m_surfaces = std::move(surfaces);
    rebuild();
    return SurfaceState::Rebuilt;
}

// Draws the picture and the finished strokes; the growing stroke is left to the caller. The user
// space of `cr` must be board points, and `mask` must be empty and match the pixels of its target.
void DrawingView::renderInto(cairo_t* cr, cairo_surface_t* mask) const
{
    if (m_picture) {
        Ref<gfx::Image> upright = m_picture->redrawnUpright();
        gfx::Size pictureSize = upright->size();
        // Scaled stretches the picture over the whole board, whatever its proportions; otherwise
        // it keeps its own size and starts at the top left corner.
        gfx::Size target = m_drawMode == DrawingMode::Scaled ? bounds().size : pictureSize;
        if (pictureSize.width > 0 && pictureSize.height > 0 && target.width > 0 && target.height > 0) {
            cairo_save(cr);
            // Makes one user-space unit one picture pixel: 400 pixels shown across 200 points are
            // scaled by 0.5.
            cairo_scale(cr, target.width / upright->pixelWidth(), target.height / upright->pixelHeight());
            cairo_set_source_surface(cr, upright->heldSurface().get(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
    for (auto& stroke : m_strokes)
        DrawingRenderer::renderStroke(cr, mask, stroke);
}

void DrawingView::rebuild() const
{
    if (!m_surfaces)
        return;
    // The mask is cleared as well, since leftover coverage would be painted along with the first
    // stroke replayed. The restore brings back the normal operator.
    for (cairo_t* cr : { m_surfaces->picture, m_surfaces->mask }) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // Finished strokes go first: each one passes through the mask and clears its area, which would
    // wipe out the coverage of a growing stroke drawn earlier.
    renderInto(m_surfaces->picture, m_surfaces->pair.mask);
    // A growing stroke keeps its coverage so far.
    if (m_active) {
        for (size_t piece = 0; piece < m_active->pieceCount(false); ++piece)
            DrawingRenderer::strokePiece(
                m_active->tool == DrawingTool::Eraser ? m_surfaces->picture : m_surfaces->mask, *m_active, piece);
    }
}

void DrawingView::markDirty(gfx::Rect rect)
{
    rect = rect.intersection(bounds());
    if (rect.isNull() || rect.isEmpty())
        return;
    m_dirty = m_dirty.unionWith(rect);
    setNeedsDisplayInRect(rect);
}

void DrawingView::notifyChange()
{
    if (m_didChange)
        m_didChange();
}

// Needs an active stroke that already holds the sample for this piece.
void DrawingView::drawPiece(size_t piece)
{
    switch (prepareSurfaces()) {
    case SurfaceState::Missing:
        return;
    case SurfaceState::Rebuilt:
        // The rebuild drew the growing stroke, this piece included; drawing it again would thicken its edges.
        markDirty(bounds());
        return;
    case SurfaceState::Kept:
        break;
    }
    cairo_t* target = m_active->tool == DrawingTool::Eraser ? m_surfaces->picture : m_surfaces->mask;
    DrawingRenderer::strokePiece(target, *m_active, piece);
    markDirty(m_active->pieceBounds(piece));
}

void DrawingView::beginStroke(gfx::Point point)
{
    // A stroke that is still growing is finished and stored first, so its coverage does not mix
    // with the new one in the mask.
    if (m_active)
        endStroke();
    m_active = DrawingStroke { m_tool, m_lineColor, m_lineWidth, { point } };
    drawPiece(0);
    // Keeps the view alive if the delegate lets go of the last reference to it.
    Ref<View> protect = shared_from_this();
    if (m_delegate)
        m_delegate->drawingViewDidBeginStroke(*this);
}

void DrawingView::continueStroke(gfx::Point point)
{
    if (!m_active)
        return;
    gfx::Point last = m_active->points.back();
    if (std::hypot(point.x - last.x, point.y - last.y) < kMinimumSampleDistance)
        return;
    m_active->points.push_back(point);
    // The piece stops halfway to the new sample: after (0, 0) and (10, 0) the line reaches (5, 0).
    // The rest comes with the next sample or with the tail in endStroke.
    drawPiece(m_active->points.size() - 1);
}

void DrawingView::endStroke()
{
    if (!m_active)
        return;
    // Taken out of m_active before any callback runs, so a stroke begun by the delegate does not
    // end this one a second time.
    DrawingStroke stroke = std::move(*m_active);
    m_active.reset();
    if (ensureSurfaces()) {
        // A tap is a single dot that beginStroke has already drawn. With three samples the
        // finished count is 4, so the tail is piece 3.
        if (stroke.points.size() > 1) {
            size_t tail = stroke.pieceCount(true) - 1;
            cairo_t* target = stroke.tool == DrawingTool::Eraser ? m_surfaces->picture : m_surfaces->mask;
            DrawingRenderer::strokePiece(target, stroke, tail);
        }
        if (stroke.tool != DrawingTool::Eraser)
            DrawingRenderer::compositeMask(m_surfaces->picture, m_surfaces->pair.mask, stroke, stroke.bounds());
    }
    markDirty(stroke.bounds());
    m_strokes.push_back(std::move(stroke));
    // The undone strokes belonged on top of the drawing as it was before this one, so they can no
    // longer be redone.
    m_redoStrokes.clear();
    Ref<View> protect = shared_from_this();
    if (m_delegate)
        m_delegate->drawingViewDidEndStroke(*this);
    notifyChange();
}

// An eraser has already cut into the picture, so only a replay brings back what it removed. The
// stored strokes do not change, hence no change notice.
void DrawingView::cancelStroke()
{
    if (!m_active)
        return;
    gfx::Rect drawn = m_active->bounds();
    m_active.reset();
    rebuild();
    markDirty(drawn);
}

void DrawingView::undo()
{
    if (m_strokes.empty())
        return;
    m_redoStrokes.push_back(std::move(m_strokes.back()));
    m_strokes.pop_back();
    // Compositing cannot be reversed, so the remaining strokes are drawn again from the start. A
    // growing stroke survives this, as rebuild draws it too.
    rebuild();
    markDirty(bounds());
    notifyChange();
}

void DrawingView::redo()
{
    if (m_redoStrokes.empty())
        return;
    m_strokes.push_back(std::move(m_redoStrokes.back()));
    m_redoStrokes.pop_back();
    // The stroke goes on top of everything stored, so it can simply be added. While another stroke
    // is growing, though, the mask holds that one's coverage, which renderStroke would paint in
    // the wrong colour and clear; then everything is replayed.
    if (m_surfaces && !m_active)
        DrawingRenderer::renderStroke(m_surfaces->picture, m_surfaces->pair.mask, m_strokes.back());
    else
        rebuild();
    markDirty(m_strokes.back().bounds());
    notifyChange();
}

// Empties the redo list as well, so this cannot be undone. The rest of a touch in progress draws
// nothing, because continueStroke needs an active stroke.
void DrawingView::clear()
{
    m_active.reset();
    m_strokes.clear();
    m_redoStrokes.clear();
    m_picture = nullptr;
    rebuild();
    markDirty(bounds());
    notifyChange();
}

// The picture becomes the base under all later strokes, and undo never removes it. A null picture
// leaves an empty board.
void DrawingView::startFromPicture(Ref<gfx::Image> picture)
{
    m_active.reset();
    m_strokes.clear();
    m_redoStrokes.clear();
    m_picture = std::move(picture);
    rebuild();
    markDirty(bounds());
    notifyChange();
}

// Gives the board at its current pixel size. A growing pen or marker stroke is not included, as
// its coverage is still in the mask.
Ref<gfx::Image> DrawingView::image() const
{
    if (!ensureSurfaces())
        return nullptr;
    cairo_surface_flush(m_surfaces->pair.picture);
    return imageOf(m_surfaces->pair.picture, m_surfaces->scale);
}

// Replays the strokes at the requested size instead of enlarging the bitmap, so edges stay sharp.
// The axes scale separately: a board of 200 by 100 drawn into 400 by 400 is scaled by 2 across and
// 4 down.
Ref<gfx::Image> DrawingView::image(gfx::IntSize pixelSize) const
{
    gfx::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    SurfacePair pair;
    if (!makeSurfaces(pair, pixelSize.width, pixelSize.height))
        return nullptr;
    cairo_t* cr = cairo_create(pair.picture);
    cairo_scale(cr, pixelSize.width / size.width, pixelSize.height / size.height);
    renderInto(cr, pair.mask);
    cairo_destroy(cr);
    cairo_surface_flush(pair.picture);
    return imageOf(pair.picture, 1);
}

Ref<gfx::Image> DrawingView::image(gfx::Rect rect, double scale) const
{
    if (rect.isNull() || rect.isEmpty() || !(scale > 0))
        return nullptr;
    SurfacePair pair;
    if (!makeSurfaces(pair, int(std::ceil(rect.width() * scale)), int(std::ceil(rect.height() * scale))))
        return nullptr;
    cairo_t* cr = cairo_create(pair.picture);
    cairo_scale(cr, scale, scale);
    // Applied to points before the scale: for a rectangle at (50, 20) and scale 2, the point (60,
    // 20) lands on pixel (20, 0).
    cairo_translate(cr, -rect.minX(), -rect.minY());
    renderInto(cr, pair.mask);
    cairo_destroy(cr);
    cairo_surface_flush(pair.picture);
    return imageOf(pair.picture, scale);
}

// Fills neighbouring strokes of the same kind together as one run, adding or erasing, and keeps
// the runs in drawing order. Pen, pen, eraser, pen makes three runs: fill, cut, fill, so the last
// stroke is not cut by the eraser before it. The base picture plays no part.
Ref<gfx::Image> DrawingView::coverage(gfx::IntSize pixelSize) const
{
    gfx::Size size = bounds().size;
    if (m_strokes.empty() || size.width <= 0 || size.height <= 0 || pixelSize.width <= 0 || pixelSize.height <= 0
        || double(pixelSize.width) * pixelSize.height > kMaximumPixels)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, pixelSize.width, pixelSize.height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, pixelSize.width / size.width, pixelSize.height / size.height);
    std::vector<const DrawingStroke*> run;
    for (size_t i = 0; i < m_strokes.size(); ++i) {
        run.push_back(&m_strokes[i]);
        bool erase = m_strokes[i].tool == DrawingTool::Eraser;
        // A run ends at the last stroke, or where the next one changes between erasing and
        // drawing.
        if (i + 1 == m_strokes.size() || (m_strokes[i + 1].tool == DrawingTool::Eraser) != erase) {
            DrawingRenderer::fillCoverage(cr, run, erase);
            run.clear();
        }
    }
    cairo_destroy(cr);
    Ref<gfx::Image> image = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? imageOf(surface, 1) : nullptr;
    cairo_surface_destroy(surface);
    return image;
}

// Erasers add nothing to the box, but they do not shrink it either: a fully erased stroke still
// counts. The result is null when there are only erasers or no strokes, and the base picture is
// not counted.
gfx::Rect DrawingView::drawingBounds() const
{
    gfx::Rect box = gfx::Rect::null();
    for (auto& stroke : m_strokes) {
        if (stroke.tool != DrawingTool::Eraser)
            box = box.unionWith(stroke.bounds());
    }
    return box;
}

void DrawingView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_surfaces) {
        // A new size makes the bitmaps again from the data.
        ensureSurfaces();
    }
}

void DrawingView::draw(gfx::GraphicsContext& context, gfx::Rect dirtyRect)
{
    m_dirty = gfx::Rect::null();
    if (!ensureSurfaces())
        return;
    gfx::Rect area = dirtyRect.intersection(bounds());
    if (area.isNull() || area.isEmpty())
        return;
    cairo_surface_flush(m_surfaces->pair.picture);
    context.drawCustom([&](cairo_t* cr) {
        // The clip is set while units are still points; the scale after it makes one unit one
        // bitmap pixel, which is 0.5 points at scale 2.
        cairo_rectangle(cr, area.minX(), area.minY(), area.width(), area.height());
        cairo_clip(cr);
        cairo_scale(cr, 1 / m_surfaces->scale, 1 / m_surfaces->scale);
        cairo_set_source_surface(cr, m_surfaces->pair.picture, 0, 0);
        cairo_paint(cr);
        // A growing eraser has already cut the picture and has nothing in the mask. For the other
        // tools this uses the same colour and mask as compositeMask, so the stroke keeps its look
        // when it ends.
        if (m_active && m_active->tool != DrawingTool::Eraser) {
            cairo_surface_flush(m_surfaces->pair.mask);
            gfx::Color color = DrawingRenderer::paintColor(*m_active);
            cairo_set_source_rgba(cr, std::clamp(color.red, 0.0, 1.0), std::clamp(color.green, 0.0, 1.0),
                std::clamp(color.blue, 0.0, 1.0), std::clamp(color.alpha, 0.0, 1.0));
            cairo_mask_surface(cr, m_surfaces->pair.mask, 0, 0);
        }
    });
}

void DrawingView::touchesBegan(const ui::TouchSet& touches, const ui::Event&)
{
    // Follows one touch at a time; further fingers are ignored until the first one ends or is
    // cancelled.
    if (m_trackedTouch || touches.empty())
        return;
    m_trackedTouch = touches.front().get();
    beginStroke(touches.front()->location(this));
}

void DrawingView::touchesMoved(const ui::TouchSet& touches, const ui::Event&)
{
    for (auto& touch : touches) {
        if (touch.get() == m_trackedTouch)
            continueStroke(touch->location(this));
    }
}

void DrawingView::touchesEnded(const ui::TouchSet& touches, const ui::Event&)
{
    for (auto& touch : touches) {
        if (touch.get() != m_trackedTouch)
            continue;
        // The place where the finger lifts counts as a last sample, unless it is closer than 0.5
        // to the one before. It has to be added before endStroke, which draws the tail to the
        // final sample.
        continueStroke(touch->location(this));
        m_trackedTouch = nullptr;
        endStroke();
    }
}

void DrawingView::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)
{
    // A cancelled touch keeps what it drew, as a lifted one does.
    touchesEnded(touches, event);
}

} // namespace kit

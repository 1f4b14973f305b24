/*
 * Splits a stroke into pieces that each depend on at most three neighbouring samples, so a growing
 * stroke can be drawn step by step without touching what is already there. Pen and marker pieces
 * gather as white coverage in a mask; compositeMask then lays that coverage on the target in the
 * stroke's colour and empties the mask for the next stroke. Eraser pieces cut the target at once.
 * fillCoverage goes another way: it flattens whole strokes and fills the union of their outlines
 * in one call.
 */
#include "platform/kit/DrawingStroke.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace kit {

namespace {

    gfx::Point midpoint(gfx::Point a, gfx::Point b)
    {
        return { (a.x + b.x) / 2, (a.y + b.y) / 2 };
    }

    // Antialiasing reaches a little past the stroke's geometric edge.
    constexpr double kEdgeMargin = 2;

    // Starts from an inside-out infinite box, so the first point sets all four sides; the list
    // must not be empty. A single point (10, 20) with width 6 gets a pad of 3 + 2 = 5, which gives
    // a box at (5, 15) of 10 by 10.
    gfx::Rect boxOf(std::initializer_list<gfx::Point> points, double width)
    {
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (auto p : points) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        double pad = width / 2 + kEdgeMargin;
        return { minX - pad, minY - pad, maxX - minX + pad * 2, maxY - minY + pad * 2 };
    }

    void setSource(cairo_t* cr, gfx::Color color)
    {
        cairo_set_source_rgba(cr, std::clamp(color.red, 0.0, 1.0), std::clamp(color.green, 0.0, 1.0),
            std::clamp(color.blue, 0.0, 1.0), std::clamp(color.alpha, 0.0, 1.0));
    }

} // namespace

// Boxing the samples alone is enough: a quadratic stays within the triangle of its start, control
// and end, and these are all samples or midpoints between samples.
gfx::Rect DrawingStroke::bounds() const
{
    if (points.empty())
        return gfx::Rect::null();
    gfx::Rect box = boxOf({ points.front() }, width);
    for (auto p : points)
        box = box.unionWith(boxOf({ p }, width));
    return box;
}

// Splits the cases exactly as addPiece does, and the two must change together, or the area marked
// for redraw no longer matches what was drawn. Needs at least one sample, and two for the tail,
// where n - 2 would otherwise wrap around.
gfx::Rect DrawingStroke::pieceBounds(size_t piece) const
{
    if (piece == 0)
        return boxOf({ points[0] }, width);
    if (piece >= points.size()) {
        size_t n = points.size();
        return boxOf({ midpoint(points[n - 2], points[n - 1]), points[n - 1] }, width);
    }
    gfx::Point start = piece == 1 ? points[0] : midpoint(points[piece - 2], points[piece - 1]);
    return boxOf({ start, points[piece - 1], midpoint(points[piece - 1], points[piece]) }, width);
}

// With samples A, B and C, piece 0 is a dot at A, piece 1 runs from A to the middle of AB, piece 2
// curves from there around B to the middle of BC, and piece 3 is the straight tail to C. Each
// piece starts where the one before it ended.
void DrawingStroke::addPiece(cairo_t* cr, size_t piece) const
{
    if (piece == 0) {
        // A zero-length line with round caps is a dot, so a tap leaves a mark.
        cairo_move_to(cr, points[0].x, points[0].y);
        cairo_line_to(cr, points[0].x, points[0].y);
        return;
    }
    if (piece >= points.size()) {
        size_t n = points.size();
        gfx::Point from = midpoint(points[n - 2], points[n - 1]);
        cairo_move_to(cr, from.x, from.y);
        cairo_line_to(cr, points[n - 1].x, points[n - 1].y);
        return;
    }
    // For piece 1 the start and the control are both the first sample, so the curve is really a
    // straight line to the first midpoint.
    gfx::Point start = piece == 1 ? points[0] : midpoint(points[piece - 2], points[piece - 1]);
    gfx::Point control = points[piece - 1];
    gfx::Point end = midpoint(points[piece - 1], points[piece]);
    // The quadratic as a cubic with the same shape.
    gfx::Point c1 { start.x + (control.x - start.x) * 2 / 3, start.y + (control.y - start.y) * 2 / 3 };
    // Each handle lies two thirds of the way from its end to the control: start 0, control 3 and
    // end 6 give handles at 2 and 4.
    gfx::Point c2 { end.x + (control.x - end.x) * 2 / 3, end.y + (control.y - end.y) * 2 / 3 };
    cairo_move_to(cr, start.x, start.y);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

namespace DrawingRenderer {

    gfx::Color paintColor(const DrawingStroke& stroke)
    {
        // The alpha is clamped before it is halved, so an alpha of 1.6 gives 0.5 and not 0.8.
        if (stroke.tool == DrawingTool::Marker)
            return stroke.color.withAlpha(std::clamp(stroke.color.alpha, 0.0, 1.0) * DrawingStroke::kMarkerOpacity);
        return stroke.color;
    }

    void strokePiece(cairo_t* cr, const DrawingStroke& stroke, size_t piece)
    {
        // Written as a negation so that a NaN width is turned away too.
        if (stroke.points.empty() || !(stroke.width > 0))
            return;
        cairo_save(cr);
        // The path is not part of what cairo_save keeps, so anything left over from earlier calls
        // has to be dropped here.
        cairo_new_path(cr);
        stroke.addPiece(cr, piece);
        cairo_set_line_width(cr, stroke.width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Coverage for the mask, or a cut through the picture for the eraser.
        cairo_set_operator(cr, stroke.tool == DrawingTool::Eraser ? CAIRO_OPERATOR_DEST_OUT : CAIRO_OPERATOR_OVER);
        // Only the alpha counts: an A8 mask stores nothing else, and DEST_OUT looks only at the
        // source's alpha.
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    // The rectangle is in the target's user space and should hold all the coverage of the stroke,
    // because whatever stays behind in the mask would be painted with the next stroke.
    void compositeMask(cairo_t* target, cairo_surface_t* mask, const DrawingStroke& stroke, gfx::Rect rect)
    {
        if (rect.isNull() || rect.isEmpty())
            return;
        cairo_surface_flush(mask);
        cairo_save(target);
        cairo_rectangle(target, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_clip(target);
        setSource(target, paintColor(stroke));
        // The mask is in pixels: undo the user-space scale while placing it.
        cairo_matrix_t matrix;
        // Read before the reset to identity and used again below, so that the clearing context
        // reaches the same pixels. The clip was set in user space beforehand and keeps its place
        // on the target.
        cairo_get_matrix(target, &matrix);
        cairo_identity_matrix(target);
        cairo_mask_surface(target, mask, 0, 0);
        cairo_set_matrix(target, &matrix);
        cairo_restore(target);

        cairo_t* clear = cairo_create(mask);
        cairo_set_matrix(clear, &matrix);
        cairo_rectangle(clear, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
        cairo_fill(clear);
        cairo_destroy(clear);
    }

    // Expects an empty mask under the stroke. Going through the mask lets the colour land once: a
    // marker of alpha 0.5 laid down twice where pieces overlap would reach 0.75.
    void renderStroke(cairo_t* target, cairo_surface_t* mask, const DrawingStroke& stroke)
    {
        size_t pieces = stroke.pieceCount(true);
        if (stroke.tool == DrawingTool::Eraser) {
            for (size_t piece = 0; piece < pieces; ++piece)
                strokePiece(target, stroke, piece);
            return;
        }
        cairo_matrix_t matrix;
        cairo_get_matrix(target, &matrix);
        cairo_t* cr = cairo_create(mask);
        cairo_set_matrix(cr, &matrix);
        for (size_t piece = 0; piece < pieces; ++piece)
            strokePiece(cr, stroke, piece);
        cairo_destroy(cr);
        compositeMask(target, mask, stroke, stroke.bounds());
    }

    void fillCoverage(cairo_t* cr, const std::vector<const DrawingStroke*>& strokes, bool erase)
    {
        // Each stroke's line flattened as the stroker would flatten it, in user space.
        struct Line {
            std::vector<gfx::Point> points;
            double radius;
        };
        std::vector<Line> lines;
        cairo_save(cr);
        for (const DrawingStroke* stroke : strokes) {
            if (stroke->points.empty() || !(stroke->width > 0))
                continue;
            cairo_new_path(cr);
            for (size_t piece = 0; piece < stroke->pieceCount(true); ++piece)
                stroke->addPiece(cr, piece);
            // Curves come back as short line segments. If the copy fails, the loop below does not
            // run and the stroke is left out.
            cairo_path_t* flat = cairo_copy_path_flat(cr);
            Line line { {}, stroke->width / 2 };
            // The header's length counts the header itself, so a move or line entry takes 2 steps:
            // the header at i and its point at i + 1.
            for (int i = 0; flat->status == CAIRO_STATUS_SUCCESS && i < flat->num_data;
                 i += flat->data[i].header.length) {
                const cairo_path_data_t& data = flat->data[i];
                if (data.header.type != CAIRO_PATH_MOVE_TO && data.header.type != CAIRO_PATH_LINE_TO)
                    continue;
                gfx::Point point { flat->data[i + 1].point.x, flat->data[i + 1].point.y };
                // The pieces follow on from each other: one line through them all.
                if (line.points.empty() || line.points.back() != point)
                    line.points.push_back(point);
            }
            cairo_path_destroy(flat);
            if (!line.points.empty())
                lines.push_back(std::move(line));
        }
        // A round-capped, round-joined line covers the discs at its points and the bands between them. Every
        // disc and band is wound the same way, so the non-zero fill is their union.
        cairo_new_path(cr);
        for (const Line& line : lines) {
            for (size_t i = 0; i < line.points.size(); ++i) {
                gfx::Point p = line.points[i];
                // Without a new sub-path, the arc would be joined by a line to the current point
                // left by the previous shape.
                cairo_new_sub_path(cr);
                cairo_arc(cr, p.x, p.y, line.radius, 0, 2 * std::numbers::pi);
                if (i == 0)
                    continue;
                gfx::Point from = line.points[i - 1];
                double dx = p.x - from.x;
                double dy = p.y - from.y;
                double length = std::hypot(dx, dy);
                if (!(length > 0))
                    continue;
                // The normal on the side that winds the band as the discs are wound.
                double nx = -dy / length * line.radius;
                double ny = dx / length * line.radius;
                // From (0, 0) to (10, 0) with radius 2 the normal is (0, 2), and the corners run
                // (0, -2), (10, -2), (10, 2), (0, 2): from +x towards +y, as cairo_arc turns.
                cairo_move_to(cr, from.x - nx, from.y - ny);
                cairo_line_to(cr, p.x - nx, p.y - ny);
                cairo_line_to(cr, p.x + nx, p.y + ny);
                cairo_line_to(cr, from.x + nx, from.y + ny);
                cairo_close_path(cr);
            }
        }
        // The even-odd rule would leave holes wherever a disc overlaps a band.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_operator(cr, erase ? CAIRO_OPERATOR_DEST_OUT : CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill(cr);
        cairo_restore(cr);
    }

} // namespace DrawingRenderer

} // namespace kit

/*
 * Works out which device pixels a set of rectangles leaves uncovered by cutting each rectangle out
 * of a shrinking list of pieces. The coverage test tries cheap answers first and falls back on
 * that cutting.
 */
#include "platform/ui/render/DevicePixels.h"

#include <algorithm>

#include <cairo.h>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui::render {

std::optional<std::vector<gfx::IntRect>> uncoveredPieces(const std::vector<gfx::IntRect>& rects, gfx::IntRect target)
{
    std::vector<gfx::IntRect> rest { target }, next;
    for (auto rect : rects) {
        next.clear();
        for (auto piece : rest) {
            gfx::IntRect cut = piece.intersection(rect);
            if (cut.isEmpty()) {
                next.push_back(piece);
                continue;
            }
            // The strips above and below take the full width, those left and right only the cut's
            // height, so none overlap. A 10 by 10 piece at (0, 0) cut by 4 by 5 at (2, 3) leaves
            // 10 by 3, 10 by 2, 2 by 5 and 4 by 5.
            for (gfx::IntRect strip : { gfx::IntRect { piece.x, piece.y, piece.width, cut.y - piece.y },
                     gfx::IntRect { piece.x, cut.maxY(), piece.width, piece.maxY() - cut.maxY() },
                     gfx::IntRect { piece.x, cut.y, cut.x - piece.x, cut.height },
                     gfx::IntRect { cut.maxX(), cut.y, piece.maxX() - cut.maxX(), cut.height } }) {
                if (!strip.isEmpty())
                    next.push_back(strip);
            }
        }
        rest.swap(next);
        if (rest.empty())
            return rest;
        // Checked after each rectangle, so it gives up even if a later one would have covered the
        // rest.
        if (rest.size() > 32)
            return std::nullopt;
    }
    return rest;
}

bool coveredByUnion(const std::vector<gfx::IntRect>& rects, gfx::IntRect target)
{
    if (target.isEmpty())
        return false;
    // Mostly one rectangle covers it, or none reaches it.
    bool reached = false;
    for (auto rect : rects) {
        if (containsRect(rect, target))
            return true;
        reached = reached || !rect.intersection(target).isEmpty();
    }
    if (!reached)
        return false;
    auto rest = uncoveredPieces(rects, target);
    return rest && rest->empty();
}

void keepLargest(std::vector<gfx::IntRect>& rects, size_t count)
{
    if (rects.size() <= count)
        return;
    // Only splits the largest from the others, leaving both groups unsorted; the early return
    // keeps the split point inside the list.
    std::nth_element(rects.begin(), rects.begin() + long(count), rects.end(),
        [](gfx::IntRect a, gfx::IntRect b) { return area(a) > area(b); });
    rects.resize(count);
}

bool clipsWholePixels(const gfx::GraphicsContext& context)
{
    // Cairo lists the clip as rectangles only while it is a region of whole device pixels.
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context.cairo());
    bool whole = list->status == CAIRO_STATUS_SUCCESS;
    // The list is destroyed whatever its status, so the status is read first.
    cairo_rectangle_list_destroy(list);
    return whole;
}

} // namespace ui::render

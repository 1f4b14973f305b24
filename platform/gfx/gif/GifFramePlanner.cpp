#include "platform/gfx/gif/GifFramePlanner.h"

#include <algorithm>

namespace gfx {

namespace {

    // Fewer pixels in a row than this that are only near what is shown are drawn all the same: where the
    // picture is grainy such pixels fall at random, and transparent ones strewn among drawn ones cost the
    // compression more than drawing them.
    constexpr int kShortestKeptRun = 4;

    template<typename Differs>
    IntRect boundsOf(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, IntSize size, Differs differs)
    {
        int minX = size.width, minY = size.height, maxX = -1, maxY = -1;
        for (int y = 0; y < size.height; ++y) {
            const uint32_t* rowA = a.data() + static_cast<size_t>(y) * size.width;
            const uint32_t* rowB = b.data() + static_cast<size_t>(y) * size.width;
            int first = 0;
            while (first < size.width && !differs(rowA[first], rowB[first]))
                ++first;
            if (first == size.width)
                continue;
            int last = size.width - 1;
            while (!differs(rowA[last], rowB[last]))
                --last;
            minX = std::min(minX, first);
            maxX = std::max(maxX, last);
            minY = std::min(minY, y);
            maxY = y;
        }
        if (maxX < 0)
            return {};
        return { minX, minY, maxX - minX + 1, maxY - minY + 1 };
    }

} // namespace

GifFramePlanner::GifFramePlanner(IntSize canvasSize, int tolerance)
    : m_size(canvasSize)
    , m_tolerance(std::max(0, tolerance))
    , m_canvas(static_cast<size_t>(canvasSize.width) * canvasSize.height, 0u)
{
}

GifFramePixels GifFramePlanner::plan(const std::vector<uint32_t>& frame, const std::vector<uint32_t>* next)
{
    GifFramePixels planned;
    plan(frame, next, planned);
    return planned;
}

void GifFramePlanner::plan(
    const std::vector<uint32_t>& frame, const std::vector<uint32_t>* next, GifFramePixels& planned)
{
    const int width = m_size.width;
    IntRect changed;
    if (m_first) {
        changed = { 0, 0, m_size.width, m_size.height };
        m_first = false;
    } else {
        changed = boundsOf(frame, m_canvas, m_size, [this](uint32_t a, uint32_t b) { return differs(a, b); });
    }

    // Pixels that go from drawn to transparent in the next frame cannot be cleared by drawing: this frame is
    // disposed to the background over a rectangle that holds them.
    IntRect cleared;
    if (next)
        cleared = boundsOf(frame, *next, m_size, [](uint32_t now, uint32_t after) { return now && !after; });
    IntRect rect = cleared.isEmpty() ? changed : (changed.isEmpty() ? cleared : changed.unionWith(cleared));
    // A frame that changes nothing still needs one pixel to carry its delay: a transparent one.
    const bool unchanged = rect.isEmpty();
    if (unchanged)
        rect = { 0, 0, 1, 1 };

    planned.rect = rect;
    planned.disposal = GifDisposal::DoNotDispose;
    planned.rgba.resize(static_cast<size_t>(rect.width) * rect.height);
    if (unchanged) {
        planned.rgba[0] = 0u;
        return;
    }
    for (int y = 0; y < rect.height; ++y) {
        const uint32_t* source = frame.data() + static_cast<size_t>(rect.y + y) * width + rect.x;
        uint32_t* shown = m_canvas.data() + static_cast<size_t>(rect.y + y) * width + rect.x;
        uint32_t* out = planned.rgba.data() + static_cast<size_t>(y) * rect.width;
        int x = 0;
        while (x < rect.width) {
            if (differs(source[x], shown[x])) {
                out[x] = source[x];
                shown[x] = source[x];
                ++x;
                continue;
            }
            int end = x + 1;
            bool same = source[x] == shown[x];
            while (end < rect.width && !differs(source[end], shown[end])) {
                same = same && source[end] == shown[end];
                ++end;
            }
            const bool kept = same || end - x >= kShortestKeptRun;
            for (; x < end; ++x) {
                if (kept || source[x] == shown[x]) {
                    out[x] = 0u;
                } else {
                    out[x] = source[x];
                    shown[x] = source[x];
                }
            }
        }
    }
    if (!cleared.isEmpty()) {
        planned.disposal = GifDisposal::RestoreToBackground;
        for (int y = rect.y; y < rect.maxY(); ++y)
            std::fill_n(m_canvas.data() + static_cast<size_t>(y) * width + rect.x, rect.width, 0u);
    }
}

bool GifFramePlanner::differs(uint32_t now, uint32_t shown) const
{
    if (now == shown)
        return false;
    // Transparency never counts as near a colour.
    if (!m_tolerance || !(now >> 24) || !(shown >> 24))
        return true;
    for (int shift = 0; shift < 24; shift += 8) {
        int difference = int((now >> shift) & 0xff) - int((shown >> shift) & 0xff);
        if (difference > m_tolerance || difference < -m_tolerance)
            return true;
    }
    return false;
}

base::Error gifPixelsNotFilling()
{
    return base::makeError(base::ErrorCode::InvalidArgument, "GIF frame pixels do not fill their rectangle");
}

} // namespace gfx

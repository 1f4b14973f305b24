#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/Tally.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/render/KeptPicture.h"

namespace gfx {
class BitmapContext;
}

namespace ui {

// A sliding layer's subtree (one whose only animations move it, such as a screen pushed in or a panel rising),
// in device pixels, drawn where it is opaque all over: each frame copies this picture to where the layer is
// now, at whole device pixels, instead of painting the subtree again. Kept while the layer's tree, its bounds
// and its scale and turn on the device stay the same; let go when the layer stops sliding. A change within a few
// of its layers (a cell's animated picture turning) repaints only the rows of the picture those layers touch.
class SlideCache final : public KeptPicture {
public:
    SlideCache() = default;
    SlideCache(const SlideCache&) = delete;
    SlideCache& operator=(const SlideCache&) = delete;

    struct Key {
        std::uint64_t treeVersion { 0 };
        // The device transform without its translation, and the layer's bounds as drawn.
        double a { 1 }, b { 0 }, c { 0 }, d { 1 };
        gfx::Rect bounds;
        // The picture's pixels relative to where the layer's origin lands.
        gfx::IntRect relativeRect;

        bool operator==(const Key&) const = default;
    };

    // Each layer of the subtree as the picture shows it: its tree version, the pixels it can touch (relative to
    // where the sliding layer's origin lands) and its sublayers as drawn.
    struct Part {
        std::weak_ptr<const void> layer;
        std::uint64_t treeVersion { 0 };
        gfx::IntRect pixels;
        std::vector<const void*> sublayers;
    };

    // What the picture held was drawn for; none when no picture is held.
    const std::optional<Key>& key() const { return m_key; }
    bool holds(const Key& key) const { return m_key == key; }
    // Whether the picture held shows `key` but for changes within the subtree: it may be mended in the rows they
    // touch.
    bool mayMend(const Key&) const;
    // Draws the picture anew with `paint`; false when no bitmap can be had.
    bool redraw(const gfx::IntRect& pixels, const gfx::AffineTransform& deviceFromUser, render::PaintFunction paint);
    // Copies rows [top, bottom) of the picture from `rows`, whose first row is the picture's row `from`.
    void mendRows(gfx::BitmapContext& rows, int from, int top, int bottom);

    // Starts recording the layers the picture drawn for `key` shows.
    void startRecording(const Key&);
    void record(const void* layer, Part&&);
    // A stroke in the subtree reaches this far past its path, in device pixels.
    void noteStroke(double reach) { m_widestStroke = std::max(m_widestStroke, reach); }
    // Pixels of a layer drawn otherwise when rows drawn cut it (a mask, a shadow blurred from what is drawn).
    void noteUncut(gfx::IntRect pixels) { m_uncut.push_back(pixels); }
    // The layer as the picture shows it; null when it was not recorded, or another was made where a gone one was.
    const Part* recorded(const void* layer) const;
    // How far the widest stroke in the subtree reaches past its path, in device pixels.
    double widestStroke() const { return m_widestStroke; }
    // Layers drawn otherwise when rows drawn cut them: rows are painted again only whole across each of them, or
    // away from it.
    const std::vector<gfx::IntRect>& uncut() const { return m_uncut; }

    void release() override;

    // Pictures made by every cache and those mended in the rows that changed, for tests and benchmarks that watch
    // them.
    static inline base::Tally drawCount;
    static inline base::Tally mendCount;
    // Device pixels kept pictures were drawn over, for tests that watch them.
    static inline base::Tally drawnPixels;

private:
    std::optional<Key> m_key;
    std::unordered_map<const void*, Part> m_parts;
    double m_widestStroke { 0 };
    std::vector<gfx::IntRect> m_uncut;
};

} // namespace ui

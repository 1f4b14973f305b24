#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <cairo.h>

#include "platform/base/Tally.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/render/KeptPicture.h"

namespace ui {

// A fading layer's subtree as drawn at full opacity, in device pixels: while the layer's opacity animates,
// each frame composites this picture with one alpha instead of painting the subtree again. Sublayers that
// animate or are drawn anew meanwhile (a spinner, a live preview) are left out, and the subtree is drawn afresh where
// they can draw. Kept while the layer's tree, the animating sublayers, where the picture lands and what the clip lets
// through stay the same; let go when the fade ends or the layer stops drawing.
class FadeCache final : public KeptPicture {
public:
    struct Key {
        // The layer's tree version, less its movers' versions.
        std::uint64_t treeVersion { 0 };
        gfx::AffineTransform deviceFromUser;
        gfx::AffineTransform userToBase;
        gfx::IntRect deviceRect;
        // The animating or changing sublayers left out of the picture.
        std::vector<const void*> movers;

        bool operator==(const Key&) const = default;
    };

    // What the picture held was drawn for; none when no picture is held.
    const std::optional<Key>& key() const { return m_key; }
    bool holds(const Key& key) const { return m_key == key; }

    // Notes the sublayer's tree version in window frame `frame`; whether it changed twice within the last few
    // frames (drawn anew frame after frame, as a live preview is): a one-off change is drawn into the picture again
    // instead.
    bool changing(const void* sublayer, std::uint64_t treeVersion, std::uint64_t frame);
    // Forgets the sublayers that left, once more are noted than the layer has (`isSublayer` tells those it has).
    template<typename IsSublayer> void forgetLeftSublayers(std::size_t sublayers, IsSublayer&& isSublayer)
    {
        if (m_sublayerVersions.size() > 2 * sublayers + 8)
            std::erase_if(m_sublayerVersions, [&](const auto& entry) { return !isSublayer(entry.first); });
    }

    // Draws the picture `key` describes with `paint`. With `inBands` (a window frame's fade over a kept picture
    // below, a cover over the whole window mostly one colour), a new picture is drawn a band of rows at a time:
    // rows all of one colour are never written, and a blend reads only its flat spans there. False when no picture
    // can be had.
    bool redraw(const Key&, render::PaintFunction paint, bool inBands);
    // The picture's pixels seen as having no alpha, when it is opaque all over: they composite faster so. Null
    // otherwise.
    cairo_surface_t* opaquePixels() const { return m_opaquePixels.get(); }
    // Writes the rows a picture drawn in bands left unwritten: anything but a fade's blend reads every row.
    void writeUnwrittenRows();

    void release() override;

    // Pictures made by every cache, and frames that blended one over the kept picture below it in one pass, for
    // tests and benchmarks.
    static inline base::Tally drawCount;
    static inline base::Tally blendCount;

private:
    std::optional<Key> m_key;
    // Each sublayer's tree version as last seen, and the last two frames it changed in (0: none).
    struct Versions {
        std::uint64_t version { 0 };
        std::uint64_t changed { 0 };
        std::uint64_t changedBefore { 0 };
    };
    std::unordered_map<const void*, Versions> m_sublayerVersions;
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    std::unique_ptr<cairo_surface_t, SurfaceRelease> m_opaquePixels;
    // Rows of the picture that came out all one colour and were left unwritten (their memory never touched): the
    // picture's flat spans give them, so a fade blending it reads nothing there.
    struct Unwritten {
        std::vector<bool> rows;
        std::uint32_t colour { 0 };
    };
    std::optional<Unwritten> m_unwritten;

    bool drawInBands(const gfx::IntRect& pixels, const gfx::AffineTransform& deviceFromUser, render::PaintFunction,
        Unwritten&, bool& opaque);
    void writeRows(const Unwritten&);
};

} // namespace ui

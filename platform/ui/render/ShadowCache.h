#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/Tally.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/render/CasterOutline.h"
#include "platform/ui/render/RenderTarget.h"

namespace gfx {
class GraphicsContext;
class Image;
}

namespace ui {

// A shadow-casting layer's picture as last drawn, in device pixels: its subtree composited without the
// shadow, and the blurred alpha the shadow is cast from. Both are kept while nothing in the subtree, the
// blur radius and how the layer lands on the device change except a move by whole pixels, so a static or
// scrolling screen blurs each shadow once, and a change of the shadow's colour, opacity or offset only
// composites again. A change below the layer draws the picture again but keeps the blur while the picture's
// alpha stays the same (a photo moved inside a clipping view).
class ShadowCache {
public:
    struct Key {
        std::uint64_t treeVersion { 0 };
        // The linear part of the map to device pixels, and where within a pixel the picture starts.
        double a { 0 }, b { 0 }, c { 0 }, d { 0 };
        double fractionX { 0 }, fractionY { 0 };
        double radius { 0 };
        // The animations in the subtree, each with whether it runs, when none changes what it draws.
        std::vector<const void*> animations;

        bool operator==(const Key&) const = default;
        // The same placement and radius, whatever changed below the layer.
        bool samePlacement(const Key& other) const
        {
            Key mine = *this;
            mine.treeVersion = other.treeVersion;
            mine.animations = other.animations;
            return mine == other;
        }
    };

    // A new blur: `shadowAlpha` is `casterAlpha` blurred on a grid of `maskSize` cells over `maskRect`; `picture`
    // (null when the layer is drawn straight into the frame) and the blur were drawn `exact`ly, with no resampled
    // copies; `moment` when something below the layer animated, so the picture shows one moment only.
    ShadowCache(const Key&, Ref<gfx::Image> picture, gfx::IntRect deviceRect, std::vector<std::uint8_t> shadowAlpha,
        gfx::IntSize maskSize, gfx::Rect maskRect, std::vector<std::uint8_t> casterAlpha, bool moment, bool exact);
    ShadowCache(const ShadowCache&) = delete;
    ShadowCache& operator=(const ShadowCache&) = delete;
    // The outline the blur was cast from, with what it was drawn from (none when that is not known: drawn while
    // something below animated, or from the caster's picture).
    void setOutline(std::optional<CasterOutline> outline) { m_outline = std::move(outline); }
    // What the outline was drawn from when known, to find what changed since; taken apart by CasterOutline.
    std::optional<CasterOutline>& outline() { return m_outline; }
    // The caster's alpha the blur was cast from, on its grid.
    const std::vector<std::uint8_t>& casterAlpha() const { return m_casterAlpha; }
    gfx::IntSize maskSize() const { return m_maskSize; }

    // Takes the shadow in colour and its stretched pieces from the cache this one replaces when the blur is the
    // same (a panel sliding in by whole pixels).
    void takeColouredShadowOf(ShadowCache& replaced);

    // The layer's picture, null when it is drawn straight into the frame.
    const Ref<gfx::Image>& picture() const { return m_picture; }
    // Whether every pixel of the picture is opaque: drawn plainly, it is then copied rather than blended. Found once
    // for each picture.
    bool pictureOpaque();
    // Where the picture goes, in device pixels.
    gfx::IntRect deviceRect() const { return m_deviceRect; }
    // Where the blurred alpha goes, not yet offset, in device pixels.
    gfx::Rect maskRect() const { return m_maskRect; }

    // Whether the blur was made on the grid a drawing at `key` takes (`maskSize` cells, a picture of
    // `pictureSize`), whatever changed below the layer.
    bool blurFits(const Key&, gfx::IntSize maskSize, gfx::IntSize pictureSize) const;
    // Whether the blur, and the picture when one is held, are those of the drawing at `key` (`pictureSize`); for a
    // picture made once, drawn exactly, and a blur kept through changes where the layer is opaque serves as that of
    // the key.
    bool holdsDrawingOf(const Key&, gfx::IntSize pictureSize, bool madeOnce) const;
    // Whether the blur was cast from `casterAlpha`, on the grid a drawing at `key` takes.
    bool castFrom(const Key&, gfx::IntSize maskSize, const std::vector<std::uint8_t>& casterAlpha) const;

    // The layer moved by whole pixels: the same pictures, somewhere else.
    void moveTo(gfx::IntRect deviceRect, gfx::Rect maskRect);
    // What changed below lies where the layer is opaque: the blur stands for `key`, and the layer is drawn straight
    // into the frame; `ofKey` when nothing below animated, so the blur is that of the drawing the key says.
    void keepBlurDrawingStraight(const Key&, gfx::IntRect deviceRect, gfx::Rect maskRect, bool ofKey);
    // The picture drawn again for the blur made from the same drawing a frame ago.
    void keepPicture(Ref<gfx::Image>, gfx::IntRect deviceRect, gfx::Rect maskRect, bool exact);
    // Something below changed but not the outline: the blur stands, with a new picture (null: drawn straight).
    void keepBlur(const Key&, Ref<gfx::Image>, gfx::IntRect deviceRect, gfx::Rect maskRect, bool moment, bool exact);

    // The shadow as it is drawn: the blurred alpha in `color` (opacity included), made again only when the colour
    // changes. Null when no bitmap can be had.
    Ref<gfx::Image> colouredShadow(const gfx::Color&);
    // Draws the shadow picture stretched over `rect` in a frame from its kept pieces, when a copy of it whole would
    // take too much memory: the pixels drawImageResampledOnce gives, copied. False when it does not (not a frame, not
    // pixel for pixel on the device, drawn here the first time, or pieces would take too much themselves): drawn
    // otherwise. Pieces within `hidden` are not drawn.
    bool drawStretched(
        gfx::GraphicsContext&, const Ref<gfx::Image>& shadow, gfx::Rect rect, gfx::IntRect hidden, RenderTarget);

    // Blurs made by every cache, and stretched shadows drawn in pieces, for tests and benchmarks that check a blur or
    // pieces were kept.
    static inline base::Tally blurCount;
    static inline base::Tally stretchCount;
    // Casters' pictures drawn as copies, being opaque.
    static inline base::Tally copiedPictures;

    // The shadow picture stretched over its place in frames, where a copy of it whole would take too much memory:
    // whole device pixels from the first one it reaches, in pieces. Away from the caster's corners every column
    // (row) of a stretch along an edge is the same, so a tile of a few is kept and repeated across; the corners are
    // kept whole.
    struct StretchedPiece {
        gfx::IntRect pixels;
        // The piece's pixels, or a tile of its first ones repeated across it.
        Ref<gfx::Image> picture;
    };

private:
    Key m_key;
    Ref<gfx::Image> m_picture;
    // Whether m_picture is opaque all over, once found.
    std::optional<bool> m_pictureOpaque;
    gfx::IntRect m_deviceRect;
    // The picture's alpha blurred by the radius, on a rectangle grown by the blur's reach (maskRect, not yet
    // offset, in device pixels); wide blurs are kept on a coarser grid of `maskSize` and stretched over maskRect
    // when drawn.
    std::vector<std::uint8_t> m_shadowAlpha;
    gfx::IntSize m_maskSize;
    gfx::Rect m_maskRect;
    // The picture's alpha before the blur, row after row: the blur is kept while a new picture matches it.
    std::vector<std::uint8_t> m_casterAlpha;
    // What m_casterAlpha was drawn from, when known.
    std::optional<CasterOutline> m_outline;
    Ref<gfx::Image> m_shadowPicture;
    gfx::Color m_shadowPictureColor;
    // Drawn while something below the layer animated: the picture shows one moment and is not drawn again.
    bool m_moment { false };
    // Though no picture is kept (the layer was drawn straight into a frame while what changed below it lay where
    // it is opaque), the blur is of what the layer draws as the key says.
    bool m_blurOfKey { false };
    // The picture and the blur were drawn with no resampled copies (kept for frames): pictures made once, which
    // must not depend on what was drawn before, take only such.
    bool m_exact { false };
    // Made the second time the picture is drawn at one place within a pixel, and kept while it is.
    struct Stretched {
        Ref<gfx::Image> shadow;
        gfx::Rect device;
        std::vector<StretchedPiece> pieces;
        // Pieces were made, or found to take too much memory, for this picture and place.
        bool tried { false };
    };
    std::optional<Stretched> m_stretched;
};

} // namespace ui

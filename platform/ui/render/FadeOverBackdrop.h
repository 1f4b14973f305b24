#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/Ref.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/RenderNode.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {
class GraphicsContext;
class Image;
}

namespace ui {

class Layer;

// What a window frame's fade and the kept picture of what lies below it share while one render draws: the picture
// held back for the fade to blend over in one pass, where the last frame blended the same two pictures, and where
// this frame's blend went. Backdrops hand the picture over, fades take it, every other drawing first draws it as it
// was; the frame's painter says where the last blend lies and reads where this one went.
class FadeOverBackdrop {
public:
    // A window frame's kept picture of what lies below a fading sublayer, not drawn yet.
    struct Pending {
        gfx::GraphicsContext* context { nullptr };
        Ref<gfx::Image> picture;
        // Device pixels the picture fills, all opaque.
        gfx::IntRect pixels;
        // The sublayer that may take it.
        const RenderNode* next { nullptr };
    };
    // Where a fade with nothing moving in it blended its two pictures: in pixels of the target (a frame's own
    // target when drawn straight into), all that the clip let through of them.
    struct Blended {
        cairo_surface_t* target { nullptr };
        gfx::IntRect pixels;
        // The fading picture's alpha as the blend took it, 0-255.
        unsigned coverage { 0 };
    };
    // A window frame drawn over the last frame's blend of a fade's two pictures (known by address) into this
    // target, at the same place, not cleared in `pixels`: the fade's blend writes the stretches both pictures share
    // a colour in there only where the colour is missing. Where the target holds that blend as the last frame ended
    // (`asBlended()`) and nothing of this frame may have reached it before the blend (only the layers on the way
    // down to `fading` were drawn, none of them drawing anything itself), the stretches are not even read.
    struct Steady {
        cairo_surface_t* target { nullptr };
        const gfx::Image* front { nullptr };
        const gfx::Image* back { nullptr };
        gfx::IntRect pixels;
        const Layer* fading { nullptr };
        // The coverage the last frame blended at, when the target holds that blend: stretches whose two colours
        // blend alike at this frame's are left too.
        int coverage { fadeBlend::kUnknownCoverage };
        bool asBlended() const { return coverage != fadeBlend::kUnknownCoverage; }
    };

    // The backdrop's side.
    // Holds the picture back for the sublayer it names.
    void hold(Pending pending) { m_pending = std::move(pending); }
    bool holds() const { return m_pending.has_value(); }
    // Draws the held picture, if any, as the backdrop would have.
    void drawHeld() { draw(m_pending); }
    // Hands the held picture to the fading layer it was held for; none for any other.
    std::optional<Pending> takeFor(const RenderNode&);
    // A picture taken and not blended is drawn as it was, and let go.
    static void draw(std::optional<Pending>&);
    // A kept picture of what lies below drawn where it was drawn for, device pixel for device pixel.
    static void drawKept(gfx::GraphicsContext&, const gfx::Image&, const gfx::IntRect& pixels, bool opaque);

    // Notes that the layer is about to be drawn: anything but the layers on the way down to the steady fade may
    // reach the frame before its blend, and draws the held picture first unless it is the one it waits for.
    void willPaint(const RenderNode&);
    // Notes that what is drawn now may reach the frame before a steady fade's blend.
    void touch()
    {
        if (m_steady)
            m_touched = true;
    }
    // Whether the layer is the steady fade's fading layer.
    bool isSteadyFade(const Layer& layer) const { return m_steady && m_steady->fading == &layer; }

    // The fade's side: blends the opaque fading picture (filling `picturePixels`) at `alpha` over the taken backdrop
    // where both lie within `drawn` and the clip, one pass over those pixels, the backdrop alone where `moving` is,
    // and the backdrop as it is everywhere else; returns the device pixels the picture needs drawing no more
    // (empty: nothing drawn, the backdrop still to draw).
    gfx::IntRect blend(Pending& below, gfx::GraphicsContext&, const Layer& fading, const gfx::Image& picture,
        const gfx::IntRect& picturePixels, const gfx::IntRect& drawn, const gfx::IntRect& moving, double alpha);

    // What this renderer's paintings did so far: fades blended over the picture below in one pass, and pictures of
    // fades and of what lies below them drawn. The frame painter tells from them what one painting did; other
    // renders (thumbnails, exports) have counts of their own.
    struct Counts {
        std::uint64_t blends { 0 };
        std::uint64_t pictures { 0 };
    };
    const Counts& counts() const { return m_counts; }
    void countBlend();
    void countPicture() { ++m_counts.pictures; }

    // The frame painter's side.
    void startSteady(const Steady& steady)
    {
        m_steady = steady;
        m_touched = false;
    }
    void endSteady() { m_steady.reset(); }
    const std::optional<Blended>& blended() const { return m_blended; }
    void forgetBlended() { m_blended.reset(); }

private:
    // Whether the layer is the steady fade's fading layer or one above it.
    bool onTheWayToFade(const Layer&) const;
    // Within `steady` (pixels of the target), the target mostly holds a blend of the same two pictures: stretches
    // where both are one colour are taken as `steadySame` says, and as fadeBlend::blendRow takes a kept blend's
    // coverage, `steadyCoverage`.
    static gfx::IntRect blendPixels(Pending&, gfx::GraphicsContext&, const gfx::Image& picture,
        const gfx::IntRect& picturePixels, const gfx::IntRect& drawn, const gfx::IntRect& moving, double alpha,
        const gfx::IntRect& steady, fadeBlend::SameColour steadySame, int steadyCoverage, Blended& blended);

    std::optional<Pending> m_pending;
    std::optional<Steady> m_steady;
    bool m_touched { false };
    std::optional<Blended> m_blended;
    Counts m_counts;
};

} // namespace ui

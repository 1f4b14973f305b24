#pragma once

#include <cstddef>
#include <cstdint>

#include <cairo.h>

#include "platform/base/Tally.h"

namespace gfx {

// Pixel memory of offscreen bitmaps (drawing targets, transparency layers, kept pictures) that went away, kept
// for the next bitmap of about the same byte size: a frame that draws into offscreen bitmaps again reuses resident
// memory instead of faulting in fresh pages. Memory goes back to the pool when the last holder of the surface
// (a context, an image) lets it go; the pool keeps a bounded amount and lets it all go on clear(). Any thread.
class BitmapPool {
public:
    // A new image surface, all clear (zero), its memory taken from the pool when some fits; a surface in an
    // error state when none can be had, as cairo_image_surface_create gives.
    static cairo_surface_t* createSurface(cairo_format_t, int width, int height);
    // Lets go of every kept buffer (memory is short).
    static void clear();
    // Counts a frame: memory no bitmap took again for more than `frames` frames goes back to the system, and
    // memory mapped on its own (window-sized and bigger) as soon as a frame passes without taking it.
    static void releaseIdle(std::uint64_t frames);
    // Bytes kept for reuse now.
    static std::size_t keptBytes();

    // While one lives, the bitmaps its thread makes give their memory back to the system when they go, not to
    // the pool: pictures made once (an export's, a saved project's) would only sit idle in it, each as big as
    // the canvas or the window. Nests.
    class MadeOnce {
    public:
        MadeOnce();
        ~MadeOnce();
        MadeOnce(const MadeOnce&) = delete;
        MadeOnce& operator=(const MadeOnce&) = delete;
    };

    // Surfaces made from kept memory, and from fresh memory, for tests and benchmarks that watch them.
    static inline base::Tally reuseCount;
    static inline base::Tally freshCount;
};

} // namespace gfx

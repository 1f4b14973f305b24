#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/Tally.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// Blurred alpha pictures that shadows are cast from, kept by what they were made from: the caster's alpha cut
// to where it is not clear, and the blur's sigma. The same outline blurred again (the next frame of a still
// control, a knob moved by whole pixels, a second sticker of the same picture) is found instead of blurred;
// any change of size, shape, edge or radius is another picture. Colour, opacity and offset are applied when
// the picture is drawn, so they never need a new blur. The least recently used pictures go past a memory
// budget. Any thread.
class ShadowBlurCache {
public:
    struct Blurred {
        // A8 coverage, shared with the cache; never drawn into.
        std::shared_ptr<cairo_surface_t> surface;
        // Where its top left lies in the pixels it was made from (negative: the blur spreads past them).
        int x { 0 };
        int y { 0 };
    };

    static ShadowBlurCache& shared();

    // `alpha` (width x height, rows `stride` bytes apart) blurred by a Gaussian of `sigma` pixels; values
    // outside count as clear. None when the alpha is all clear.
    std::optional<Blurred> blur(const std::uint8_t* alpha, int width, int height, int stride, double sigma);
    // Lets every kept picture go (memory is short).
    void clear();

    // Blurs made (pictures not found) by the cache, for tests and benchmarks that watch them.
    static inline base::Tally blurCount;

private:
    struct Entry {
        int width { 0 };
        int height { 0 };
        double sigma { 0 };
        std::vector<std::uint8_t> caster;
        std::shared_ptr<cairo_surface_t> surface;
    };
    std::mutex m_mutex;
    // Most recently used first.
    std::list<Entry> m_entries;
    std::size_t m_bytes { 0 };
};

} // namespace gfx

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <cairo.h>

#include "platform/ui/render/RenderSwitch.h"

namespace ui::fadeBlend {

// Where the rows of an opaque picture are one colour for a stretch: a fade blending that picture reads the
// colour once there instead of every pixel, and fills where both pictures are flat. Found in whole blocks of
// kBlock pixels from the row's start (stretches shorter than kMinPixels left out), then reaching on over the
// pixels of their colour on either side.
class FlatSpans {
public:
    static constexpr int kBlock = 8;
    static constexpr int kMinPixels = 32;

    struct Span {
        // Pixels [from, to) of the row, all `colour` (a pixel as stored).
        int from { 0 };
        int to { 0 };
        std::uint32_t colour { 0 };

        bool operator==(const Span&) const = default;
    };

    // The spans of a picture of 32-bit pixels; rows marked in `oneColour` (when it has a mark for every row) are
    // known to be all `colour` and are not read.
    static FlatSpans find(const std::uint8_t* data, std::size_t stride, int width, int height,
        const std::vector<bool>& oneColour = {}, std::uint32_t colour = 0);

    std::span<const Span> row(int y) const;
    bool empty() const { return m_spans.empty(); }
    // Whether every pixel read (and the colour of the rows not read) has full alpha.
    bool opaque() const { return m_opaque; }

private:
    std::vector<Span> m_spans;
    // Where each row's spans begin in m_spans, and one past the last row's end.
    std::vector<std::uint32_t> m_rowStarts;
    bool m_opaque { true };
};

// The spans of an opaque ARGB32 image surface, found on first use and kept with the surface until
// forgetFlatSpans: whoever draws into the surface again must call that first.
const FlatSpans& flatSpansOf(cairo_surface_t*);
void forgetFlatSpans(cairo_surface_t*);
// Whether an ARGB32 image surface has full alpha all over (false for other surfaces or no pixels). The pass that
// finds it finds the flat spans too, kept as flatSpansOf's when it has.
bool opaqueKeepingFlatSpans(cairo_surface_t*);
// Keeps spans found otherwise (some rows known without reading them) as the surface's; false when there is no
// memory for them.
bool keepFlatSpans(cairo_surface_t*, FlatSpans);

// One row of an opaque picture at alpha `coverage` (0-255) over an opaque one, as cairo composites it: each byte
// of either side scaled and rounded, then added. Into pixels [from, to) of an output row, `out` at pixel `from`;
// each picture's row is given with the output pixel its first pixel lands on, and its flat spans (which change
// nothing in the result).
struct PictureRow {
    const std::uint8_t* pixels { nullptr };
    int origin { 0 };
    std::span<const FlatSpans::Span> flat;
};
// Where both pictures' flat spans have the same colour, every coverage gives that colour: an output that holds an
// earlier blend of the same two rows mostly has it there already, and is written only where it does not (Left);
// one known to hold it there is neither read nor written (Kept).
enum class SameColour {
    Written,
    Left,
    Kept,
};
// With Kept, `keptCoverage` (when not kUnknownCoverage) is the coverage of the blend the output holds in every
// pixel: where each picture is one colour and the two blend alike at both coverages, the output is neither read nor
// written, and at that same coverage nothing is.
constexpr int kUnknownCoverage = -1;
void blendRow(std::uint8_t* out, int from, int to, const PictureRow& front, const PictureRow& back, unsigned coverage,
    SameColour = SameColour::Written, int keptCoverage = kUnknownCoverage);

// Whether the `count` 32-bit pixels at `pixels` are all `colour` (a pixel as stored).
bool allPixelsAre(const std::uint8_t* pixels, int count, std::uint32_t colour);

// AVX2 is used where the processor has it; while the registration lives, the narrower loops every processor has
// are (for tests of those).
[[nodiscard]] render::RenderSwitch::Registration narrowVectorsOnly();

} // namespace ui::fadeBlend

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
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
    // Told apart from every other picture's spans found in the process (0 for spans not found): what was worked
    // out from these holds while the serial does.
    std::uint64_t serial() const { return m_serial; }

private:
    std::uint64_t m_serial { 0 };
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

// How two pictures placed in an output blend along its rows, worked out once from their flat spans for every frame
// of a fade: the stretches where both are one colour (alike or not), where one of them is, and where neither is.
// Each frame then walks only the stretches (those that change, over an output known to hold an earlier blend), and
// works out each colour the stretches share once.
class BlendPlan {
public:
    enum class Kind : std::uint8_t {
        // Both one colour, the same one, which blends to itself.
        Same,
        // Both one colour, two colours: one colour at each coverage.
        Fill,
        // The front one colour over the back's pixels.
        FrontFlat,
        // The front's pixels over the back's one colour.
        BackFlat,
        Blend,
    };
    struct Run {
        // Output pixels [from, to).
        int from { 0 };
        int to { 0 };
        Kind kind { Kind::Blend };
        // Same: the colour. Fill, FrontFlat, BackFlat: which of the plan's colours (what each frame works out
        // from them, in Frame::colours).
        std::uint32_t colour { 0 };

        bool operator==(const Run&) const = default;
    };
    // A picture's flat spans, its size and the output pixel its first pixel lands on.
    struct Placed {
        const FlatSpans* spans { nullptr };
        int x { 0 };
        int y { 0 };
        int width { 0 };
        int height { 0 };
    };

    static BlendPlan make(const Placed& front, const Placed& back);
    // The plan of output pixels [from, to) of one row, output row 0, both pictures' rows reaching over all of it.
    static BlendPlan ofRow(int from, int to, const PictureRow& front, const PictureRow& back);

    // Output row y's stretches, left to right, over the pixels both pictures reach; none where they do not.
    std::span<const Run> row(int y) const;
    // The same less the stretches of one colour alike in both.
    std::span<const Run> changing(int y) const;

    // What one frame blends at: coverage `coverage` (0-255), over an output holding the blend at `keptCoverage`
    // where it is kept (or kUnknownCoverage).
    struct Frame {
        unsigned coverage { 0 };
        int kept { kUnknownCoverage };
        // For each of the plan's colours: a Fill's blended colour, a FrontFlat's or BackFlat's one colour scaled.
        std::vector<std::uint32_t> colours;
        // For each Fill: whether its colour at `kept` is the same.
        std::vector<std::uint8_t> unchanged;
    };
    Frame frameAt(unsigned coverage, int keptCoverage = kUnknownCoverage) const;

private:
    void addRow(int from, int to, std::span<const FlatSpans::Span> frontFlat, int frontOrigin,
        std::span<const FlatSpans::Span> backFlat, int backOrigin);
    std::uint32_t colourOf(Kind, std::uint32_t front, std::uint32_t back);

    int m_top { 0 };
    std::vector<Run> m_runs;
    // Where each row's runs begin in m_runs, and one past the last row's end; the same for m_changing.
    std::vector<std::uint32_t> m_rowStarts;
    std::vector<Run> m_changing;
    std::vector<std::uint32_t> m_changingStarts;
    // The colours the runs share: the kind and the two pictures' colours (0 for one not flat).
    struct Colour {
        Kind kind;
        std::uint32_t front;
        std::uint32_t back;
    };
    std::vector<Colour> m_colours;
    std::unordered_map<std::uint64_t, std::uint32_t> m_colourIndex;
};

// As blendRow, along a plan's stretches of output row `y` over [from, to) (within what the plan covers), at `frame`
// (made by the same plan); each picture's row given by its pixels and the output pixel its first pixel lands on. With
// SameColour::Kept, the frame's kept coverage is the one the output holds.
void blendPlannedRow(std::uint8_t* out, int from, int to, const BlendPlan&, int y, const BlendPlan::Frame&,
    const std::uint8_t* frontPixels, int frontOrigin, const std::uint8_t* backPixels, int backOrigin,
    SameColour = SameColour::Written);

// The plan of blending `front` over `back` (opaque ARGB32 image surfaces, their flat spans as flatSpansOf gives
// them), their first pixels at output pixels (frontX, frontY) and (backX, backY): made on first use and kept with
// the front surface while both keep their flat spans and places.
const BlendPlan& blendPlanOf(
    cairo_surface_t* front, int frontX, int frontY, cairo_surface_t* back, int backX, int backY);

// Whether the `count` 32-bit pixels at `pixels` are all `colour` (a pixel as stored).
bool allPixelsAre(const std::uint8_t* pixels, int count, std::uint32_t colour);

// AVX2 is used where the processor has it; while the registration lives, the narrower loops every processor has
// are (for tests of those).
[[nodiscard]] render::RenderSwitch::Registration narrowVectorsOnlyForTesting();

} // namespace ui::fadeBlend

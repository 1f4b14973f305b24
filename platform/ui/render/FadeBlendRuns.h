// The loop over a row's runs of a fade's blend, written once over `Vector` (a set of loops of one instruction set).
// No #pragma once: FadeBlend.cpp includes this once for the loops every processor has and once, in a namespace of its
// own and under AVX2's target options, for AVX2's, so that their loops inline into it.

#include <cstddef>
#include <cstdint>

#include "platform/ui/render/FadeBlend.h"

// The runs from `run` on that reach into [from, to), each blended as its kind says; those of one colour alike in
// both are written only where missing (Left) or, with Written, always. Each picture's row is a `Row` (its pixel at
// output pixel x at `at(x)`); `frame` holds the coverage, each of the plan's colours as the frame blends it, and for
// each Fill whether the output has it already (null: not known).
template<typename Vector, typename Row, typename Frame>
[[gnu::always_inline]] inline void blendRuns(std::uint8_t* out, int from, int to,
    const ::ui::fadeBlend::BlendPlan::Run* run, const ::ui::fadeBlend::BlendPlan::Run* end, Row front, Row back,
    Frame frame, ::ui::fadeBlend::SameColour same)
{
    using Kind = ::ui::fadeBlend::BlendPlan::Kind;
    using SameColour = ::ui::fadeBlend::SameColour;
    for (; run != end && run->from < to; ++run) {
        int x = run->from > from ? run->from : from;
        int stop = run->to < to ? run->to : to;
        std::uint8_t* target = out + std::size_t(x - from) * 4;
        std::size_t count = std::size_t(stop - x);
        switch (run->kind) {
        case Kind::Same:
            // Each byte scaled by the coverage and by its complement adds up to itself again (the rounding
            // never takes both halves up, as 255 is odd): the colour itself.
            if (same == SameColour::Left)
                Vector::refill(target, run->colour, count);
            else if (same == SameColour::Written)
                Vector::fill(target, run->colour, count);
            break;
        case Kind::Fill:
            // Two colours close together blend alike over many coverages (a pale panel under a white cover):
            // the output holding their earlier blend has this one already.
            if (!frame.unchanged || !frame.unchanged[run->colour])
                Vector::fill(target, frame.colours[run->colour], count);
            break;
        case Kind::FrontFlat:
            Vector::blendFlat(target, back.at(x), count * 4, 255 - frame.coverage, frame.colours[run->colour]);
            break;
        case Kind::BackFlat:
            Vector::blendFlat(target, front.at(x), count * 4, frame.coverage, frame.colours[run->colour]);
            break;
        case Kind::Blend:
            Vector::blend(target, front.at(x), back.at(x), count * 4, frame.coverage);
            break;
        }
    }
}

// Row filters for the PNG encoder. Each filter predicts a byte from its left, upper and upper-left
// neighbours only (never from filtered output), so sixteen bytes are filtered at once; choosing a row's
// filter this way cost an eighth of the byte-at-a-time loop.

#include "platform/gfx/detail/PngRowFilter.h"

#include <cstdlib>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace gfx::detail {

namespace {

    // Matches the PngFilter values 0 to 4, so a loop index below it is both a filter and a slot in
    // the sums.
    constexpr int kFilterCount = 5;

    // Returns the neighbour nearest to the estimate left + above - upperLeft.
    uint8_t paethPrediction(int left, int above, int upperLeft)
    {
        // The estimate cancels out of each distance: estimate - left is above - upperLeft, and so
        // on. With left 10, above 20 and upperLeft 12 the estimate is 18, the distances are 8, 2
        // and 6, and above wins.
        int toLeft = std::abs(above - upperLeft), toAbove = std::abs(left - upperLeft),
            toUpperLeft = std::abs(left + above - 2 * upperLeft);
        // Ties go to left, then above, then upperLeft. A PNG decoder repeats this order, so
        // changing a comparison here would corrupt the decoded pixels.
        if (toLeft <= toAbove && toLeft <= toUpperLeft)
            return uint8_t(left);
        return uint8_t(toAbove <= toUpperLeft ? above : upperLeft);
    }

    // The byte-at-a-time form of every filter. It finishes the bytes left over by the sixteen-wide
    // loops and does the whole row on other processors, so both forms must agree on every input.
    uint8_t filtered(PngFilter filter, const uint8_t* row, const uint8_t* above, size_t i, int bytesPerPixel)
    {
        // The cast to ptrdiff_t lets the index go negative for the first pixel, which then reads
        // the zero bytes before the row instead of wrapping to a huge offset.
        int x = row[i], left = row[ptrdiff_t(i) - bytesPerPixel], up = above[i],
            upperLeft = above[ptrdiff_t(i) - bytesPerPixel];
        switch (filter) {
        case PngFilter::None:
            return uint8_t(x);
        case PngFilter::Sub:
            return uint8_t(x - left);
        case PngFilter::Up:
            return uint8_t(x - up);
        case PngFilter::Average:
            // The sum is taken in int, so it cannot lose its ninth bit; the difference then wraps
            // modulo 256, which a decoder undoes by adding.
            return uint8_t(x - (left + up) / 2);
        case PngFilter::Paeth:
            break;
        }
        return uint8_t(x - paethPrediction(left, up, upperLeft));
    }

    // Distance from zero of the byte read as signed: 255 counts as 1, and 128 as 128.
    unsigned magnitude(uint8_t value)
    {
        return value < 128 ? value : 256u - value;
    }

#if defined(__x86_64__)
    __m128i load(const uint8_t* bytes)
    {
        // The unaligned load is needed because callers pass addresses such as row + i -
        // bytesPerPixel.
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    }

    // Rounded-up average less the bit that rounding added: PNG's average rounds down.
    __m128i averagePrediction(__m128i left, __m128i up)
    {
        // The lowest bit of the exclusive or is set just when the sum is odd. For 3 and 6 the
        // rounded average is 5, the bit is 1, and the result is 4.
        return _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), _mm_set1_epi8(1)));
    }

    __m128i absolute16(__m128i value)
    {
        return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
    }

    // Eight predictions from 16-bit lanes.
    __m128i paethPrediction16(__m128i left, __m128i up, __m128i upperLeft)
    {
        // Differences reach -255 to 255 and their sum -510 to 510, which is why bytes are widened
        // to 16 bits first.
        __m128i fromUp = _mm_sub_epi16(up, upperLeft), fromLeft = _mm_sub_epi16(left, upperLeft);
        __m128i toLeft = absolute16(fromUp), toAbove = absolute16(fromLeft),
                toUpperLeft = absolute16(_mm_add_epi16(fromUp, fromLeft));
        // SSE2 has no less-or-equal comparison, so the masks hold the opposite of the scalar
        // tests. Equal distances leave a mask clear, which keeps the same tie order.
        __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(toLeft, toAbove), _mm_cmpgt_epi16(toLeft, toUpperLeft));
        __m128i notAbove = _mm_cmpgt_epi16(toAbove, toUpperLeft);
        // Each mask lane is all ones or all zeros, so and/andnot picks one whole value per lane.
        __m128i aboveOrUpperLeft = _mm_or_si128(_mm_and_si128(notAbove, upperLeft), _mm_andnot_si128(notAbove, up));
        return _mm_or_si128(_mm_and_si128(notLeft, aboveOrUpperLeft), _mm_andnot_si128(notLeft, left));
    }

    // Interleaving with zero widens the bytes to 16 bits, eight at a time. Each prediction is one
    // of its inputs, within 0 to 255, so the saturating pack returns it unchanged and in order.
    __m128i paethPrediction(__m128i left, __m128i up, __m128i upperLeft)
    {
        __m128i zero = _mm_setzero_si128();
        __m128i low = paethPrediction16(
            _mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(up, zero), _mm_unpacklo_epi8(upperLeft, zero));
        __m128i high = paethPrediction16(
            _mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(up, zero), _mm_unpackhi_epi8(upperLeft, zero));
        return _mm_packus_epi16(low, high);
    }

    // Sums of the sixteen bytes' magnitudes, in the two 64-bit halves.
    __m128i magnitudeSums(__m128i residuals)
    {
        // The smaller of a byte and its negation, both unsigned, is its magnitude: for 251 the
        // negation is 5, so 5 is kept.
        __m128i magnitudes = _mm_min_epu8(residuals, _mm_sub_epi8(_mm_setzero_si128(), residuals));
        return _mm_sad_epu8(magnitudes, _mm_setzero_si128());
    }

    // Reads the low 32 bits of each half. At 128 or less per byte, the sum for a row shorter than
    // 32 MiB fits.
    unsigned total(__m128i sums)
    {
        return unsigned(_mm_cvtsi128_si32(sums)) + unsigned(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }

    // The filter is a template parameter, so the choice is made at compile time and not inside the
    // loop. `out` must not overlap `row`: later steps still read the unfiltered left neighbours.
    template<PngFilter filter>
    size_t applyWide(const uint8_t* row, const uint8_t* above, size_t length, int bytesPerPixel, uint8_t* out)
    {
        __m128i zeros = _mm_setzero_si128(), one = _mm_set1_epi8(1);
        size_t i = 0;
        for (; i + 16 <= length; i += 16) {
            __m128i x = load(row + i), left = load(row + i - bytesPerPixel), up = load(above + i);
            __m128i prediction = _mm_setzero_si128();
            if constexpr (filter == PngFilter::Sub)
                prediction = left;
            else if constexpr (filter == PngFilter::Up)
                prediction = up;
            else if constexpr (filter == PngFilter::Average)
                prediction = averagePrediction(left, up);
            else if constexpr (filter == PngFilter::Paeth)
                prediction = paethPrediction(left, up, load(above + i - bytesPerPixel));
            __m128i residuals = _mm_sub_epi8(x, prediction);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), residuals);
            // A match sets a byte to 255; masking it to 1 makes the sum a count of zeros.
            __m128i isZero = _mm_and_si128(_mm_cmpeq_epi8(residuals, _mm_setzero_si128()), one);
            zeros = _mm_add_epi64(zeros, _mm_sad_epu8(isZero, _mm_setzero_si128()));
        }
        size_t zeroCount = total(zeros);
        // Fewer than sixteen bytes remain, and a wide load here would read past `length`.
        for (; i < length; ++i) {
            out[i] = filtered(filter, row, above, i, bytesPerPixel);
            zeroCount += out[i] == 0;
        }
        return zeroCount;
    }
#endif

} // namespace

// Scores all five filters in one pass and stores no filtered output; applyPngFilter then redoes
// the work for the winner.
PngFilter choosePngFilter(const uint8_t* row, const uint8_t* above, size_t length, int bytesPerPixel)
{
    unsigned sums[kFilterCount] = {};
    size_t i = 0;
#if defined(__x86_64__)
    __m128i none = _mm_setzero_si128(), sub = none, up = none, average = none, paeth = none;
    for (; i + 16 <= length; i += 16) {
        __m128i x = load(row + i), left = load(row + i - bytesPerPixel), over = load(above + i),
                upperLeft = load(above + i - bytesPerPixel);
        none = _mm_add_epi64(none, magnitudeSums(x));
        sub = _mm_add_epi64(sub, magnitudeSums(_mm_sub_epi8(x, left)));
        up = _mm_add_epi64(up, magnitudeSums(_mm_sub_epi8(x, over)));
        average = _mm_add_epi64(average, magnitudeSums(_mm_sub_epi8(x, averagePrediction(left, over))));
        paeth = _mm_add_epi64(paeth, magnitudeSums(_mm_sub_epi8(x, paethPrediction(left, over, upperLeft))));
    }
    // The slots must follow the PngFilter numbering, because the scalar loop adds to them by that
    // number and the winning index is cast back.
    sums[0] = total(none);
    sums[1] = total(sub);
    sums[2] = total(up);
    sums[3] = total(average);
    sums[4] = total(paeth);
#endif
    for (; i < length; ++i) {
        for (int filter = 0; filter < kFilterCount; ++filter)
            sums[filter] += magnitude(filtered(PngFilter(filter), row, above, i, bytesPerPixel));
    }
    int best = 0;
    for (int filter = 1; filter < kFilterCount; ++filter) {
        // The strict comparison keeps the earlier filter on a tie, so an empty row gives None.
        if (sums[filter] < sums[best])
            best = filter;
    }
    return PngFilter(best);
}

// Maps the run-time filter to its compiled variant of applyWide, or runs the scalar loop where
// SSE2 is not assumed.
size_t applyPngFilter(
    PngFilter filter, const uint8_t* row, const uint8_t* above, size_t length, int bytesPerPixel, uint8_t* out)
{
#if defined(__x86_64__)
    switch (filter) {
    case PngFilter::None:
        return applyWide<PngFilter::None>(row, above, length, bytesPerPixel, out);
    case PngFilter::Sub:
        return applyWide<PngFilter::Sub>(row, above, length, bytesPerPixel, out);
    case PngFilter::Up:
        return applyWide<PngFilter::Up>(row, above, length, bytesPerPixel, out);
    case PngFilter::Average:
        return applyWide<PngFilter::Average>(row, above, length, bytesPerPixel, out);
    case PngFilter::Paeth:
        break;
    }
    return applyWide<PngFilter::Paeth>(row, above, length, bytesPerPixel, out);
#else
    size_t zeroCount = 0;
    for (size_t i = 0; i < length; ++i) {
        out[i] = filtered(filter, row, above, i, bytesPerPixel);
        zeroCount += out[i] == 0;
    }
    return zeroCount;
#endif
}

} // namespace gfx::detail

#include "platform/gfx/gif/GifPaletteMap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gfx/detail/Quantiser.h"
#include "platform/gfx/gif/GifFrameEncoder.h"
#include "platform/gfx/gif/GifWorkingMemory.h"

namespace gfx {

using detail::LiqAttrDeleter;
using detail::LiqImageDeleter;
using detail::LiqResultDeleter;

namespace {

    // The quantiser learns a palette as well from this many pixels spread over the frame as from all of them.
    constexpr size_t kMostSampledPixels = 512 * 1024;
    // Every this-many-th pixel is measured for the palette's fit.
    constexpr size_t kErrorSampleStep = 7;
    // Colours are looked up in cells of 2 levels a channel: finer cells cost more first look-ups, coarser ones
    // visibly pick worse entries.
    constexpr int kCellBits = 7;
    constexpr int kCellShift = 8 - kCellBits;
    // A pixel passes on at most this much error a channel: more only smears noise and colours the palette lacks
    // over their neighbours (entries further apart than about twice this no longer mix).
    constexpr int kMostCarriedError = 16;
    // A pixel whose colour bends this much (the largest second difference of a channel, across or down) passes on
    // none of its error, and a flatter one proportionally more: grain, texture and edges hide the palette's steps
    // by themselves, and dithering them only adds noise that compresses badly, while smooth gradients, whose
    // second difference is near 0, are dithered in full.
    constexpr int kBusiestDithered = 32;

    int red(uint32_t word)
    {
        return int(word & 0xff);
    }
    int green(uint32_t word)
    {
        return int((word >> 8) & 0xff);
    }
    int blue(uint32_t word)
    {
        return int((word >> 16) & 0xff);
    }

    size_t cellOf(int r, int g, int b)
    {
        return (size_t(r >> kCellShift) << (2 * kCellBits)) | (size_t(g >> kCellShift) << kCellBits)
            | size_t(b >> kCellShift);
    }

    // The largest second difference of a channel at `x`, across and down; transparent and missing neighbours
    // count as the pixel itself.
    int bend(const uint32_t* above, const uint32_t* row, const uint32_t* below, int x, int width)
    {
        uint32_t centre = row[x];
        auto orCentre = [centre](uint32_t word) { return word ? word : centre; };
        uint32_t left = x > 0 ? orCentre(row[x - 1]) : centre;
        uint32_t right = x + 1 < width ? orCentre(row[x + 1]) : centre;
        uint32_t up = above ? orCentre(above[x]) : centre;
        uint32_t down = below ? orCentre(below[x]) : centre;
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            int middle = 2 * int((centre >> shift) & 0xff);
            most = std::max(most, std::abs(int((left >> shift) & 0xff) + int((right >> shift) & 0xff) - middle));
            most = std::max(most, std::abs(int((up >> shift) & 0xff) + int((down >> shift) & 0xff) - middle));
        }
        return most;
    }

} // namespace

base::Expected<std::unique_ptr<GifPaletteMap>> GifPaletteMap::quantise(
    const std::vector<uint32_t>& snapped, IntSize size, const GifWriter::Options& options)
{
    if (size.isEmpty() || snapped.size() != static_cast<size_t>(size.width) * size.height)
        return gifPixelsNotFilling();
    detail::useOneOpenMpThreadHere();
    // Every step-th pixel of every step-th row: the frame's colours in their proportions.
    int step = std::max(1, int(std::ceil(std::sqrt(double(snapped.size()) / kMostSampledPixels))));
    IntSize sampled { (size.width + step - 1) / step, (size.height + step - 1) / step };
    std::vector<uint32_t> sample;
    sample.reserve(static_cast<size_t>(sampled.width) * sampled.height);
    for (int y = 0; y < size.height; y += step) {
        const uint32_t* row = snapped.data() + static_cast<size_t>(y) * size.width;
        for (int x = 0; x < size.width; x += step)
            sample.push_back(row[x]);
    }

    std::unique_ptr<liq_attr, LiqAttrDeleter> attr(
        liq_attr_create_with_allocator(GifWorkingMemory::allocate, GifWorkingMemory::release));
    if (!attr)
        return base::makeError(base::ErrorCode::Encode, "palette quantiser unavailable");
    int maximum = std::clamp(options.maximumQuality, 0, 100);
    // One entry stays free for the transparent one.
    liq_set_max_colors(attr.get(), 255);
    liq_set_speed(attr.get(), std::clamp(options.speed, 1, 10));
    liq_set_quality(attr.get(), std::clamp(options.minimumQuality, 0, maximum), maximum);
    std::unique_ptr<liq_image, LiqImageDeleter> image(
        liq_image_create_rgba(attr.get(), sample.data(), sampled.width, sampled.height, 0));
    if (!image)
        return base::makeError(base::ErrorCode::Encode, "palette quantiser refused a " + size.toString() + " frame");
    liq_result* raw = nullptr;
    liq_error status = liq_image_quantize(image.get(), attr.get(), &raw);
    std::unique_ptr<liq_result, LiqResultDeleter> result(raw);
    ASSIGN_OR_RETURN(auto colors,
        detail::opaquePalette(status, result.get(), options.minimumQuality, GifFrameEncoder::alphaThreshold, "frame"));
    return std::make_unique<GifPaletteMap>(colors);
}

GifPaletteMap::GifPaletteMap(const std::vector<uint32_t>& colors)
    : m_colors(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(colors.size(), 255)))
    , m_transparentIndex(static_cast<int>(m_colors.size()))
    , m_nearest(std::make_unique<std::atomic<uint16_t>[]>(size_t(1) << (3 * kCellBits)))
{
    size_t entries = 2;
    while (entries < m_colors.size() + 1)
        entries *= 2;
    m_table.assign(entries * 3, 0);
    for (size_t i = 0; i < m_colors.size(); ++i) {
        m_table[i * 3] = uint8_t(red(m_colors[i]));
        m_table[i * 3 + 1] = uint8_t(green(m_colors[i]));
        m_table[i * 3 + 2] = uint8_t(blue(m_colors[i]));
    }
}

GifPaletteMap::~GifPaletteMap() = default;

uint8_t GifPaletteMap::nearest(int r, int g, int b) const
{
    size_t cell = cellOf(r, g, b);
    uint16_t known = m_nearest[cell].load(std::memory_order_relaxed);
    if (known)
        return uint8_t(known - 1);
    // Measured from the cell's middle, so every thread finds the same entry whatever colour it met first.
    constexpr int half = 1 << (kCellShift - 1);
    int cr = (r & ~((1 << kCellShift) - 1)) + half, cg = (g & ~((1 << kCellShift) - 1)) + half,
        cb = (b & ~((1 << kCellShift) - 1)) + half;
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < m_colors.size(); ++i) {
        int dr = red(m_colors[i]) - cr, dg = green(m_colors[i]) - cg, db = blue(m_colors[i]) - cb;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    m_nearest[cell].store(uint16_t(best + 1), std::memory_order_relaxed);
    return uint8_t(best);
}

double GifPaletteMap::meanError(const std::vector<uint32_t>& rgba) const
{
    double sum = 0;
    size_t counted = 0;
    for (size_t i = 0; i < rgba.size(); i += kErrorSampleStep) {
        uint32_t word = rgba[i];
        if (!word)
            continue;
        uint32_t entry = m_colors[nearest(red(word), green(word), blue(word))];
        int dr = red(word) - red(entry), dg = green(word) - green(entry), db = blue(word) - blue(entry);
        sum += dr * dr + dg * dg + db * db;
        ++counted;
    }
    return counted ? sum / double(counted) : 0;
}

void GifPaletteMap::remap(
    const GifFramePixels& frame, double dithering, std::vector<uint8_t>& indices, std::vector<int32_t>& scratch) const
{
    const int width = frame.rect.width, height = frame.rect.height;
    indices.resize(frame.rgba.size());
    // Floyd and Steinberg's weights in sixteenths, scaled by the dithering level; rows alternate direction so
    // the error does not drift one way. Two rows of carried error (three channels, a pixel of margin each side).
    const int level = int(std::lround(std::clamp(dithering, 0.0, 1.0) * 256));
    const size_t rowLength = (static_cast<size_t>(width) + 2) * 3;
    scratch.assign(rowLength * 2, 0);
    int32_t* current = scratch.data();
    int32_t* below = scratch.data() + rowLength;
    const uint8_t transparent = uint8_t(m_transparentIndex);
    for (int y = 0; y < height; ++y) {
        const uint32_t* source = frame.rgba.data() + static_cast<size_t>(y) * width;
        const uint32_t* above = y > 0 ? source - width : nullptr;
        const uint32_t* after = y + 1 < height ? source + width : nullptr;
        uint8_t* out = indices.data() + static_cast<size_t>(y) * width;
        const bool forward = (y % 2) == 0;
        const int direction = forward ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            int x = forward ? i : width - 1 - i;
            uint32_t word = source[x];
            int32_t* carried = current + static_cast<size_t>(x + 1) * 3;
            if (!word) {
                out[x] = transparent;
                continue;
            }
            int target[3] = { red(word), green(word), blue(word) };
            if (level) {
                for (int c = 0; c < 3; ++c)
                    target[c] = std::clamp(target[c] + (carried[c] * level / (16 * 256)), 0, 255);
            }
            uint8_t index = nearest(target[0], target[1], target[2]);
            out[x] = index;
            if (!level)
                continue;
            int passed = std::max(0, kBusiestDithered - bend(above, source, after, x, width));
            if (!passed)
                continue;
            uint32_t entry = m_colors[index];
            int error[3] = { target[0] - red(entry), target[1] - green(entry), target[2] - blue(entry) };
            int32_t* ahead = carried + direction * 3;
            int32_t* under = below + static_cast<size_t>(x + 1) * 3;
            for (int c = 0; c < 3; ++c) {
                int e = std::clamp(error[c] * passed / kBusiestDithered, -kMostCarriedError, kMostCarriedError);
                ahead[c] += e * 7;
                under[c - direction * 3] += e * 3;
                under[c] += e * 5;
                under[c + direction * 3] += e;
            }
        }
        std::swap(current, below);
        std::fill_n(below, rowLength, 0);
    }
}

} // namespace gfx

#include "cutout/SubjectLifter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <cairo.h>

#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"

namespace cutout {

namespace {

    // Mask levels at or below this are background: the model leaves a faint haze there, and a cut-out keeps
    // none of it so it crops to its subject.
    constexpr uint8_t kBackgroundLevel = 8;

    // Where a photo pixel's centre falls among the mask's samples along one axis: the two samples around it and
    // the second's weight out of 256.
    struct Tap {
        int first;
        int second;
        int weight;
    };

    std::vector<Tap> tapsAlong(int photoLength, int maskLength)
    {
        std::vector<Tap> taps(static_cast<size_t>(photoLength));
        double ratio = double(maskLength) / photoLength;
        for (int i = 0; i < photoLength; ++i) {
            double at = std::clamp((i + 0.5) * ratio - 0.5, 0.0, double(maskLength - 1));
            int first = int(at);
            taps[size_t(i)] = { first, std::min(first + 1, maskLength - 1), int(std::lround((at - first) * 256)) };
        }
        return taps;
    }

    // A byte times a level out of 255, rounded.
    inline uint32_t times(uint32_t value, uint32_t level)
    {
        uint32_t product = value * level + 128;
        return (product + (product >> 8)) >> 8;
    }

    // A premultiplied pixel with its coverage scaled by `level`: every channel scales alike.
    inline uint32_t scaled(uint32_t pixel, uint32_t level)
    {
        if (level == 255)
            return pixel;
        return times(pixel & 0xff, level) | times((pixel >> 8) & 0xff, level) << 8
            | times((pixel >> 16) & 0xff, level) << 16 | times(pixel >> 24, level) << 24;
    }

    // The mask smoothly stretched over the photo, a row at a time, for the columns [left, right]: the soft
    // edge comes from the blend between the model's samples.
    class MaskRows {
    public:
        MaskRows(const std::vector<uint8_t>& mask, gfx::IntSize maskSize, gfx::IntSize photo)
            : m_mask(mask)
            , m_maskWidth(maskSize.width)
            , m_columns(tapsAlong(photo.width, maskSize.width))
            , m_rows(tapsAlong(photo.height, maskSize.height))
        {
        }

        const Tap& column(int x) const { return m_columns[size_t(x)]; }
        const Tap& row(int y) const { return m_rows[size_t(y)]; }

        // Row y of the mask blended between its two nearest mask rows, for the mask columns that photo columns
        // [left, right] read. `blended` is the caller's scratch row.
        void blendRow(int y, int left, int right, std::vector<uint32_t>& blended) const
        {
            blended.resize(size_t(m_maskWidth));
            const Tap& tap = m_rows[size_t(y)];
            const uint8_t* upper = m_mask.data() + size_t(tap.first) * m_maskWidth;
            const uint8_t* lower = m_mask.data() + size_t(tap.second) * m_maskWidth;
            for (int x = m_columns[size_t(left)].first; x <= m_columns[size_t(right)].second; ++x)
                blended[size_t(x)] = upper[x] * uint32_t(256 - tap.weight) + lower[x] * uint32_t(tap.weight);
        }

        // The level at photo column x of a blended row; at or below the background's it is 0.
        uint8_t level(int x, const std::vector<uint32_t>& blended) const
        {
            const Tap& across = m_columns[size_t(x)];
            uint32_t level = (blended[size_t(across.first)] * uint32_t(256 - across.weight)
                                 + blended[size_t(across.second)] * uint32_t(across.weight) + (1u << 15))
                >> 16;
            return level <= kBackgroundLevel ? 0 : uint8_t(level);
        }

    private:
        const std::vector<uint8_t>& m_mask;
        int m_maskWidth;
        std::vector<Tap> m_columns;
        std::vector<Tap> m_rows;
    };

    const uint32_t* rowOf(cairo_surface_t* surface, int y)
    {
        return reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(surface) + size_t(y) * size_t(cairo_image_surface_get_stride(surface)));
    }

} // namespace

Ref<gfx::Image> cutOutSubject(const gfx::Image& photo, const std::vector<uint8_t>& mask, gfx::IntSize maskSize)
{
    if (maskSize.width <= 0 || maskSize.height <= 0 || mask.size() != size_t(maskSize.width) * maskSize.height
        || photo.orientation() != gfx::ImageOrientation::Up)
        return nullptr;
    gfx::IntSize size = photo.pixelSize();
    int maskLeft = maskSize.width, maskRight = -1, maskTop = maskSize.height, maskBottom = -1;
    for (int y = 0; y < maskSize.height; ++y) {
        const uint8_t* levels = mask.data() + size_t(y) * maskSize.width;
        for (int x = 0; x < maskSize.width; ++x) {
            if (levels[x] > kBackgroundLevel) {
                maskLeft = std::min(maskLeft, x);
                maskRight = std::max(maskRight, x);
                maskTop = std::min(maskTop, y);
                maskBottom = y;
            }
        }
    }
    if (maskRight < 0)
        return nullptr;

    // A blend of background levels is background, so only photo pixels with a sample inside the mask's box
    // can be kept: the rest is never looked at.
    MaskRows stretched(mask, maskSize, size);
    int left = 0, right = size.width - 1, top = 0, bottom = size.height - 1;
    while (left < right && stretched.column(left).second < maskLeft)
        ++left;
    while (right > left && stretched.column(right).first > maskRight)
        --right;
    while (top < bottom && stretched.row(top).second < maskTop)
        ++top;
    while (bottom > top && stretched.row(bottom).first > maskBottom)
        --bottom;

    // First the exact box of what is kept, then only that box is written, on every core.
    auto held = photo.heldSurface();
    cairo_surface_t* source = held.get();
    constexpr size_t kRowsAtOnce = 16;
    std::vector<int> firstKept(size_t(size.height), -1), lastKept(size_t(size.height), -1);
    base::parallelFor(size_t(bottom - top + 1), kRowsAtOnce, [&](size_t begin, size_t end) {
        std::vector<uint32_t> blended;
        for (int y = top + int(begin); y < top + int(end); ++y) {
            stretched.blendRow(y, left, right, blended);
            const uint32_t* pixels = rowOf(source, y);
            auto kept = [&](int x) { return times(pixels[x] >> 24, stretched.level(x, blended)) != 0; };
            // Each row is searched from both ends only as far as its first kept pixel.
            int first = left;
            while (first <= right && !kept(first))
                ++first;
            if (first > right)
                continue;
            int last = right;
            while (!kept(last))
                --last;
            firstKept[size_t(y)] = first;
            lastKept[size_t(y)] = last;
        }
    });
    int boxLeft = size.width, boxRight = -1, boxTop = -1, boxBottom = -1;
    for (int y = top; y <= bottom; ++y) {
        if (firstKept[size_t(y)] < 0)
            continue;
        boxLeft = std::min(boxLeft, firstKept[size_t(y)]);
        boxRight = std::max(boxRight, lastKept[size_t(y)]);
        if (boxTop < 0)
            boxTop = y;
        boxBottom = y;
    }
    if (boxRight < 0)
        return nullptr;

    gfx::IntSize boxSize { boxRight - boxLeft + 1, boxBottom - boxTop + 1 };
    if (!gfx::Image::checkSize(boxSize).hasValue())
        return nullptr;
    cairo_surface_t* cutout = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, boxSize.width, boxSize.height);
    if (cairo_surface_status(cutout) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cutout);
        return nullptr;
    }
    base::parallelFor(size_t(boxSize.height), kRowsAtOnce, [&](size_t begin, size_t end) {
        std::vector<uint32_t> blended;
        for (int y = boxTop + int(begin); y < boxTop + int(end); ++y) {
            stretched.blendRow(y, boxLeft, boxRight, blended);
            const uint32_t* pixels = rowOf(source, y);
            auto* out = const_cast<uint32_t*>(rowOf(cutout, y - boxTop));
            for (int x = boxLeft; x <= boxRight; ++x)
                out[x - boxLeft] = scaled(pixels[x], stretched.level(x, blended));
        }
    });
    cairo_surface_mark_dirty(cutout);
    return gfx::Image::adoptSurface(cutout, photo.scale(), gfx::ImageOrientation::Up, true);
}

gfx::IntRect scaledRect(const gfx::IntRect& rect, gfx::IntSize from, gfx::IntSize to)
{
    double across = double(to.width) / from.width, down = double(to.height) / from.height;
    int left = int(std::floor(rect.x * across)), top = int(std::floor(rect.y * down));
    int right = int(std::ceil(rect.maxX() * across)), bottom = int(std::ceil(rect.maxY() * down));
    return { left, top, right - left, bottom - top };
}

gfx::IntRect headRegion(const gfx::IntRect& face)
{
    int left = face.x - int(std::lround(face.width * 0.35));
    int right = face.maxX() + int(std::lround(face.width * 0.35));
    int top = face.y - int(std::lround(face.height * 0.6));
    int bottom = face.maxY() + int(std::lround(face.height * 0.25));
    return { left, top, right - left, bottom - top };
}

void keepHeadOnly(std::vector<uint8_t>& mask, gfx::IntSize photo, const gfx::IntRect& head)
{
    double cx = head.x + head.width / 2.0, cy = head.y + head.height / 2.0;
    double rx = std::max(1.0, head.width / 2.0), ry = std::max(1.0, head.height / 2.0);
    // Full strength inside 90% of the radius, nothing past it.
    constexpr double kInner = 0.9;
    for (int y = 0; y < photo.height; ++y) {
        uint8_t* row = mask.data() + size_t(y) * photo.width;
        double dy = (y + 0.5 - cy) / ry;
        for (int x = 0; x < photo.width; ++x) {
            if (!row[x])
                continue;
            double dx = (x + 0.5 - cx) / rx;
            double distance = std::sqrt(dx * dx + dy * dy);
            if (distance >= 1)
                row[x] = 0;
            else if (distance > kInner)
                row[x] = uint8_t(row[x] * (1 - distance) / (1 - kInner));
        }
    }
}

} // namespace cutout

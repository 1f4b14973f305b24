#pragma once

#include <algorithm>
#include <cmath>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/LayerState.h"

// Where a layer's drawing lands on the device, as the renderer draws it and as the frame's damage predicts it:
// one definition for both, so the damage never misses a pixel the drawing touches.
namespace ui::render {

// Extents are exact in points; antialiased edges and rounding reach this many device pixels past them.
constexpr int kEdgePixels = 2;

// Shadows blurred by more than this many device pixels (sigma) per step are blurred on a grid of that step, at most
// kMaxShadowStep device pixels wide. The damage reckons how far a change under a shadow spreads in cells of the
// same grid, so it must pick the step the blur picks.
constexpr double kShadowSigmaPerStep = 6;
constexpr int kMaxShadowStep = 8;

// Shadows of pictures larger than this many device pixels are blurred each time they are drawn, from what the clip
// lets through, rather than kept; the damage must know them, since a clip through one changes its blur.
constexpr double kMaxCachedShadowPixels = 2048.0 * 2048.0;

// The side in device pixels of a cell of the grid a shadow blurred by `sigma` device pixels is made on.
inline int shadowGridStep(double sigma)
{
    return std::clamp(int(sigma / kShadowSigmaPerStep), 1, kMaxShadowStep);
}

inline bool castsShadow(const LayerState& state)
{
    return state.shadowOpacity > 0 && state.shadowColor && state.shadowColor->alpha > 0;
}

// How far a shape layer's stroke reaches past its path, corners included.
inline double strokeReach(const LayerState& state)
{
    if (!state.path || !state.strokeColor || state.lineWidth <= 0)
        return 0;
    return state.lineWidth / 2 * (state.lineJoin == gfx::LineJoin::Miter ? std::max(1.0, state.miterLimit) : 1);
}

// How much the transform scales lengths: the square root of how much it scales areas.
inline double linearScale(const gfx::AffineTransform& t)
{
    return std::sqrt(std::abs(t.determinant()));
}

inline bool axisAligned(const gfx::AffineTransform& t)
{
    return t.b == 0 && t.c == 0;
}

inline double area(gfx::IntRect rect)
{
    return rect.isEmpty() ? 0 : double(rect.width) * rect.height;
}

// An empty rectangle contains nothing, not even an empty one.
inline bool containsRect(gfx::IntRect outer, gfx::IntRect inner)
{
    return !outer.isEmpty() && inner.x >= outer.x && inner.y >= outer.y && inner.maxX() <= outer.maxX()
        && inner.maxY() <= outer.maxY();
}

// The pixels with kEdgePixels more on every side, held within gfx::kPixelLimit: a rectangle that reaches past it
// (a document may declare any size) grows no further, where its sides would overflow.
inline gfx::IntRect withEdgePixels(gfx::IntRect pixels)
{
    auto held = [](long long value) { return int(std::clamp<long long>(value, -gfx::kPixelLimit, gfx::kPixelLimit)); };
    long long left = held((long long)pixels.x - kEdgePixels);
    long long top = held((long long)pixels.y - kEdgePixels);
    long long right = held((long long)pixels.x + pixels.width + kEdgePixels);
    long long bottom = held((long long)pixels.y + pixels.height + kEdgePixels);
    return { int(left), int(top), int(right - left), int(bottom - top) };
}

// The device pixels drawing within `rect` can touch, edges included; none for an empty rectangle.
inline gfx::IntRect reachedPixels(gfx::Rect rect, const gfx::AffineTransform& toDevice)
{
    if (rect.isNull() || rect.isEmpty())
        return {};
    gfx::IntRect pixels = gfx::IntRect::enclosing(rect.applying(toDevice));
    if (pixels.isEmpty())
        return {};
    return withEdgePixels(pixels);
}

// The device pixels a rectangle in device space covers wholly.
inline gfx::IntRect innerPixels(gfx::Rect rectInDevice)
{
    if (rectInDevice.isNull() || rectInDevice.isEmpty() || rectInDevice.isInfinite())
        return {};
    double left = std::ceil(rectInDevice.minX());
    double top = std::ceil(rectInDevice.minY());
    double right = std::floor(rectInDevice.maxX());
    double bottom = std::floor(rectInDevice.maxY());
    if (right <= left || bottom <= top || std::abs(left) > 1e8 || std::abs(top) > 1e8 || right - left > 1e8
        || bottom - top > 1e8)
        return {};
    return { int(left), int(top), int(right - left), int(bottom - top) };
}

// The device pixels a rectangle covers wholly; none unless it stays a rectangle on the device.
inline gfx::IntRect innerPixels(gfx::Rect rect, const gfx::AffineTransform& toDevice)
{
    if (!axisAligned(toDevice) || rect.isNull() || rect.isEmpty() || rect.isInfinite())
        return {};
    return innerPixels(rect.applying(toDevice));
}

} // namespace ui::render

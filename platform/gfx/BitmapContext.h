#pragma once

#include <memory>

#include "platform/base/Expected.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

namespace gfx {

enum class Opaque {
    No,
    Yes,
};

// An offscreen ARGB32 bitmap to draw into, sized in points at a scale: the pixel size is the point size
// times the scale, rounded up. User space is in points with the origin at the top left. An opaque bitmap
// starts black and its images report no alpha; otherwise it starts fully transparent. Owned by one user,
// on one thread.
class BitmapContext {
public:
    static base::Expected<std::unique_ptr<BitmapContext>> create(Size sizeInPoints, double scale, Opaque = Opaque::No);
    // A bitmap of exactly this many pixels at scale 1.
    static base::Expected<std::unique_ptr<BitmapContext>> createWithPixels(IntSize, Opaque = Opaque::No);

    BitmapContext(base::PassKey<BitmapContext>, cairo_surface_t*, cairo_t*, Size, double scale, Opaque);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    GraphicsContext& context() { return *m_context; }
    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    IntSize pixelSize() const { return m_pixelSize; }
    bool isOpaque() const { return m_opaque == Opaque::Yes; }

    // A snapshot of the pixels drawn so far, at the bitmap's scale; later drawing does not change it.
    Ref<Image> makeImage();
    // Pixel (x, y) drawn so far; transparent outside the bitmap.
    Pixel readPixel(int x, int y);
    // The pixels, for code that reads or writes them directly: flush before reading, mark dirty after writing.
    cairo_surface_t* surface() const { return m_surface; }

private:
    cairo_surface_t* m_surface { nullptr };
    cairo_t* m_cr { nullptr };
    std::unique_ptr<GraphicsContext> m_context;
    Size m_size;
    double m_scale { 1 };
    IntSize m_pixelSize;
    Opaque m_opaque { Opaque::No };
};

// A transparent bitmap of `size` points at scale 1 with `image` drawn into `rect` as drawImage draws it there
// (up to a level or two of rounding), made in bands of rows on the shared thread pool and handed back without a
// copy: for resampling big pictures.
base::Expected<Ref<Image>> drawImageIntoNewBitmap(
    const Image&, Size size, Rect rect, InterpolationQuality = InterpolationQuality::Default);

} // namespace gfx

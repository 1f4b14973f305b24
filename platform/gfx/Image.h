#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/base/Tally.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Size.h"

namespace gfx {

// How stored pixels must be turned to look right; EXIF orientations 1..8 map to Up, UpMirrored, Down,
// DownMirrored, LeftMirrored, Right, RightMirrored, Left.
enum class ImageOrientation {
    Up,
    Down,
    // Stored turned a quarter clockwise: shown turned a quarter counter-clockwise.
    Left,
    // Stored turned a quarter counter-clockwise: shown turned a quarter clockwise.
    Right,
    UpMirrored,
    DownMirrored,
    LeftMirrored,
    RightMirrored,
};

// Whether colour channels are multiplied by alpha.
enum class AlphaFormat {
    Premultiplied,
    Straight,
};

// One stored pixel as 8-bit premultiplied channels.
struct Pixel {
    uint8_t r { 0 };
    uint8_t g { 0 };
    uint8_t b { 0 };
    uint8_t a { 0 };

    bool operator==(const Pixel&) const = default;
    std::string toString() const;
};

// Where a picture lands on a device, as far as resampling it goes: the map from its stored pixels into a bitmap of
// the device pixels it touches (origin at their top left, within a hair of floating point), and the filter.
struct ResampledPlacement {
    AffineTransform storedToPixels;
    IntSize pixels;
    int filter { 0 };
    // The two transforms the copy is resampled with, as they were given: a copy resampled with the very same ones
    // holds the very pixels resampling afresh gives.
    AffineTransform pixelsFromUser;
    AffineTransform storedToUser;

    bool withinHairOf(const ResampledPlacement& other) const
    {
        return storedToPixels == other.storedToPixels && pixels == other.pixels && filter == other.filter;
    }
    bool operator==(const ResampledPlacement&) const = default;
};

// Which kept copy serves a placement: one made within a hair of it (window frames, drawn again and again at one
// place), or only one resampled exactly as it would be (anything drawn once, which must not depend on what was
// drawn before).
enum class ResampledMatch {
    WithinHair,
    Exactly,
};

// When a copy of a picture resampled for a placement is made: the second time the picture lands there, or the first
// (when resampling the picture costs far more than making the copy and copying it).
enum class ResampledWhen {
    SecondTime,
    FirstTime,
};

// Decoders and factories refuse images larger than this before allocating.
constexpr int kMaxImageDimension = 20000;
constexpr int64_t kMaxImagePixels = 200'000'000;

// A still bitmap: immutable pixels shared by every holder, a scale (pixels per point) and an orientation.
// Pixels are a Cairo ARGB32 surface (premultiplied, native-endian 0xAARRGGBB), so they draw directly.
// Any thread may read an image; nothing ever writes to its pixels after creation. A picture decoded from bytes
// kept with it may let its pixels go while only smaller copies of it are shown (releasePixels): the next reader
// decodes the same pixels again from those bytes.
class Image : public std::enable_shared_from_this<Image> {
public:
    // Takes over the caller's reference to an ARGB32 image surface that nobody draws into afterwards.
    // `hasAlpha` false promises every pixel is opaque.
    static Ref<Image> adoptSurface(
        cairo_surface_t*, double scale = 1, ImageOrientation = ImageOrientation::Up, bool hasAlpha = true);
    // Copies the pixels of any Cairo image surface (ARGB32, RGB24 or A8).
    static base::Expected<Ref<Image>> copySurface(
        cairo_surface_t*, double scale = 1, ImageOrientation = ImageOrientation::Up);
    // Copies 8-bit RGBA pixels (red first in memory) with rows `bytesPerRow` apart.
    static base::Expected<Ref<Image>> fromRGBA(const uint8_t* pixels, IntSize, size_t bytesPerRow, AlphaFormat,
        double scale = 1, ImageOrientation = ImageOrientation::Up);
    // A fully transparent image; fails for empty or over-limit sizes.
    static base::Expected<Ref<Image>> createTransparent(IntSize, double scale = 1);
    // Checks a pixel size against the limits before anything is allocated.
    static base::Expected<void> checkSize(IntSize);

    Image(base::PassKey<Image>, cairo_surface_t*, double scale, ImageOrientation, bool hasAlpha);
    struct Pixels;
    Image(base::PassKey<Image>, std::shared_ptr<Pixels>, IntSize, double scale, ImageOrientation, bool hasAlpha);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Size of the stored pixels, before orientation.
    IntSize pixelSize() const { return { m_width, m_height }; }
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    double scale() const { return m_scale; }
    ImageOrientation orientation() const { return m_orientation; }
    // Size in points as shown: oriented pixels divided by the scale.
    Size size() const;
    // False when every pixel is known to be opaque (JPEGs, opaque bitmap contexts).
    bool hasAlpha() const { return m_hasAlpha; }

    // For drawing only: the surface must never be drawn into or flushed with changes. The pointer holds the
    // pixels: they stay, unchanged, for as long as it (or a copy of it) lives, whatever releasePixels is asked.
    std::shared_ptr<cairo_surface_t> heldSurface() const;
    // The surface as a bare pointer, for pictures read where holding is not possible: the pixels then stay for as
    // long as the image lives (releasePixels lets them go no more).
    cairo_surface_t* cairoSurface() const;

    // Lets go of the pixels when they can be decoded again from the bytes they were decoded from (see
    // decodeImageFile and decodeImageKeepingSource) and no reader holds them now; true when they are gone. The
    // size, scale, orientation and alpha stay known; any reader of the pixels afterwards decodes them again, and
    // they stay until this is asked again.
    bool releasePixels() const;
    // Whether the pixels are in memory now: for tests and benchmarks.
    bool holdsPixelsForTesting() const;

    // The same pixels with another scale or orientation (no copy).
    Ref<Image> withScaleAndOrientation(double scale, ImageOrientation) const;
    // The image as shown, with orientation Up and the same scale; itself when already up.
    Ref<Image> redrawnUpright() const;
    // The part of the stored pixels inside `rect` (clipped to the image), same scale and orientation;
    // null when they do not overlap.
    Ref<Image> cropped(IntRect rectInPixels) const;

    // Stored pixel at (x, y); transparent outside the image.
    Pixel pixelAt(int x, int y) const;
    // The stored pixel every pixel is, when the whole picture is one colour.
    std::optional<Pixel> uniformPixel() const;
    // Tightly packed RGBA rows of the stored pixels.
    std::vector<uint8_t> toRGBA(AlphaFormat) const;
    void copyRGBA(uint8_t* destination, size_t bytesPerRow, AlphaFormat) const;
    // Whether every pixel has full alpha, read from the pixels themselves.
    bool opaqueAllOver() const;
    // The rows [first, last) of stored pixels that all have full alpha, between rows at the top and at the bottom that
    // do not (a picture's antialiased edges); none when a row between does not either. Read from the pixels once.
    std::optional<std::pair<int, int>> opaqueRows() const;

    // The picture resampled for one placement as `match` finds it, made by `make` (null when none could be made).
    // Made the second time, it is made when the placement is among the last few the image was asked for without a
    // copy (null otherwise), so a picture moving frame after frame makes none; made the first time, at once when the
    // image has neither copies nor such placements. Copies are kept with the image, so they go when it does, a few per
    // image; all images' copies share a budget of memory, the least recently used going first.
    Ref<Image> resampledCopy(
        const ResampledPlacement&, ResampledWhen, ResampledMatch, const std::function<Ref<Image>()>& make) const;
    // Bytes of every image's kept copies so far, and copies made, for tests and benchmarks that watch them.
    static std::size_t resampledBytesForTesting();
    static inline base::Tally resampledCount;

private:
    struct Resampled {
        ResampledPlacement placement;
        Ref<Image> copy;
        std::uint64_t lastUse { 0 };
    };
    void forgetResampled() const;
    // Guards m_pixels, which is null while the pixels are let go, and m_decodedFrom.
    mutable std::mutex m_pixelsLock;
    // Shared with every hold handed out and with pictures made of the same pixels: the pixels may go only when
    // the image is their one owner, and the last owner to let go frees them after every other let go.
    mutable std::shared_ptr<Pixels> m_pixels;
    // The bytes the pixels were decoded from, when they may be let go and decoded again.
    mutable std::shared_ptr<const std::vector<std::uint8_t>> m_decodedFrom;
    int m_width { 0 };
    int m_height { 0 };
    double m_scale { 1 };
    ImageOrientation m_orientation { ImageOrientation::Up };
    bool m_hasAlpha { true };
    mutable std::once_flag m_opaqueRowsFound;
    mutable std::optional<std::pair<int, int>> m_opaqueRows;
    // Guarded by one lock for every image's copies.
    mutable std::vector<Resampled> m_resampled;
    mutable std::atomic<bool> m_holdsResampled { false };
    // Whether encoded bytes are kept beside the image, to let go of with it.
    mutable std::atomic<bool> m_keepsEncodedSource { false };

    friend struct ResampledCopies;
    friend struct EncodedSources;
};

// The transform that maps stored pixel space of a w x h image onto its upright (shown) pixel space.
AffineTransform orientationTransform(ImageOrientation, IntSize storedSize);
// True for the four orientations that swap width and height.
bool orientationSwapsAxes(ImageOrientation);

} // namespace gfx

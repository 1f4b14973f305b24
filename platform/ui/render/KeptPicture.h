#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>

#include <cairo.h>

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/render/FadeBlend.h"

namespace ui {

namespace render {

    // A drawing handed down to be run at once: refers to a callable the caller holds for the call, so passing it
    // neither copies nor allocates.
    class PaintFunction {
    public:
        template<typename Paint>
        requires(!std::is_same_v<std::remove_cvref_t<Paint>, PaintFunction>) PaintFunction(Paint&& paint)
            : m_paint(const_cast<void*>(static_cast<const void*>(std::addressof(paint))))
            , m_call([](void* held, gfx::GraphicsContext& context) {
                (*static_cast<std::remove_reference_t<Paint>*>(held))(context);
            })
        {
        }
        void operator()(gfx::GraphicsContext& context) const { m_call(m_paint, context); }

    private:
        void* m_paint;
        void (*m_call)(void*, gfx::GraphicsContext&);
    };

} // namespace render

// A picture kept only while something animates (what lies below an animation, a fading or a sliding
// subtree). Each frame marks those of layers still animating in the window; one not marked for a few frames (its
// layer left the window, was hidden under a hidden ancestor, or stopped animating outside the damage) lets go of
// its memory. Each belongs to the thread that made it, whose frames alone count for it.
class KeptPicture {
public:
    KeptPicture();
    virtual ~KeptPicture();
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;

    const Ref<gfx::Image>& picture() const { return m_picture; }
    // Every pixel of the picture is opaque, so it is drawn as a copy: the same pixels as a blend, at the cost of
    // a memcpy.
    bool opaque() const { return m_opaque; }
    // The layer's tree shows it animating in this frame: the picture stays.
    void markSeen() { m_seenFrame = frame; }
    // Changes whenever anything is drawn into the kept bitmap (never the same for two drawings, of any cache), so
    // that whoever holds the picture past a frame can tell its pixels are as they were.
    std::uint64_t generation() const { return m_generation; }

    // Lets go of the picture and what it was drawn for, so the next drawing makes it afresh.
    virtual void release();

    // Counts a frame of the window; the calling thread's pictures not seen for more than `frames` frames let go.
    static void startFrame();
    static void releaseUnseen(std::uint64_t frames);
    // Bytes of the calling thread's pictures held now, for tests and benchmarks.
    static std::size_t heldBytes();

    static inline std::atomic<std::uint64_t> frame { 1 };

protected:
    // Lets go of the picture, then draws `paint` as the new one into the kept bitmap (as render::drawKept does);
    // false when no bitmap can be had.
    bool drawPicture(const gfx::IntRect& pixels, const gfx::AffineTransform& deviceFromUser, render::PaintFunction);

    // Called before the kept bitmap is drawn into again.
    void startDrawing();

    // Kept for the next picture of the same size.
    std::unique_ptr<gfx::BitmapContext> m_bitmap;
    Ref<gfx::Image> m_picture;
    bool m_opaque { false };

private:
    // The last frame whose layer tree showed the layer animating.
    std::uint64_t m_seenFrame { 0 };
    std::uint64_t m_generation { 0 };
    std::thread::id m_owner;
};

namespace render {

    // Draws `paint` into a kept bitmap of the pixels' size (made again only when the size changes) and returns a
    // picture sharing its pixels; none when no bitmap can be had. The picture must be let go before the bitmap
    // is drawn into again.
    template<typename Paint>
    Ref<gfx::Image> drawKept(std::unique_ptr<gfx::BitmapContext>& bitmap, const gfx::IntRect& pixels,
        const gfx::AffineTransform& deviceFromUser, Paint&& paint)
    {
        if (!bitmap || bitmap->pixelSize() != pixels.size()) {
            bitmap.reset();
            auto made = gfx::BitmapContext::createWithPixels(pixels.size());
            if (!made.hasValue())
                return nullptr;
            bitmap = std::move(made.value());
        } else {
            // Cleared as memory: far cheaper than filling with the clear operator.
            cairo_surface_t* surface = bitmap->surface();
            cairo_surface_flush(surface);
            // What a fade found in the old picture does not hold for the new one.
            fadeBlend::forgetFlatSpans(surface);
            std::memset(cairo_image_surface_get_data(surface), 0,
                size_t(cairo_image_surface_get_stride(surface)) * size_t(pixels.height));
            cairo_surface_mark_dirty(surface);
        }
        auto& pictureContext = bitmap->context();
        {
            gfx::GraphicsStateSaver saver(pictureContext);
            pictureContext.translate(-pixels.x, -pixels.y);
            pictureContext.concatCTM(deviceFromUser);
            paint(pictureContext);
        }
        cairo_surface_flush(bitmap->surface());
        return gfx::Image::adoptSurface(cairo_surface_reference(bitmap->surface()));
    }

} // namespace render

} // namespace ui

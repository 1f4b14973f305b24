#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "gpu/Forward.h"
#include "gpu/LMGpuImageSource.h"
#include "gpu/MediaTime.h"
#include "gpu/detail/ConsumerList.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"

// Feeds a chain with pictures of a live view: each transmission draws the view (with its subviews) into one
// RGBA texture and sends it, stamped with the caller's sample time, so a view can drive time-based consumers
// such as the video writer.
//
// Held in a Ref<>; called on the thread that owns the view (the main thread). Its lock guards the consumers
// and the texture and is released before consumers are called.
class LMGpuUISource final : public gpu::detail::ListedSource {
public:
    // The view to draw, as the view system offers it.
    class View {
    public:
        virtual ~View() = default;
        virtual gfx::Rect bounds() const = 0;
        virtual double contentScaleFactor() const = 0;
        // Draws the hierarchy into rect of the context (pixels, top left origin); false when it cannot.
        virtual bool drawHierarchy(gfx::GraphicsContext& context, gfx::Rect rect) = 0;
        // Draws the view's layer tree at its own size in points.
        virtual void renderLayer(gfx::GraphicsContext& context) = 0;
    };

    static Ref<LMGpuUISource> create(Ref<View> view);

    const Ref<View>& view() const { return m_view; }
    // Whether a texture of unchanged size is drawn again at each transmission.
    bool shouldUpdateTexture { true };
    // When both sides are at least 1, the texture's size in pixels; otherwise it follows the view.
    gfx::Size textureSize;

    Ref<metal::Texture> texture() const;

    // Draws when needed, then sends. A view without area sends nothing.
    void transmitTexture(gpu::MediaTime sampleTime);

    struct PrivateTag { };
    LMGpuUISource(PrivateTag, Ref<View> view)
        : m_view(std::move(view))
    {
    }

private:
    std::optional<gfx::Size> pixelSize() const;
    bool draw(gfx::Size pixelSize);

    Ref<View> m_view;
    Ref<metal::Texture> _texture;
};

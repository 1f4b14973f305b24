#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "gpu/Forward.h"
#include "gpu/LMGpuImageConsumer.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"
#include "platform/metal/PixelFormat.h"
#include "platform/metal/RenderPassDescriptor.h"

// The on-screen end of a chain: draws every texture it receives at once, on the delivering thread, scaled to
// its own size by a content mode, turned by a quarter-turn rotation and optionally mirrored (mirroring also
// follows the front camera). It never draws on a timer. Drawing renders into an offscreen drawable the size
// of the texture; the presentation handler is where a window shows it stretched over the view's frame.
//
// Held in a Ref<> at the end of a chain; settings are written by callers on any thread. Its lock guards
// every field that a delivery writes and is held while it draws.
class LMGpuView final : public LMGpuImageConsumer {
public:
    enum class TextureRotation {
        rotate0Degrees,
        rotate90Degrees,
        rotate180Degrees,
        rotate270Degrees,
    };
    enum class TextureContentMode {
        aspectRatioFill,
        aspectRatioFit,
        stretch,
    };

    // A null device means the shared one.
    explicit LMGpuView(gfx::Rect frame, Ref<metal::Device> device = nullptr);
    ~LMGpuView() override;

    // Always paused: the view draws when a texture arrives or a draw is requested, never on a timer.
    bool isPaused() const { return true; }
    void setPaused(bool) { }

    gfx::Rect frame() const;
    void setFrame(gfx::Rect frame);

    // Pending settings: they take effect with the next drawn texture.
    bool mirroringSetting() const;
    void setMirroringSetting(bool);
    TextureRotation rotationSetting() const;
    void setRotationSetting(TextureRotation);
    TextureContentMode contentModeSetting() const;
    void setContentModeSetting(TextureContentMode);

    metal::PixelFormat colorPixelFormat() const { return m_colorPixelFormat; }
    metal::ClearColor clearColor() const;

    void addSource(const Ref<LMGpuImageSource>&) override { }
    void removeSource(const LMGpuImageSource&) override { }
    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) override;

    // The platform's draw request: draws the last texture again.
    void drawRect();
    // Forgets the texture: draws show nothing until a new one arrives.
    void clearDisplay();

    // Called on the drawing thread, outside the view's lock, with each presented drawable's texture (the
    // window's hook).
    void setPresentationHandler(std::function<void(const Ref<metal::Texture>&)> handler);
    // The last presented drawable's texture, for offscreen snapshots.
    Ref<metal::Texture> presentedTextureForTesting() const;
    // The coordinate buffers as last built (none before the first draw).
    Ref<metal::Buffer> vertexCoordinateBufferForTesting() const;
    Ref<metal::Buffer> textureCoordinateBufferForTesting() const;

    // The drawing maths. Half-extents (sx, sy) of the picture in clip space for a w x h texture in a view
    // of frameSize; none for a view without area, which shows nothing.
    static std::optional<std::array<float, 2>> halfExtents(TextureContentMode, TextureRotation, gfx::Size frameSize,
        std::int64_t textureWidth, std::int64_t textureHeight);
    // Bottom left, bottom right, top left, top right, as (x, y) pairs.
    static std::array<float, 8> vertexCoordinates(std::array<float, 2> halfExtents, bool mirrored);
    static std::array<float, 8> textureCoordinates(TextureRotation);

private:
    // Draws with the lock held; returns the drawable's texture once the device presented it.
    Ref<metal::Texture> draw();
    void present(const Ref<metal::Texture>& drawableTexture);
    void rebuildCoordinateBuffers(std::int64_t width, std::int64_t height);
    Ref<metal::RenderPipelineState> renderPipeline();

    Ref<metal::Device> m_device;
    gfx::Rect m_frame;
    metal::PixelFormat m_colorPixelFormat { metal::PixelFormat::BGRA8Unorm };
    metal::ClearColor m_clearColor { 0, 0, 0, 1 };

    gfx::Size frameSize;
    gfx::Size lastFrameSize;
    std::int64_t textureWidth { 0 };
    std::int64_t textureHeight { 0 };
    bool frontCamera { false };
    bool tempFrontCamera { false };
    bool textureMirroring { false };
    bool tempTextureMirroring { false };
    TextureRotation textureRotation { TextureRotation::rotate0Degrees };
    TextureRotation tempTextureRotation { TextureRotation::rotate0Degrees };
    TextureContentMode textureContentMode { TextureContentMode::aspectRatioFill };
    TextureContentMode tempTextureContentMode { TextureContentMode::aspectRatioFill };
    Ref<metal::Texture> texture;
    mutable std::mutex lock;

    std::optional<Ref<metal::RenderPipelineState>> m_renderPipeline;
    Ref<metal::Buffer> m_vertexCoordinateBuffer;
    Ref<metal::Buffer> m_textureCoordinateBuffer;

    mutable std::mutex m_presentationLock;
    std::function<void(const Ref<metal::Texture>&)> m_presentationHandler;
    Ref<metal::Texture> m_presentedTexture;
};

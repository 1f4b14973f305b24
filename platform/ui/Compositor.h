#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Size.h"
#include "platform/ui/LayerHost.h"

namespace gfx {
class BitmapContext;
class Image;
}

namespace ui {

class FrameDamage;
class Layer;

// Shows a layer tree: every change in the tree asks for a frame, requests are coalesced into at most one
// frame per kFrameInterval on the run loop, and a frame runs one layout pass and then renders the root layer
// into a bitmap at the screen's size and scale, at the clock's time. A frame repaints only what changed since
// the previous one over that frame's pixels (everything after a change of size or scale). While animations
// run, frames keep coming. The headless host and the window host both show this bitmap. Owned by its host;
// main thread only.
//
// A host whose frames nobody sees (a test) may paint only the frames something looks at: each frame still lays
// out and draws the layers' contents at its time, but the frame buffer is painted only when asked for (a
// snapshot, paintOwedFrame), as the last frame; the picture is the one painting every frame gives.
//
// Once no frame has come for kIdleInterval, the app is idle: freed memory noted meanwhile goes back to the system.
class Compositor final : public LayerHost {
public:
    static constexpr double kFrameInterval = 1.0 / 60;
    static constexpr double kIdleInterval = 2;

    // The run loop must outlive the compositor.
    Compositor(base::RunLoop&, Ref<Layer> root, gfx::Size sizeInPoints, double scale);
    ~Compositor() override;
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    Layer& rootLayer() const { return *m_root; }
    gfx::Size size() const { return m_size; }
    double scale() const { return m_scale; }
    void setSize(gfx::Size sizeInPoints, double scale);

    void layerTreeNeedsFrame() override;
    double displayScale() const override { return m_scale; }
    bool hasPendingFrameForTesting() const { return m_pendingFrame != 0; }
    // Lays out and renders now.
    void renderFrame();
    // Off by default: every frame is painted.
    void setPaintsOnlyWhenLooked(bool paintsOnlyWhenLooked) { m_paintsOnlyWhenLooked = paintsOnlyWhenLooked; }
    bool paintsOnlyWhenLooked() const { return m_paintsOnlyWhenLooked; }
    // Paints the last frame when it was left unpainted.
    void paintOwedFrame();
    // The last frame painted, or null before the first.
    gfx::BitmapContext* frameBuffer() const { return m_frameBuffer.get(); }
    // A copy of the last frame (rendering one first when none exists).
    Ref<gfx::Image> snapshot();
    // Frames laid out, painted or not, and the clock's time of the last.
    std::uint64_t frameCount() const { return m_frameCount; }
    double lastFrameTimeForTesting() const { return m_lastFrameTime; }
    std::uint64_t paintedFrameCountForTesting() const { return m_paintedFrameCount; }
    // Frames whose drawing failed and were painted again into a new buffer.
    std::uint64_t failedDrawingCountForTesting() const { return m_failedDrawingCount; }
    // The device rectangles the last painted frame repainted (none when nothing changed).
    const std::vector<gfx::IntRect>& lastDamage() const;
    // Every device rectangle whose pixels the last painted frame changed: the damage and what a scroll moved
    // rather than painted. A host showing a copy of the frame takes these again.
    const std::vector<gfx::IntRect>& lastChanges() const;
    // Called after each frame, for a window host to show it.
    void setFrameCallback(std::function<void(gfx::BitmapContext&)> callback) { m_frameCallback = std::move(callback); }

private:
    void scheduleFrame(double delay);
    void frame(bool paint);
    void paint(double time);

    base::RunLoop& m_runLoop;
    Ref<Layer> m_root;
    gfx::Size m_size;
    double m_scale;
    std::unique_ptr<gfx::BitmapContext> m_frameBuffer;
    std::unique_ptr<FrameDamage> m_damage;
    base::TimerId m_pendingFrame { 0 };
    base::TimerId m_idleTimer { 0 };
    double m_lastFrameTime { -1e9 };
    std::uint64_t m_frameCount { 0 };
    std::uint64_t m_paintedFrameCount { 0 };
    std::uint64_t m_failedDrawingCount { 0 };
    bool m_inFrame { false };
    bool m_paintsOnlyWhenLooked { false };
    bool m_paintOwed { false };
    // The tree asked for a frame since the last one laid out.
    bool m_changedSinceFrame { true };
    std::function<void(gfx::BitmapContext&)> m_frameCallback;
};

} // namespace ui

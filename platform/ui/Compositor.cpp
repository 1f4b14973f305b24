#include "platform/ui/Compositor.h"

#include <algorithm>
#include <cairo.h>

#include "platform/base/Log.h"
#include "platform/base/MemoryArenas.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/FrameDamage.h"

namespace ui {

namespace {

    void settleDisplayRequests(Layer& layer)
    {
        layer.displayIfNeeded();
        if (auto& mask = layer.mask())
            settleDisplayRequests(*mask);
        for (auto& sublayer : layer.sublayers())
            settleDisplayRequests(*sublayer);
    }

} // namespace

Compositor::Compositor(base::RunLoop& runLoop, Ref<Layer> root, gfx::Size sizeInPoints, double scale)
    : m_runLoop(runLoop)
    , m_root(std::move(root))
    , m_size(sizeInPoints)
    , m_scale(scale)
    , m_damage(std::make_unique<FrameDamage>())
{
    m_root->setHost(this);
}

Compositor::~Compositor()
{
    if (m_pendingFrame)
        m_runLoop.cancelTimer(m_pendingFrame);
    if (m_idleTimer)
        m_runLoop.cancelTimer(m_idleTimer);
    if (m_root->host() == this)
        m_root->setHost(nullptr);
}

void Compositor::setSize(gfx::Size sizeInPoints, double scale)
{
    if (sizeInPoints == m_size && scale == m_scale)
        return;
    m_size = sizeInPoints;
    m_scale = scale;
    m_frameBuffer = nullptr;
    layerTreeNeedsFrame();
}

void Compositor::layerTreeNeedsFrame()
{
    // Changes made while a frame lays out are drawn by that same frame.
    if (m_inFrame)
        return;
    m_changedSinceFrame = true;
    if (m_pendingFrame)
        return;
    scheduleFrame(std::max(0.0, m_lastFrameTime + kFrameInterval - m_runLoop.now()));
}

void Compositor::scheduleFrame(double delay)
{
    m_pendingFrame = m_runLoop.postAfter(delay, [this] {
        m_pendingFrame = 0;
        frame(!m_paintsOnlyWhenLooked);
    });
}

void Compositor::renderFrame()
{
    frame(true);
}

void Compositor::frame(bool paintNow)
{
    if (m_pendingFrame) {
        m_runLoop.cancelTimer(m_pendingFrame);
        m_pendingFrame = 0;
    }
    Ref<Layer> root = m_root;
    double now = m_runLoop.now();
    m_inFrame = true;
    m_changedSinceFrame = false;
    root->layoutIfNeeded();
    // A layout may ask for another of a layer the walk had passed; that is laid out in this frame too, once more
    // only, so a layer asking on every layout of its own cannot hold the frame.
    root->layoutIfNeeded();
    settleDisplayRequests(*root);
    if (paintNow)
        paint(now);
    else
        m_paintOwed = true;
    m_inFrame = false;
    m_lastFrameTime = now;
    ++m_frameCount;
    if (paintNow && m_frameCallback && m_frameBuffer)
        m_frameCallback(*m_frameBuffer);
    if (m_idleTimer) {
        m_runLoop.cancelTimer(m_idleTimer);
        m_idleTimer = 0;
    }
    if (root->hasRunningAnimationsInTree(now)) {
        scheduleFrame(kFrameInterval);
    } else if (!m_pendingFrame) {
        m_idleTimer = m_runLoop.postAfter(kIdleInterval, [this] {
            m_idleTimer = 0;
            base::returnNotedFreedMemory();
        });
    }
}

void Compositor::paint(double time)
{
    Layer& root = *m_root;
    // A drawing cairo could not do (memory for a group it ran out of, a singular matrix) leaves the frame's
    // context unusable for good: every later frame would draw nothing into it. Such a frame is painted whole
    // again into a new buffer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool newBuffer = !m_frameBuffer;
        if (!m_frameBuffer) {
            auto bitmap = gfx::BitmapContext::create(m_size, m_scale);
            if (bitmap.hasValue())
                m_frameBuffer = std::move(bitmap.value());
        }
        if (!m_frameBuffer)
            break;
        auto& context = m_frameBuffer->context();
        {
            gfx::GraphicsStateSaver saver(context);
            gfx::Rect bounds = root.bounds();
            context.translate(-bounds.origin.x, -bounds.origin.y);
            // Damage is found against the last painted frame, however many frames went unpainted since.
            m_damage->renderFrame(root, context, m_frameBuffer->pixelSize(), m_scale, time, newBuffer);
        }
        cairo_status_t status = cairo_status(context.cairo());
        if (status == CAIRO_STATUS_SUCCESS)
            break;
        base::log("a frame's drawing failed (", cairo_status_to_string(status), "): painting it again");
        ++m_failedDrawingCount;
        m_frameBuffer = nullptr;
    }
    m_paintOwed = false;
    ++m_paintedFrameCount;
}

void Compositor::paintOwedFrame()
{
    // A frame still to come lays out what changed since; it is painted when looked at.
    if (!m_paintOwed || m_changedSinceFrame)
        return;
    // Nothing changed since that frame (a frame to come may be owed to a running animation only), so
    // painting it now at its own time gives the picture it would have had.
    bool wasInFrame = m_inFrame;
    m_inFrame = true;
    paint(m_lastFrameTime);
    m_inFrame = wasInFrame;
    if (m_frameCallback && m_frameBuffer)
        m_frameCallback(*m_frameBuffer);
}

const std::vector<gfx::IntRect>& Compositor::lastDamage() const
{
    return m_damage->lastDamage();
}

const std::vector<gfx::IntRect>& Compositor::lastChanges() const
{
    return m_damage->lastChanges();
}

Ref<gfx::Image> Compositor::snapshot()
{
    if (!m_frameBuffer || m_pendingFrame)
        renderFrame();
    else
        paintOwedFrame();
    if (!m_frameBuffer)
        return nullptr;
    return m_frameBuffer->makeImage();
}

} // namespace ui

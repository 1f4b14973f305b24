/*
 * Draws incoming textures as one textured rectangle into an offscreen drawable and passes the
 * result to a presentation handler. A delivery or a draw request takes the lock, runs draw,
 * releases the lock and then presents. The setters store pending values, which draw compares with
 * those behind the current coordinate buffers, rebuilding the buffers when something differs. The
 * geometry lies in static functions without state: content mode and mirroring shape the corner
 * positions, and rotation picks the texture coordinates. A second lock guards the handler and the
 * last presented texture.
 */
#include "gpu/LMGpuView.h"

#include "gpu/LMGpuDevice.h"
#include "gpu/LMGpuTexture.h"
#include "gpu/detail/Locked.h"
#include "platform/metal/Buffer.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/Device.h"
#include "platform/metal/Drawable.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"
#include "platform/metal/RenderCommandEncoder.h"
#include "platform/metal/RenderPipelineDescriptor.h"
#include "platform/metal/Texture.h"

// lastFrameSize starts equal to frameSize, yet the first full draw still builds the coordinate
// buffers, because textureWidth and textureHeight start at zero and differ from those of a real
// texture.
LMGpuView::LMGpuView(gfx::Rect frame, Ref<metal::Device> device)
    : m_device(device ? std::move(device) : LMGpuDevice::sharedDevice())
    , m_frame(frame)
    , frameSize(frame.size)
    , lastFrameSize(frame.size)
{
}

LMGpuView::~LMGpuView() = default;

gfx::Rect LMGpuView::frame() const
{
    return gpu::detail::readLocked(lock, m_frame);
}

// Stores the new size without drawing; the next full draw finds that it differs from lastFrameSize
// and rebuilds the vertices.
void LMGpuView::setFrame(gfx::Rect frame)
{
    std::lock_guard guard(lock);
    m_frame = frame;
    frameSize = frame.size;
}

bool LMGpuView::mirroringSetting() const
{
    return gpu::detail::readLocked(lock, tempTextureMirroring);
}

void LMGpuView::setMirroringSetting(bool mirroring)
{
    gpu::detail::writeLocked(lock, tempTextureMirroring, mirroring);
}

LMGpuView::TextureRotation LMGpuView::rotationSetting() const
{
    return gpu::detail::readLocked(lock, tempTextureRotation);
}

void LMGpuView::setRotationSetting(TextureRotation rotation)
{
    gpu::detail::writeLocked(lock, tempTextureRotation, rotation);
}

LMGpuView::TextureContentMode LMGpuView::contentModeSetting() const
{
    return gpu::detail::readLocked(lock, tempTextureContentMode);
}

void LMGpuView::setContentModeSetting(TextureContentMode mode)
{
    gpu::detail::writeLocked(lock, tempTextureContentMode, mode);
}

metal::ClearColor LMGpuView::clearColor() const
{
    return gpu::detail::readLocked(lock, m_clearColor);
}

void LMGpuView::newTextureAvailable(const LMGpuTexture& received, LMGpuImageSource&)
{
    std::unique_lock guard(lock);
    texture = received.metalTexture();
    // Kept as a pending value like the settings, so a switch between front and back camera makes
    // draw rebuild the vertices.
    tempFrontCamera = received.cameraPosition() == gpu::CaptureDevicePosition::Front;
    auto presented = draw();
    guard.unlock();
    present(presented);
}

// Uses the texture kept from the last delivery, so a changed setting or frame can show without a
// new one. With no texture, draw returns null and nothing is presented.
void LMGpuView::drawRect()
{
    std::unique_lock guard(lock);
    auto presented = draw();
    guard.unlock();
    present(presented);
}

void LMGpuView::present(const Ref<metal::Texture>& drawableTexture)
{
    // Null means that draw had nothing to show or failed; the last presented texture then stays as
    // it was.
    if (!drawableTexture)
        return;
    std::function<void(const Ref<metal::Texture>&)> handler;
    {
        std::lock_guard guard(m_presentationLock);
        m_presentedTexture = drawableTexture;
        // Copied so that the handler runs without this lock too: it may replace itself or ask for
        // the presented texture without deadlock.
        handler = m_presentationHandler;
    }
    // Outside the view's lock, so the window may ask the view anything.
    if (handler)
        handler(drawableTexture);
}

void LMGpuView::clearDisplay()
{
    std::lock_guard guard(lock);
    // An empty size differs from every frame size that passes the area check in draw, so the next
    // full draw rebuilds the coordinates.
    lastFrameSize = {};
    texture = nullptr;
    // Later render passes clear to transparent black instead of the initial opaque black; a new
    // texture does not set this back.
    m_clearColor = { 0, 0, 0, 0 };
}

void LMGpuView::setPresentationHandler(std::function<void(const Ref<metal::Texture>&)> handler)
{
    std::lock_guard guard(m_presentationLock);
    m_presentationHandler = std::move(handler);
}

Ref<metal::Texture> LMGpuView::presentedTextureForTesting() const
{
    std::lock_guard guard(m_presentationLock);
    return m_presentedTexture;
}

Ref<metal::Buffer> LMGpuView::vertexCoordinateBufferForTesting() const
{
    return gpu::detail::readLocked(lock, m_vertexCoordinateBuffer);
}

Ref<metal::Buffer> LMGpuView::textureCoordinateBufferForTesting() const
{
    return gpu::detail::readLocked(lock, m_textureCoordinateBuffer);
}

Ref<metal::RenderPipelineState> LMGpuView::renderPipeline()
{
    // An empty optional means not tried yet. One that holds null means the attempt failed, and
    // later draws get that null without another try. The caller holds the view's lock.
    if (m_renderPipeline)
        return *m_renderPipeline;
    // Made once: a library without the two functions leaves the view unable to draw, not crashing.
    m_renderPipeline = Ref<metal::RenderPipelineState> {};
    auto library = m_device->makeDefaultLibrary();
    if (!library.hasValue())
        return nullptr;
    auto vertexFunction = library.value()->makeFunction("vertexPassThrough");
    auto fragmentFunction = library.value()->makeFunction("fragmentPassThrough");
    if (!vertexFunction.hasValue() || !fragmentFunction.hasValue())
        return nullptr;
    metal::RenderPipelineDescriptor descriptor;
    descriptor.label = "TexturePipeline";
    descriptor.vertexFunction = vertexFunction.value();
    descriptor.fragmentFunction = fragmentFunction.value();
    // Metal requires the pipeline's colour format to match the render target's; draw makes its
    // drawable from the same field.
    descriptor.colorPixelFormat = m_colorPixelFormat;
    auto pipeline = m_device->makeRenderPipelineState(descriptor);
    if (pipeline.hasValue())
        m_renderPipeline = std::move(pipeline).value();
    return *m_renderPipeline;
}

Ref<metal::Texture> LMGpuView::draw()
{
    // A view without area shows nothing, and its size must not be divided by.
    if (!texture || !(frameSize.width > 0) || !(frameSize.height > 0))
        return nullptr;
    // Stretched over the whole drawable, upright and unmirrored, a texture in the drawable's own format comes out
    // texel for texel as it went in. One that is only ever read (a still picture's pixels, a decoded frame) is
    // shown as it is: a canvas of thousands of pictures without effects draws and keeps no copy of each.
    if (tempTextureContentMode == TextureContentMode::stretch && tempTextureRotation == TextureRotation::rotate0Degrees
        && tempFrontCamera == tempTextureMirroring && texture->pixelFormat() == m_colorPixelFormat
        && texture->usage() == metal::TextureUsage::ShaderRead)
        return texture;
    // Fetched only after the direct return above, so a view whose textures all leave that way
    // never builds a pipeline.
    auto pipeline = renderPipeline();
    if (!pipeline)
        return nullptr;
    auto width = std::int64_t(texture->width());
    auto height = std::int64_t(texture->height());

    // The drawable has the texture's size; the window stretches it over the view.
    auto drawableTexture = m_device->makeTexture(metal::TextureDescriptor::texture2D(m_colorPixelFormat,
        texture->width(), texture->height(), metal::TextureUsage::ShaderRead | metal::TextureUsage::RenderTarget));
    if (!drawableTexture)
        return nullptr;
    // The device presents inside commit; the view shows the drawable once its lock is released.
    Ref<metal::Texture> presented;
    auto drawable = std::make_shared<metal::Drawable>(
        drawableTexture, [&presented](const Ref<metal::Texture>& shown) { presented = shown; });
    auto commandBuffer = LMGpuDevice::sharedCommandQueue()->makeCommandBuffer();
    if (!commandBuffer)
        return nullptr;

    // The coordinates depend on these values alone, so successive frames of one size reuse the
    // buffers.
    if (frameSize != lastFrameSize || width != textureWidth || height != textureHeight || frontCamera != tempFrontCamera
        || textureMirroring != tempTextureMirroring || textureRotation != tempTextureRotation
        || textureContentMode != tempTextureContentMode)
        rebuildCoordinateBuffers(width, height);
    if (!m_vertexCoordinateBuffer || !m_textureCoordinateBuffer)
        return nullptr;

    // The clear colour fills what the rectangle leaves uncovered, such as the bars beside an
    // aspect-fit picture.
    metal::RenderPassDescriptor pass { drawableTexture, metal::LoadAction::Clear, m_clearColor };
    auto encoder = commandBuffer->makeRenderCommandEncoder(pass);
    if (!encoder)
        return nullptr;
    commandBuffer->setLabel("RenderPassThroughCommand");
    encoder->setLabel("RenderPassThroughEncoder");
    encoder->setRenderPipelineState(pipeline);
    // Slot 0 holds positions and slot 1 texture coordinates. Both list the corners in the same
    // order, so they must be changed together.
    encoder->setVertexBuffer(m_vertexCoordinateBuffer, 0, 0);
    encoder->setVertexBuffer(m_textureCoordinateBuffer, 0, 1);
    encoder->setFragmentTexture(texture, 0);
    // A strip of four corners makes two triangles, from corners 0, 1, 2 and 1, 2, 3. Listing the
    // corners around the edge instead would not fill the rectangle.
    encoder->drawPrimitives(metal::PrimitiveType::TriangleStrip, 0, 4);
    encoder->endEncoding();
    commandBuffer->present(drawable);
    commandBuffer->commit();
    // Still null if the drawable's callback did not run, in which case nothing is presented.
    return presented;
}

// Takes over the pending values first and computes from those copies, so the comparison in draw
// describes the buffers as last built. The caller holds the lock.
void LMGpuView::rebuildCoordinateBuffers(std::int64_t width, std::int64_t height)
{
    lastFrameSize = frameSize;
    textureWidth = width;
    textureHeight = height;
    frontCamera = tempFrontCamera;
    textureMirroring = tempTextureMirroring;
    textureRotation = tempTextureRotation;
    textureContentMode = tempTextureContentMode;

    auto extents = halfExtents(textureContentMode, textureRotation, frameSize, width, height);
    if (!extents) {
        m_vertexCoordinateBuffer = nullptr;
        m_textureCoordinateBuffer = nullptr;
        return;
    }
    // Mirrors when exactly one of the two is true: a front camera is mirrored with the setting off
    // and upright with it on, and other textures the other way round.
    auto vertices = vertexCoordinates(*extents, frontCamera != textureMirroring);
    auto coordinates = textureCoordinates(textureRotation);
    // New buffers replace the old ones instead of being written over them, so a buffer fetched
    // earlier keeps its contents. Each holds 8 floats, 32 bytes.
    m_vertexCoordinateBuffer = m_device->makeBuffer(vertices.data(), sizeof(vertices));
    m_textureCoordinateBuffer = m_device->makeBuffer(coordinates.data(), sizeof(coordinates));
}

// An extent of 1 reaches the view's edge, less leaves a bar and more is cut off. One axis always
// gets 1; the other gets the ratio of the two scales.
std::optional<std::array<float, 2>> LMGpuView::halfExtents(
    TextureContentMode mode, TextureRotation rotation, gfx::Size frameSize, std::int64_t width, std::int64_t height)
{
    // Written as a negated comparison so that NaN is refused as well as zero and negative sizes.
    if (!(frameSize.width > 0) || !(frameSize.height > 0))
        return std::nullopt;
    // A texture without size falls back to the full view, which also avoids dividing by zero
    // below.
    if (mode == TextureContentMode::stretch || width < 1 || height < 1)
        return std::array<float, 2> { 1, 1 };
    // A quarter turn swaps the picture's sides: a 1920 by 1080 texture counts as 1080 by 1920, and
    // so exactly fills a view of that size.
    bool quarterTurn = rotation == TextureRotation::rotate90Degrees || rotation == TextureRotation::rotate270Degrees;
    double pictureWidth = double(quarterTurn ? height : width);
    double pictureHeight = double(quarterTurn ? width : height);
    float rw = float(frameSize.width / pictureWidth);
    float rh = float(frameSize.height / pictureHeight);
    // For a 400 by 400 texture in a 100 by 200 view, rw is 0.25 and rh is 0.5. Fill gives { 2, 1
    // }, cutting off half the width; fit gives { 1, 0.5 }, leaving bars above and below.
    if (mode == TextureContentMode::aspectRatioFill)
        return rw < rh ? std::array<float, 2> { rh / rw, 1 } : std::array<float, 2> { 1, rw / rh };
    return rw < rh ? std::array<float, 2> { 1, rw / rh } : std::array<float, 2> { rh / rw, 1 };
}

std::array<float, 8> LMGpuView::vertexCoordinates(std::array<float, 2> extents, bool mirrored)
{
    // Negating x swaps the left and right corners while the texture coordinates stay put, so the
    // flip is across the screen whatever the rotation. Extents { 1, 0.5 } mirrored start at (1,
    // -0.5) instead of (-1, -0.5).
    float sx = mirrored ? -extents[0] : extents[0];
    float sy = extents[1];
    return { -sx, -sy, sx, -sy, -sx, sy, sx, sy };
}

// Pairs follow the corner order of vertexCoordinates, with v growing downwards, so upright puts
// (0, 1) at the bottom left. Rotation is clockwise: at 90 degrees the top right corner gets (0,
// 0), the texture's top left.
std::array<float, 8> LMGpuView::textureCoordinates(TextureRotation rotation)
{
    switch (rotation) {
    case TextureRotation::rotate0Degrees:
        return { 0, 1, 1, 1, 0, 0, 1, 0 };
    case TextureRotation::rotate90Degrees:
        return { 1, 1, 1, 0, 0, 1, 0, 0 };
    case TextureRotation::rotate180Degrees:
        return { 1, 0, 0, 0, 1, 1, 0, 1 };
    case TextureRotation::rotate270Degrees:
        return { 0, 0, 0, 1, 1, 0, 1, 1 };
    }
    // Reached only by a value outside the four enumerators; all corners then share the coordinate
    // (0, 0).
    return {};
}

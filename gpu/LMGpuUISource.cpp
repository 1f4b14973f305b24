/*
 * Draws a live view into an RGBA texture and sends it with the caller's time. Each transmission
 * settles the pixel size, replaces the texture if that size changed, draws through a temporary
 * bitmap when needed, and calls the consumers after releasing the lock. While the size holds, the
 * same texture is drawn over, so one kept from an earlier send shows the later picture.
 */
#include "gpu/LMGpuUISource.h"

#include <algorithm>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuDevice.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/detail/Locked.h"
#include "platform/base/Assert.h"
#include "platform/base/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"

Ref<LMGpuUISource> LMGpuUISource::create(Ref<View> view)
{
    return std::make_shared<LMGpuUISource>(PrivateTag {}, std::move(view));
}

Ref<metal::Texture> LMGpuUISource::texture() const
{
    return gpu::detail::readLocked(lock, _texture);
}

// A fixed size counts only if both sides reach 1; otherwise points are multiplied by the scale, so
// a 100 by 50 view at scale 2 gives 200 by 100. No value means less than one pixel on a side.
std::optional<gfx::Size> LMGpuUISource::pixelSize() const
{
    if (textureSize.width >= 1 && textureSize.height >= 1)
        return textureSize;
    auto bounds = m_view->bounds();
    double scale = m_view->contentScaleFactor();
    gfx::Size size { bounds.width() * scale, bounds.height() * scale };
    if (size.width >= 1 && size.height >= 1)
        return size;
    return std::nullopt;
}

void LMGpuUISource::transmitTexture(gpu::MediaTime sampleTime)
{
    std::unique_lock guard(lock);
    auto size = pixelSize();
    // A view without area has nothing to show, and the layer fallback would divide by its size.
    auto bounds = m_view->bounds();
    if (!size || !(bounds.width() > 0) || !(bounds.height() > 0))
        return;
    // Fractions are cut off: 100.7 becomes 100 texels, while draw still gets 100.7 and lets the
    // excess fall outside.
    auto width = std::size_t(size->width);
    auto height = std::size_t(size->height);

    bool mustDraw = shouldUpdateTexture;
    if (!_texture || _texture->width() != width || _texture->height() != height) {
        auto texture = LMGpuDevice::sharedDevice()->makeTexture(metal::TextureDescriptor::texture2D(
            metal::PixelFormat::RGBA8Unorm, width, height, metal::TextureUsage::ShaderRead));
        if (!texture)
            return;
        _texture = std::move(texture);
        // A new texture has no picture yet, so it is drawn even when shouldUpdateTexture is off.
        mustDraw = true;
    }
    if (mustDraw && !draw(*size))
        return;

    auto receivers = _consumers.items();
    LMGpuDefaultTexture value(_texture, sampleTime);
    guard.unlock();
    for (auto& consumer : receivers)
        consumer->newTextureAvailable(value, *this);
}

// Needs _texture set and the lock held by the caller. False means nothing was written to the
// texture.
bool LMGpuUISource::draw(gfx::Size size)
{
    auto width = int(_texture->width());
    auto height = int(_texture->height());
    auto bitmap = gfx::BitmapContext::createWithPixels({ width, height });
    if (!bitmap.hasValue()) {
        base::log("Can not create CGContext for view snapshot");
        return false;
    }
    // The bitmap's origin is already the top left, so rows land top first without a flip.
    auto& context = bitmap.value()->context();
    context.setInterpolationQuality(gfx::InterpolationQuality::None);
    if (!m_view->drawHierarchy(context, { 0, 0, size.width, size.height })) {
        auto bounds = m_view->bounds();
        context.setInterpolationQuality(gfx::InterpolationQuality::Default);
        // renderLayer works in points, so the context is scaled first: 200 pixels over 100 points
        // gives 2. The caller has ruled out bounds of zero.
        context.scale(size.width / bounds.width(), size.height / bounds.height());
        m_view->renderLayer(context);
    }
    auto image = bitmap.value()->makeImage();
    if (!image) {
        base::log("Can not get CGContext data for view snapshot");
        return false;
    }
    // The bitmap was made with the texture's own width and height, so the rows fit.
    image->copyRGBA(_texture->data(), _texture->bytesPerRow(), gfx::AlphaFormat::Premultiplied);
    return true;
}

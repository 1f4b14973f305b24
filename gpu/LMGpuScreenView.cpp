#include "gpu/LMGpuScreenView.h"

#include <bit>
#include <cairo.h>
#include <utility>
#include <vector>

#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Texture.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerState.h"

namespace {

cairo_user_data_key_t kDrawableKey;

// Every pixel a valid premultiplied one (no colour above its alpha), as an image must hold.
bool isValidPremultiplied(const metal::Texture& texture)
{
    for (std::size_t y = 0; y < texture.height(); ++y) {
        const std::uint8_t* p = texture.row(y);
        for (std::size_t x = 0; x < texture.width(); ++x, p += 4) {
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
                return false;
        }
    }
    return true;
}

// The drawn pixels shown as they lie, without a copy: a BGRA drawable is laid out as the image's own pixels
// on a little-endian machine. Each draw makes a new drawable and nobody writes to one once it is presented,
// so the image may keep it. Null when the pixels are not in that form.
Ref<gfx::Image> sharedImageOf(const Ref<metal::Texture>& texture)
{
    if constexpr (std::endian::native != std::endian::little)
        return nullptr;
    auto width = int(texture->width());
    auto height = int(texture->height());
    if (texture->pixelFormat() != metal::PixelFormat::BGRA8Unorm || width < 1 || height < 1
        || texture->bytesPerRow() != std::size_t(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        || !isValidPremultiplied(*texture))
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        texture->data(), CAIRO_FORMAT_ARGB32, width, height, int(texture->bytesPerRow()));
    auto* kept = new Ref<metal::Texture>(texture);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(
               surface, &kDrawableKey, kept, [](void* data) { delete static_cast<Ref<metal::Texture>*>(data); })
            != CAIRO_STATUS_SUCCESS) {
        delete kept;
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return gfx::Image::adoptSurface(surface);
}

Ref<gfx::Image> copiedImageOf(const metal::Texture& texture)
{
    auto width = texture.width();
    auto height = texture.height();
    std::vector<std::uint8_t> pixels(width * height * 4);
    texture.getBytes(pixels.data(), width * 4, metal::Region::make2D(0, 0, width, height));
    // Images are made from RGBA.
    if (texture.pixelFormat() == metal::PixelFormat::BGRA8Unorm) {
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            std::swap(pixels[i], pixels[i + 2]);
    }
    auto image
        = gfx::Image::fromRGBA(pixels.data(), { int(width), int(height) }, width * 4, gfx::AlphaFormat::Premultiplied);
    if (!image.hasValue()) {
        base::log("Can not show the drawn texture: " + image.error().toString());
        return nullptr;
    }
    return image.value();
}

} // namespace

Ref<LMGpuScreenView> LMGpuScreenView::create(gfx::Rect frame, Ref<metal::Device> device)
{
    auto view = std::make_shared<LMGpuScreenView>(frame);
    view->m_gpuView = std::make_shared<LMGpuView>(frame, std::move(device));
    view->layer().setContentsGravity(ui::ContentsGravity::Resize);
    WeakRef<LMGpuScreenView> weakView = std::static_pointer_cast<LMGpuScreenView>(view->shared_from_this());
    view->m_gpuView->setPresentationHandler([weakView](const Ref<metal::Texture>& texture) {
        if (!texture)
            return;
        // A still picture shown untouched: the picture itself, shared with every view showing it.
        auto image = LMGpuStaticImageSource::pictureReadBy(texture);
        if (!image)
            image = sharedImageOf(texture);
        if (!image)
            image = copiedImageOf(*texture);
        if (!image)
            return;
        base::DispatchQueue::main().async([weakView, image] {
            if (auto view = weakView.lock())
                view->layer().setContents(image);
        });
    });
    return view;
}

LMGpuScreenView::LMGpuScreenView(gfx::Rect frame)
    : ui::View(frame)
{
}

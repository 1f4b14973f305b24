#include "gpu/LMGpuScreenView.h"

#include <utility>
#include <vector>

#include "gpu/LMGpuView.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Texture.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerState.h"

Ref<LMGpuScreenView> LMGpuScreenView::create(gfx::Rect frame, Ref<metal::Device> device)
{
    auto view = std::make_shared<LMGpuScreenView>(frame);
    view->m_gpuView = std::make_shared<LMGpuView>(frame, std::move(device));
    view->layer().setContentsGravity(ui::ContentsGravity::Resize);
    WeakRef<LMGpuScreenView> weakView = std::static_pointer_cast<LMGpuScreenView>(view->shared_from_this());
    view->m_gpuView->setPresentationHandler([weakView](const Ref<metal::Texture>& texture) {
        if (!texture)
            return;
        // The drawable is reused by the next draw, so its pixels are taken now.
        auto width = texture->width();
        auto height = texture->height();
        std::vector<std::uint8_t> pixels(width * height * 4);
        texture->getBytes(pixels.data(), width * 4, metal::Region::make2D(0, 0, width, height));
        // Images are made from RGBA.
        if (texture->pixelFormat() == metal::PixelFormat::BGRA8Unorm) {
            for (std::size_t i = 0; i < pixels.size(); i += 4)
                std::swap(pixels[i], pixels[i + 2]);
        }
        auto image = gfx::Image::fromRGBA(
            pixels.data(), { int(width), int(height) }, width * 4, gfx::AlphaFormat::Premultiplied);
        if (!image.hasValue()) {
            base::log("Can not show the drawn texture: " + image.error().toString());
            return;
        }
        base::DispatchQueue::main().async([weakView, image = image.value()] {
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

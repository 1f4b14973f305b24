/*
 * Builds the file address of a shape's SVG and draws such a file into an image. An address from
 * shapeAddress goes to loadShape, which checks it on the calling thread, reads and renders on a
 * global queue, then answers through the callback.
 */
#include "cutout/screens/LMCutoutShapeFiles.h"

#include <cstdint>
#include <span>

#include "platform/base/Bundle.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/PercentEncoding.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RenderSvg.h"

namespace cutoutshapes {

namespace {

    constexpr int64_t kPixelLimit = 8192LL * 8192;
    constexpr size_t kMaximumFileBytes = 4 * 1024 * 1024;

} // namespace

std::string basePath()
{
    return base::Url::fileUrl(base::Bundle::main().resourcePath() / "cutout_shapes", true).absoluteString();
}

std::string shapeAddress(const std::string& basePath, size_t item, bool full)
{
    // Files count from 1 and list items from 0, so item 0 becomes "cutout shapes_1.svg".
    std::string address = basePath + "cutout shapes_" + std::to_string(item + 1) + ".svg";
    if (full)
        address += "?full=true";
    return base::percentEncode(address, base::UrlAllowed::Query);
}

void loadShape(const std::string& address, gfx::Size size, std::function<void(Ref<gfx::Image>)> done)
{
    auto url = base::Url::parse(address);
    // A bad address or an empty size is answered with null at once, before loadShape returns;
    // later answers arrive through the main queue.
    if (!url || !url->isFileUrl() || size.width <= 0 || size.height <= 0) {
        done(nullptr);
        return;
    }
    base::DispatchQueue::global().async([path = url->path(), size, done = std::move(done)]() mutable {
        Ref<gfx::Image> image;
        if (auto bytes = base::readFile(path, kMaximumFileBytes); bytes.hasValue()) {
            auto data = std::span(reinterpret_cast<const uint8_t*>(bytes.value().data()), bytes.value().size());
            if (auto drawn = gfx::renderSvg(data, size, kPixelLimit); drawn.hasValue())
                image = drawn.value();
        }
        // A failed read or drawing leaves the image null, and done still runs.
        base::DispatchQueue::main().async([image, done = std::move(done)] { done(image); });
    });
}

} // namespace cutoutshapes

#include "photoedit/BundleImages.h"

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"

namespace photoedit {

namespace {
    // Icons are a few kilobytes; this only keeps a stray large file from being read.
    constexpr std::size_t kMaximumIconBytes = 4 * 1024 * 1024;
    constexpr std::int64_t kMaximumIconPixels = 1024 * 1024;
} // namespace

Ref<gfx::Image> bundleImageNamed(std::string_view name)
{
    if (name.empty())
        return nullptr;
    auto bundle = base::Bundle::main();
    for (auto* suffix : { "@3x", "@2x", "" }) {
        if (auto path = bundle.pathForResource(std::string(name) + suffix, "png", "images")) {
            if (auto image = gfx::decodeImageFile(*path); image.hasValue())
                return image.value();
        }
    }
    if (auto path = bundle.pathForResource(name, "svg", "images")) {
        auto bytes = base::readFile(*path, kMaximumIconBytes);
        if (!bytes.hasValue())
            return nullptr;
        auto& text = bytes.value();
        std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        if (auto image = gfx::renderSvg(data, gfx::Size { 0, 0 }, kMaximumIconPixels); image.hasValue())
            return image.value();
    }
    return nullptr;
}

} // namespace photoedit

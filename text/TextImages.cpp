#include "text/TextImages.h"

#include <span>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"

namespace {

// Bundle artwork is small; anything larger is not ours.
constexpr int64_t kPixelLimit = 4096 * 4096;

} // namespace

Ref<gfx::Image> textImageNamed(std::string_view name)
{
    if (name.empty())
        return nullptr;
    auto bundle = base::Bundle::main();
    std::string stem(name);
    // A name with an extension asks for that file first; the bundle's artwork may be the same picture as SVG.
    if (stem.size() > 4 && (stem.ends_with(".png") || stem.ends_with(".svg")))
        stem.resize(stem.size() - 4);
    for (std::string_view candidate : { std::string_view("png"), std::string_view("svg") }) {
        auto path = bundle.pathForResource(stem, candidate, "images");
        if (!path)
            continue;
        if (candidate == "png") {
            auto image = gfx::decodeImageFile(*path);
            if (image.hasValue())
                return image.value();
            continue;
        }
        auto bytes = base::readFile(*path);
        if (!bytes.hasValue())
            continue;
        auto& data = bytes.value();
        auto image
            = gfx::renderSvg(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), {}, kPixelLimit);
        if (image.hasValue())
            return image.value();
    }
    return nullptr;
}

/*
 * Finds artwork in the bundle's images folder, either at its natural size or drawn for a given
 * size in points. Both lookups reduce the name to a stem; the sized one tries the SVG first and
 * falls back to the plain one, which tries the PNG first. Sized results go into a static map
 * without a lock, so those calls must stay on one thread.
 */
#include "text/TextImages.h"

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <tuple>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/ui/window/Screen.h"

namespace {

// Bundle artwork is small; anything larger is not ours.
constexpr int64_t kPixelLimit = 4096 * 4096;

// "star.png" and "star.svg" both give "star". The size test leaves a bare ".png" whole, so the
// stem is not emptied; the match is case-sensitive.
std::string stemOf(std::string_view name)
{
    std::string stem(name);
    if (stem.size() > 4 && (stem.ends_with(".png") || stem.ends_with(".svg")))
        stem.resize(stem.size() - 4);
    return stem;
}

Ref<gfx::Image> renderBundleSvg(const std::filesystem::path& path, gfx::Size pixelSize)
{
    auto bytes = base::readFile(path);
    if (!bytes.hasValue())
        return nullptr;
    auto& data = bytes.value();
    auto image
        = gfx::renderSvg(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), pixelSize, kPixelLimit);
    return image.hasValue() ? image.value() : nullptr;
}

} // namespace

Ref<gfx::Image> textImageNamed(std::string_view name)
{
    if (name.empty())
        return nullptr;
    auto bundle = base::Bundle::main();
    // A name with an extension asks for that file first; the bundle's artwork may be the same picture as SVG.
    std::string stem = stemOf(name);
    for (std::string_view candidate : { std::string_view("png"), std::string_view("svg") }) {
        auto path = bundle.pathForResource(stem, candidate, "images");
        if (!path)
            continue;
        if (candidate == "png") {
            auto image = gfx::decodeImageFile(*path);
            if (image.hasValue())
                return image.value();
            // A PNG that is found but can't be decoded does not end the search: the SVG gets its
            // turn.
            continue;
        }
        if (auto image = renderBundleSvg(*path, {}))
            return image;
    }
    return nullptr;
}

Ref<gfx::Image> textImageNamed(std::string_view name, gfx::Size pointSize)
{
    if (name.empty() || pointSize.width <= 0 || pointSize.height <= 0)
        return textImageNamed(name);
    double scale = ui::Screen::main().scale();
    std::string stem = stemOf(name);
    static std::map<std::tuple<std::string, double, double, double>, Ref<gfx::Image>> s_drawn;
    // The scale is part of the key, so another scale gets its own drawing: 20 by 10 points at
    // scale 3 is drawn at 60 by 30 pixels.
    auto key = std::tuple { stem, pointSize.width, pointSize.height, scale };
    if (auto found = s_drawn.find(key); found != s_drawn.end())
        return found->second;
    Ref<gfx::Image> image;
    if (auto path = base::Bundle::main().pathForResource(stem, "svg", "images")) {
        // Drawn from the vector at the pixels it covers: a small bitmap scaled up would blur.
        if (auto drawn = renderBundleSvg(*path, { pointSize.width * scale, pointSize.height * scale }))
            image = drawn->withScaleAndOrientation(scale, gfx::ImageOrientation::Up);
    }
    if (!image)
        image = textImageNamed(name);
    // A null result is stored too, so a missing image is not looked up again for the same key.
    s_drawn.emplace(key, image);
    return image;
}

/*
 * Loads named editor icons from the bundle's images folder and keeps each result in a map that
 * lives as long as the process. An SVG is rendered at the screen's pixel density, and a PNG is
 * decoded only when no SVG of that name exists.
 */
#include "editor/screens/BundleImages.h"

#include <map>
#include <span>
#include <string>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/ui/window/Screen.h"

namespace {

// Icons are small; the limit only guards against a broken file asking for a huge bitmap.
constexpr std::int64_t kIconPixelLimit = 1024 * 1024;

}

Ref<gfx::Image> editorBundleImage(std::string_view name, double side)
{
    static std::map<std::pair<std::string, double>, Ref<gfx::Image>> s_images;
    // The side is part of the key because an SVG is drawn afresh for each size.
    auto key = std::pair { std::string(name), side };
    if (auto it = s_images.find(key); it != s_images.end())
        return it->second;
    Ref<gfx::Image> image;
    double scale = ui::Screen::main().scale();
    if (name.empty()) {
        // No image for an empty name.
    } else if (auto path = base::Bundle::main().pathForResource(name, "svg", "images")) {
        if (auto bytes = base::readFile(*path, 1 << 20); bytes.hasValue()) {
            auto& text = bytes.value();
            // At side 30 on a screen of scale 2 this renders 60 by 60 pixels, and tagging the
            // result with scale 2 makes it 30 points again.
            auto rendered = gfx::renderSvg(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                { side * scale, side * scale }, kIconPixelLimit);
            if (rendered.hasValue())
                image = rendered.value()->withScaleAndOrientation(scale, gfx::ImageOrientation::Up);
        }
    } else if (auto png = base::Bundle::main().pathForResource(name, "png", "images")) {
        if (auto decoded = gfx::decodeImageFile(*png); decoded.hasValue())
            image = decoded.value();
    }
    // A null result is stored too, so a missing or unreadable image is not looked up again.
    s_images.emplace(key, image);
    return image;
}

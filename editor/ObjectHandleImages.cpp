/*
 * Renders a named SVG from the bundle into a handle picture once and answers later requests for
 * that name from a static map.
 */
#include "editor/ObjectHandleImages.h"

#include <map>
#include <span>
#include <string>

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/ui/window/Screen.h"

namespace {

// Handles are 30 points square; drawing them at that size keeps their lines crisp.
constexpr double kHandleSide = 30;
constexpr std::int64_t kHandlePixelLimit = 512 * 512;

}

Ref<gfx::Image> objectHandleImage(std::string_view name)
{
    static std::map<std::string, Ref<gfx::Image>, std::less<>> s_images;
    if (auto it = s_images.find(name); it != s_images.end())
        return it->second;
    Ref<gfx::Image> image;
    if (auto path = base::Bundle::main().pathForResource(name, "svg", "images")) {
        if (auto bytes = base::readFile(*path, 1 << 20); bytes.hasValue()) {
            auto& text = bytes.value();
            double scale = ui::Screen::main().scale();
            // At a screen scale of 2 this renders 60 x 60 pixels, and tagging the result with
            // scale 2 below brings it back to 30 points.
            auto rendered = gfx::renderSvg(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                { kHandleSide * scale, kHandleSide * scale }, kHandlePixelLimit);
            if (rendered.hasValue())
                image = rendered.value()->withScaleAndOrientation(scale, gfx::ImageOrientation::Up);
        }
    }
    // A null image is stored too, so a name that was missing or failed to render is not tried
    // again while the app runs.
    s_images.emplace(std::string(name), image);
    return image;
}

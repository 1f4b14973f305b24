/*
 * Turns a named icon from the app bundle into an image and remembers the result. A look-up that
 * misses the static cache goes to render, which prefers an SVG, writes the colour into its text
 * and rasterises it at the screen's scale. Without an SVG it falls back to decoding a PNG,
 * provided no colour was asked for. Each failure along the way gives a null image.
 */
#include "platform/ui/controls/BundleSymbols.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

namespace ui {

namespace {

    // Icons are small; the limit only guards against a broken file asking for a huge bitmap.
    constexpr std::int64_t kIconPixelLimit = 1024 * 1024;

    // Clamps each channel to 0 through 1 and rounds to the nearest byte: 0.5 gives 128, written as
    // 80. Alpha is not carried over.
    std::string hexColor(gfx::Color color)
    {
        auto byte = [](double value) { return unsigned(std::clamp(value, 0.0, 1.0) * 255 + 0.5); };
        // Room for the hash sign, six digits and the terminating null.
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(color.red), byte(color.green), byte(color.blue));
        return text;
    }

    Ref<gfx::Image> render(std::string_view name, double side, const std::optional<gfx::Color>& color)
    {
        if (name.empty())
            return nullptr;
        auto path = base::Bundle::main().pathForResource(std::string(name), "svg", "images");
        if (!path) {
            // Some pictures ship only as PNG; they carry their own scale.
            auto png = color ? std::nullopt : base::Bundle::main().pathForResource(std::string(name), "png", "images");
            if (!png)
                return nullptr;
            auto decoded = gfx::decodeImageFile(*png);
            return decoded.hasValue() ? decoded.value() : nullptr;
        }
        auto bytes = base::readFile(*path, 1 << 20);
        if (!bytes.hasValue())
            return nullptr;
        std::string text = bytes.value();
        std::string hex = hexColor(color.value_or(gfx::Color::black()));
        // The search resumes where the last replacement was made. The hex text cannot contain the
        // searched word, whose length is the 12 here, so the loop ends.
        for (size_t at = text.find("currentColor"); at != std::string::npos; at = text.find("currentColor", at))
            text.replace(at, 12, hex);
        double scale = Screen::main().scale();
        // Rendered in pixels, then labelled with the scale: a side of 24 on a screen of scale 2
        // gives a 48 by 48 bitmap that still measures 24 points.
        auto rendered = gfx::renderSvg(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
            { side * scale, side * scale }, kIconPixelLimit);
        if (!rendered.hasValue())
            return nullptr;
        return rendered.value()->withScaleAndOrientation(scale, gfx::ImageOrientation::Up);
    }

} // namespace

Ref<gfx::Image> bundleSymbolImage(std::string_view name, double side, std::optional<gfx::Color> color)
{
    using Key = std::tuple<std::string, double, std::string>;
    static std::map<Key, Ref<gfx::Image>> s_images;
    // A missing colour is kept apart from explicit black, since only a call without a colour may
    // end up with a PNG.
    Key key { std::string(name), side, color ? hexColor(*color) : std::string() };
    if (auto it = s_images.find(key); it != s_images.end())
        return it->second;
    auto image = render(name, side, color);
    // Null results are stored too, so a missing icon is searched for once per key.
    s_images.emplace(std::move(key), image);
    return image;
}

} // namespace ui

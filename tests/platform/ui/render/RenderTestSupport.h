#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "tests/support/TempHome.h"

namespace ui::testing {

// Renders a layer tree (in the root's bounds space) into a transparent bitmap of `size` points at `scale`.
inline Ref<gfx::Image> renderLayer(Layer& root, gfx::Size size, double scale, double time = 0)
{
    auto bitmap = gfx::BitmapContext::create(size, scale).value();
    root.renderInContext(bitmap->context(), time);
    return bitmap->makeImage();
}

// The straight (unpremultiplied) colour of a pixel, rounded to bytes, as "r,g,b,a".
inline std::string pixelString(const gfx::Image& image, int x, int y)
{
    gfx::Pixel p = image.pixelAt(x, y);
    auto unpremultiply = [&](uint8_t channel) { return p.a ? (channel * 255 + p.a / 2) / p.a : 0; };
    std::ostringstream out;
    out << unpremultiply(p.r) << "," << unpremultiply(p.g) << "," << unpremultiply(p.b) << "," << int(p.a);
    return out.str();
}

// Compares with tests/fixtures/ui/<name>.png within `tolerance` per premultiplied channel. With
// VANTOR_UPDATE_GOLDENS=1 in the environment the golden is (re)written instead: goldens change only on
// purpose.
inline ::testing::AssertionResult matchesGolden(const gfx::Image& image, const std::string& name, int tolerance = 3)
{
    auto path = testing_support::fixturePath("ui/" + name + ".png");
    if (const char* update = std::getenv("VANTOR_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        auto bytes = gfx::encodePng(image);
        if (!bytes.hasValue())
            return ::testing::AssertionFailure() << "cannot encode " << name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.value().data()), long(bytes.value().size()));
        return ::testing::AssertionSuccess();
    }
    auto golden = gfx::decodeImageFile(path);
    if (!golden.hasValue())
        return ::testing::AssertionFailure() << "no golden " << path << ": " << golden.error().toString();
    auto& expected = *golden.value();
    if (expected.pixelSize() != image.pixelSize())
        return ::testing::AssertionFailure() << name << ": size differs from the golden";
    int worst = 0;
    int worstX = 0;
    int worstY = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            gfx::Pixel a = image.pixelAt(x, y);
            gfx::Pixel b = expected.pixelAt(x, y);
            int difference
                = std::max({ std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a) });
            if (difference > worst) {
                worst = difference;
                worstX = x;
                worstY = y;
            }
        }
    }
    if (worst > tolerance)
        return ::testing::AssertionFailure()
            << name << ": pixel (" << worstX << ", " << worstY << ") differs by " << worst;
    return ::testing::AssertionSuccess();
}

} // namespace ui::testing

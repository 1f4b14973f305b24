#pragma once

#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"

namespace ui::testing {

// A layer at the frame with nothing drawn in it.
inline Ref<Layer> plainLayer(gfx::Rect frame)
{
    auto layer = Layer::create();
    layer->setFrame(frame);
    return layer;
}

// A layer at the frame filled with the colour.
inline Ref<Layer> solid(gfx::Rect frame, gfx::Color color)
{
    auto layer = plainLayer(frame);
    layer->setBackgroundColor(color);
    return layer;
}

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

} // namespace ui::testing

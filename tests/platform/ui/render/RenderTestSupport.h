#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/LayerRenderer.h"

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

// The tree drawn afresh with every part painted and nothing kept: what the renderer's shortcuts must match.
inline Ref<gfx::Image> plainRepaint(Layer& root, gfx::Size size, double scale, double time = 0)
{
    auto plainly = LayerRenderer::drawEverything();
    return renderLayer(root, size, scale, time);
}

// Every pixel's premultiplied bytes, row after row, for comparing two pictures exactly.
inline std::vector<uint8_t> pixelBytes(const gfx::Image& image)
{
    auto size = image.pixelSize();
    std::vector<uint8_t> bytes(size_t(size.width) * size.height * 4);
    image.copyRGBA(bytes.data(), size_t(size.width) * 4, gfx::AlphaFormat::Premultiplied);
    return bytes;
}

// Fills an ellipse of its colour, as a view's drawing would, and counts its drawings, so a test sees whether and
// how often it was painted.
class CountingLayer : public Layer {
public:
    explicit CountingLayer(gfx::Color color = gfx::Color(0.2, 0.6, 0.3, 0.8))
        : color(color)
    {
    }

    gfx::Color color;
    int draws { 0 };

    void draw(gfx::GraphicsContext& context) override
    {
        ++draws;
        context.setFillColor(color);
        context.fillEllipseIn(bounds());
    }
};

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

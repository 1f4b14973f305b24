#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/RenderTarget.h"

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
    root.renderInContext(bitmap->context(), time, RenderTarget::Picture);
    return bitmap->makeImage();
}

// The tree drawn afresh with every part painted and nothing kept: what the renderer's shortcuts must match.
inline Ref<gfx::Image> plainRepaint(Layer& root, gfx::Size size, double scale, double time = 0)
{
    auto plainly = LayerRenderer::drawEverythingForTesting();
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

// A photo: every pixel opaque and differing from its neighbours, `width` by `height` pixels.
inline Ref<gfx::Image> photo(int width, int height, bool opaque = true)
{
    auto bitmap = gfx::BitmapContext::createWithPixels({ width, height }, opaque ? gfx::Opaque::Yes : gfx::Opaque::No)
                      .valueOrFixme();
    auto& context = bitmap->context();
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 3) {
            double shade = double((x * 7 + y * 13) % 17) / 16;
            context.setFillColor(gfx::Color(shade, 1 - shade, 0.5 * shade, opaque ? 1 : 0.4 + 0.5 * shade));
            context.fillRect({ double(x), double(y), 3, 2 });
        }
    }
    return bitmap->makeImage();
}

// Whether two pictures differ by at most `tolerance` in any channel of any pixel.
inline ::testing::AssertionResult samePixels(const gfx::Image& actual, const gfx::Image& expected, int tolerance = 0)
{
    if (actual.pixelSize() != expected.pixelSize())
        return ::testing::AssertionFailure() << "sizes differ";
    auto a = pixelBytes(actual);
    auto e = pixelBytes(expected);
    int width = actual.pixelSize().width;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(int(a[i]) - int(e[i])) > tolerance) {
            size_t pixel = i / 4;
            return ::testing::AssertionFailure() << "pixel " << pixel % width << "," << pixel / width << " channel "
                                                 << i % 4 << ": " << int(a[i]) << " instead of " << int(e[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Whether the compositor's last frame has the pixels of the tree drawn afresh with nothing kept, at the window's
// size and scale, each channel at most `tolerance` apart.
inline ::testing::AssertionResult matchesPlainRepaint(
    Compositor& compositor, Layer& root, double now, int tolerance = 0)
{
    return samePixels(
        *compositor.snapshot(), *plainRepaint(root, compositor.size(), compositor.scale(), now), tolerance);
}

// Whether the compositor's frame buffer holds, byte for byte, the tree drawn afresh into a new bitmap (its kept
// pictures in use) at the window's size and scale.
inline bool frameMatchesFullRepaint(const Compositor& compositor, Layer& root, double now)
{
    return pixelBytes(*compositor.frameBuffer()->makeImage())
        == pixelBytes(*renderLayer(root, compositor.size(), compositor.scale(), now));
}

// A screen of layers under a panel that may hide them: a shadowed card with a child, a masked layer, a
// clipping container, a layer that draws itself (counting its drawings) and a turned one.
struct HiddenScene {
    Ref<Layer> root = solid({ 0, 0, 80, 60 }, gfx::Color(0.95, 0.95, 0.9));
    Ref<Layer> card = solid({ 8, 8, 24, 16 }, gfx::Color(0.9, 0.2, 0.2));
    Ref<Layer> masked = solid({ 40, 30, 18, 18 }, gfx::Color(0.1, 0.7, 0.3));
    Ref<Layer> clipper = solid({ 8, 34, 20, 14 }, gfx::Color(0.5, 0.5, 0.8));
    Ref<CountingLayer> painted = base::makeRef<CountingLayer>();
    Ref<Layer> turned = solid({ 56, 8, 12, 8 }, gfx::Color(0.2, 0.2, 0.2));
    Ref<Layer> panel = solid({ 0, 0, 80, 60 }, gfx::Color(0.1, 0.3, 0.6));

    HiddenScene()
    {
        card->setCornerRadius(3);
        card->setShadowOpacity(0.6);
        card->setShadowRadius(2.5);
        card->setShadowOffset({ 1.5, 2 });
        card->addSublayer(solid({ 4, 4, 6, 5 }, gfx::Color(0.1, 0.2, 0.9)));
        root->addSublayer(card);
        masked->setMask(solid({ 3, 3, 11, 11 }, gfx::Color::black()));
        root->addSublayer(masked);
        clipper->setMasksToBounds(true);
        clipper->addSublayer(solid({ 12, 6, 14, 4 }, gfx::Color(1, 0.8, 0)));
        root->addSublayer(clipper);
        painted->setFrame({ 36, 8, 14, 10 });
        root->addSublayer(painted);
        turned->setAffineTransform(gfx::AffineTransform::makeRotation(0.4));
        root->addSublayer(turned);
        root->addSublayer(panel);
    }
};

// The device pixels the compositor's last frame repainted.
inline double damagedArea(const Compositor& compositor)
{
    double area = 0;
    for (auto rect : compositor.lastDamage())
        area += double(rect.width) * rect.height;
    return area;
}

// An animation of the key from one value to another over a second.
inline Ref<BasicAnimation> animation(std::string key, AnimationValue from, AnimationValue to)
{
    auto animation = BasicAnimation::create(std::move(key));
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    animation->setDuration(1);
    return animation;
}

// A whole turn every `seconds`, `repeats` times over, as a progress ring spins.
inline Ref<BasicAnimation> spin(double seconds, double repeats = 100)
{
    auto spin = animation("transform.rotation", 0.0, 6.283);
    spin->setDuration(seconds);
    spin->setRepeatCount(repeats);
    return spin;
}

// A layer's drawings in the window's frames alone, not in the plain repaints compared with them.
struct FrameDraws {
    CountingLayer& layer;
    int count { 0 };
};

// Draws `frames` frames of a scene (anything with frame() and matchesPlainRepaint()), comparing each with the plain
// repaint; `beforeEach`, when given, runs before each frame with its number, and `draws`, when given, counts its
// layer's drawings in the frames. Names every frame that differs.
template<typename Scene>
::testing::AssertionResult framesMatchPlainRepaint(
    Scene& scene, int frames, const std::function<void(int frame)>& beforeEach = nullptr, FrameDraws* draws = nullptr)
{
    std::ostringstream differing;
    for (int frame = 0; frame < frames; ++frame) {
        if (beforeEach)
            beforeEach(frame);
        int before = draws ? draws->layer.draws : 0;
        scene.frame();
        if (draws)
            draws->count += draws->layer.draws - before;
        if (auto matches = scene.matchesPlainRepaint(); !matches)
            differing << "frame " << frame << ": " << matches.message() << "\n";
    }
    if (differing.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing.str();
}

} // namespace ui::testing

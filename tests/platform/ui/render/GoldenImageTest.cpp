#include <cmath>
#include <gtest/gtest.h>

#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/support/GoldenImage.h"

namespace ui::testing {
namespace {

    using testing_support::matchesGoldenImage;

    constexpr double kScale = 2;

    Ref<View> canvas(gfx::Size size)
    {
        auto view = View::create({ { 0, 0 }, size });
        view->setBackgroundColor(gfx::Color::white());
        return view;
    }

    Ref<View> box(gfx::Rect frame, gfx::Color color)
    {
        auto view = View::create(frame);
        view->setBackgroundColor(color);
        return view;
    }

    TEST(GoldenImageTest, BordersAndCornerRadius)
    {
        auto window = canvas({ 120, 60 });
        // A photo-like card: rounded, clipped, with a 1.5-point ring over its content.
        auto card = box({ 10, 10, 40, 40 }, gfx::Color(0.2, 0.5, 0.9));
        card->layer().setCornerRadius(8);
        card->setClipsToBounds(true);
        card->layer().setBorderWidth(1.5);
        card->layer().setBorderColor(gfx::Color::fromRGBA8(0x04, 0xD9, 0xDE));
        card->addSubview(box({ -10, 20, 60, 30 }, gfx::Color(0.9, 0.3, 0.1)));
        window->addSubview(card);
        // A thick border with a radius smaller than the width gives square inner corners.
        auto frame = box({ 65, 10, 45, 40 }, gfx::Color::fromWhite(0.85));
        frame->layer().setCornerRadius(6);
        frame->layer().setBorderWidth(8);
        frame->layer().setBorderColor(gfx::Color::black().withAlpha(0.6));
        frame->setTransform(gfx::AffineTransform::makeRotation(0.2));
        window->addSubview(frame);
        EXPECT_TRUE(matchesGoldenImage(*renderLayer(window->layer(), { 120, 60 }, kScale), "ui/borders_corners.png"));
    }

    TEST(GoldenImageTest, MasksByLayerAndByView)
    {
        auto window = canvas({ 120, 60 });
        // A striped view cut to a circle by a mask view.
        auto stripes = box({ 10, 10, 40, 40 }, gfx::Color(0.1, 0.6, 0.3));
        for (int i = 0; i < 4; ++i)
            stripes->addSubview(box({ 0, 5.0 + i * 10, 40, 5 }, gfx::Color(0.95, 0.85, 0.2)));
        auto circle = View::create({ 0, 0, 40, 40 });
        circle->layer().setCornerRadius(20);
        circle->setBackgroundColor(gfx::Color::black());
        stripes->setMask(circle);
        window->addSubview(stripes);
        // A block faded at both ends by a gradient mask layer (clear, black, black, clear).
        auto faded = box({ 60, 10, 50, 40 }, gfx::Color(0.6, 0.1, 0.7));
        auto fade = GradientLayer::create();
        fade->setFrame({ 0, 0, 50, 40 });
        fade->setColors({ gfx::Color::clear(), gfx::Color::black(), gfx::Color::black(), gfx::Color::clear() });
        fade->setLocations({ 0, 0.33, 0.66, 1 });
        fade->setStartPoint({ 0, 0 });
        fade->setEndPoint({ 1, 0 });
        faded->layer().setMask(fade);
        window->addSubview(faded);
        EXPECT_TRUE(matchesGoldenImage(*renderLayer(window->layer(), { 120, 60 }, kScale), "ui/masks.png"));
    }

    TEST(GoldenImageTest, ShadowsFollowTheRenderedAlpha)
    {
        auto window = canvas({ 120, 60 });
        // A clear container holding a star: the shadow has the star's shape, not the container's.
        auto container = View::create({ 5, 5, 50, 50 });
        container->layer().setShadowColor(gfx::Color::black());
        container->layer().setShadowOpacity(0.7);
        container->layer().setShadowRadius(4);
        container->layer().setShadowOffset({ 3, 3 });
        auto star = ShapeLayer::create();
        star->setFrame({ 0, 0, 50, 50 });
        gfx::Path path;
        for (int i = 0; i < 10; ++i) {
            double angle = -std::acos(-1.0) / 2 + i * std::acos(-1.0) / 5;
            double radius = i % 2 ? 9 : 22;
            gfx::Point point(25 + radius * std::cos(angle), 25 + radius * std::sin(angle));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        path.closeSubpath();
        star->setPath(path);
        star->setFillColor(gfx::Color(1, 0.75, 0));
        container->layer().addSublayer(star);
        window->addSubview(container);
        // A half-transparent card casts a lighter shadow, as in the drop shadow of handles.
        auto card = box({ 70, 10, 35, 35 }, gfx::Color(0.2, 0.4, 1).withAlpha(0.5));
        card->layer().setCornerRadius(6);
        card->layer().setShadowOpacity(0.3);
        card->layer().setShadowRadius(4);
        card->layer().setShadowOffset({ 0, 35 * 0.125 });
        window->addSubview(card);
        EXPECT_TRUE(matchesGoldenImage(*renderLayer(window->layer(), { 120, 60 }, kScale), "ui/shadows.png"));
    }

    TEST(GoldenImageTest, DashedStrokesAndFillRules)
    {
        auto window = canvas({ 120, 60 });
        // Guide lines: 2-point #007AFF dashed 5/5, and a selection ring stroked round an inset rectangle.
        auto guides = ShapeLayer::create();
        guides->setFrame({ 0, 0, 120, 60 });
        gfx::Path lines;
        lines.moveTo({ 5, 30 });
        lines.lineTo({ 115, 30 });
        lines.moveTo({ 60, 3 });
        lines.lineTo({ 60, 57 });
        guides->setPath(lines);
        guides->setFillColor(std::nullopt);
        guides->setStrokeColor(gfx::Color::fromRGBA8(0x00, 0x7A, 0xFF));
        guides->setLineWidth(2);
        guides->setLineDashPattern({ 5, 5 });
        window->layer().addSublayer(guides);
        // A dimmed overlay with a hole: even-odd keeps the inner rectangle clear.
        auto overlay = ShapeLayer::create();
        overlay->setFrame({ 5, 5, 45, 50 });
        gfx::Path holed = gfx::Path::rect({ 0, 0, 45, 50 });
        holed.addPath(gfx::Path::roundedRect({ 10, 10, 25, 30 }, 5));
        overlay->setPath(holed);
        overlay->setFillRule(gfx::FillRule::EvenOdd);
        overlay->setFillColor(gfx::Color::black().withAlpha(0.5));
        overlay->setStrokeColor(gfx::Color::fromRGBA8(0x04, 0xD9, 0xDE));
        overlay->setLineWidth(2);
        window->layer().addSublayer(overlay);
        // The same shape filled by the non-zero rule has no hole.
        auto solid = ShapeLayer::create();
        solid->setFrame({ 70, 5, 45, 50 });
        solid->setPath(holed);
        solid->setFillColor(gfx::Color::black().withAlpha(0.5));
        window->layer().addSublayer(solid);
        EXPECT_TRUE(matchesGoldenImage(*renderLayer(window->layer(), { 120, 60 }, kScale), "ui/dashed_strokes.png"));
    }

    TEST(GoldenImageTest, Gradients)
    {
        auto window = canvas({ 120, 60 });
        auto vertical = GradientLayer::create();
        vertical->setFrame({ 5, 5, 50, 50 });
        vertical->setColors({ gfx::Color(1, 0.3, 0.3), gfx::Color(0.3, 0.3, 1) });
        window->layer().addSublayer(vertical);
        // Diagonal, with stops bunched in the middle and the end colours carried beyond the axis.
        auto diagonal = GradientLayer::create();
        diagonal->setFrame({ 65, 5, 50, 50 });
        diagonal->setColors({ gfx::Color::black(), gfx::Color(1, 1, 0), gfx::Color(0, 0.8, 0.4).withAlpha(0.3) });
        diagonal->setLocations({ 0.3, 0.5, 0.7 });
        diagonal->setStartPoint({ 0, 0 });
        diagonal->setEndPoint({ 1, 1 });
        diagonal->setCornerRadius(10);
        diagonal->setMasksToBounds(true);
        window->layer().addSublayer(diagonal);
        EXPECT_TRUE(matchesGoldenImage(*renderLayer(window->layer(), { 120, 60 }, kScale), "ui/gradients.png"));
    }

} // namespace
} // namespace ui::testing

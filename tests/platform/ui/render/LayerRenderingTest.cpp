#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ShadowBlurCache.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/TransitionAnimation.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/render/ShadowCache.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    const gfx::Color kRed(1, 0, 0);
    const gfx::Color kBlue(0, 0, 1);
    const gfx::Color kGreen(0, 1, 0);

    // A clear layer casting an opaque shadow, hard-edged unless a radius blurs it.
    Ref<Layer> shadowCaster(gfx::Rect frame, gfx::Size offset, double radius = 0)
    {
        auto caster = plainLayer(frame);
        caster->setShadowOpacity(1);
        caster->setShadowRadius(radius);
        caster->setShadowOffset(offset);
        return caster;
    }

    // Draws the layer's frames one after another into the same bitmap, as a window does.
    std::function<Ref<gfx::Image>()> framesInOneBitmap(const Ref<Layer>& root, gfx::Size size)
    {
        auto created = gfx::BitmapContext::create(size, 1);
        std::shared_ptr<gfx::BitmapContext> bitmap = std::move(created.value());
        return [root, size, bitmap] {
            bitmap->context().clearRect({ { 0, 0 }, size });
            root->renderInContext(bitmap->context(), 0, RenderTarget::Picture);
            return bitmap->makeImage();
        };
    }

    // A 200-point root with a shadow caster at (50, 50) around a clipping white 100-point card, which holds a
    // red square at its top left corner.
    struct CardScene {
        Ref<Layer> root;
        Ref<Layer> caster;
        Ref<Layer> card;
        Ref<Layer> square;
    };
    CardScene cardInShadowCaster(double radius, double squareSide)
    {
        auto root = plainLayer({ 0, 0, 200, 200 });
        auto caster = shadowCaster({ 50, 50, 100, 100 }, { 0, 0 }, radius);
        auto card = solid({ 0, 0, 100, 100 }, gfx::Color::white());
        card->setMasksToBounds(true);
        auto square = solid({ 0, 0, squareSide, squareSide }, kRed);
        card->addSublayer(square);
        caster->addSublayer(card);
        root->addSublayer(caster);
        return { root, caster, card, square };
    }

    // A drawing's target is stated by whoever makes the renderer: a window frame keeps resampled copies of what it
    // shows (made the second time at one place, taken within a hair of it); a picture takes only a copy resampled
    // exactly as it would resample, so it gives the same pixels whatever was drawn before.
    TEST(LayerRenderingTest, APictureTakesOnlyResampledCopiesMadeExactlyAsItDraws)
    {
        auto root = plainLayer({ 0, 0, 60, 50 });
        auto shown = plainLayer({ 3.25, 4.5, 45, 37.5 });
        shown->setContents(photo(90, 75));
        root->addSublayer(shown);
        auto draw = [&](RenderTarget target) {
            auto bitmap = gfx::BitmapContext::create({ 60, 50 }, 1).value();
            LayerRenderer(0, target).render(*root, bitmap->context());
            return bitmap->makeImage();
        };
        auto made = gfx::Image::resampledCount.watch();
        auto picture = draw(RenderTarget::Picture);
        EXPECT_EQ(made.count(), 0u);
        // Drawn exactly so again, the copy is made: the same pixels.
        EXPECT_TRUE(samePixels(*draw(RenderTarget::Picture), *picture));
        EXPECT_EQ(made.count(), 1u);
        EXPECT_TRUE(samePixels(*draw(RenderTarget::WindowFrame), *picture));
        EXPECT_TRUE(samePixels(*draw(RenderTarget::Picture), *picture));
        EXPECT_TRUE(samePixels(*draw(RenderTarget::WindowFrame), *picture));
        EXPECT_EQ(made.count(), 1u);
    }

    TEST(LayerRenderingTest, BorderIsDrawnInsideTheBoundsOverContentAndSublayers)
    {
        auto root = plainLayer({ 0, 0, 40, 40 });
        auto box = solid({ 10, 10, 20, 20 }, kBlue);
        box->setBorderWidth(3);
        box->setBorderColor(kRed);
        box->addSublayer(solid({ 0, 0, 20, 20 }, kGreen));
        root->addSublayer(box);
        auto image = renderLayer(*root, { 40, 40 }, 1);

        EXPECT_EQ(pixelString(*image, 9, 20), "0,0,0,0");
        EXPECT_EQ(pixelString(*image, 10, 20), "255,0,0,255");
        EXPECT_EQ(pixelString(*image, 12, 20), "255,0,0,255");
        EXPECT_EQ(pixelString(*image, 13, 20), "0,255,0,255");
        EXPECT_EQ(pixelString(*image, 29, 20), "255,0,0,255");
        EXPECT_EQ(pixelString(*image, 30, 20), "0,0,0,0");
    }

    TEST(LayerRenderingTest, CornerRadiusClipsOnlyWhenMasking)
    {
        for (bool masks : { false, true }) {
            SCOPED_TRACE(masks);
            auto root = solid({ 0, 0, 40, 40 }, kBlue);
            root->setCornerRadius(12);
            root->setMasksToBounds(masks);
            root->addSublayer(solid({ 0, 0, 40, 40 }, kGreen));
            auto image = renderLayer(*root, { 40, 40 }, 1);
            // The corner pixel lies outside the rounded shape.
            EXPECT_EQ(pixelString(*image, 0, 0), masks ? "0,0,0,0" : "0,255,0,255");
            EXPECT_EQ(pixelString(*image, 20, 20), "0,255,0,255");
        }
    }

    TEST(LayerRenderingTest, OpacityCompositesTheSubtreeAsOnePicture)
    {
        auto root = plainLayer({ 0, 0, 30, 10 });
        auto group = plainLayer({ 0, 0, 30, 10 });
        group->setOpacity(0.5);
        group->addSublayer(solid({ 0, 0, 20, 10 }, kRed));
        group->addSublayer(solid({ 10, 0, 20, 10 }, kBlue));
        root->addSublayer(group);
        auto image = renderLayer(*root, { 30, 10 }, 1);
        // Where the two overlap only the top one shows, at the group's opacity.
        EXPECT_EQ(pixelString(*image, 5, 5), "255,0,0,128");
        EXPECT_EQ(pixelString(*image, 15, 5), "0,0,255,128");
    }

    TEST(LayerRenderingTest, ShadowFollowsTheDrawnAlphaOfTheSubtree)
    {
        // A transparent 40x40 layer holding a 20x20 disc casts a shadow 10 points down and right.
        auto root = plainLayer({ 0, 0, 80, 80 });
        auto caster = shadowCaster({ 10, 10, 40, 40 }, { 10, 10 });
        auto disc = ShapeLayer::create();
        disc->setFrame({ 0, 0, 40, 40 });
        disc->setPath(gfx::Path::ellipseIn({ 10, 10, 20, 20 }));
        disc->setFillColor(kRed);
        caster->addSublayer(disc);
        root->addSublayer(caster);
        auto image = renderLayer(*root, { 80, 80 }, 1);

        // The disc's centre (30, 30) shadows (40, 40); the square's corner region casts nothing.
        EXPECT_EQ(pixelString(*image, 30, 30), "255,0,0,255");
        EXPECT_EQ(pixelString(*image, 44, 44), "0,0,0,255");
        EXPECT_EQ(pixelString(*image, 57, 57), "0,0,0,0");
        EXPECT_EQ(pixelString(*image, 21, 21), "0,0,0,0");
    }

    TEST(LayerRenderingTest, APictureOfACasterCanLeaveOutItsOwnShadow)
    {
        // A clear 40-point caster, its faint wide shadow cast by a disc inside it, drawn as a picture of itself
        // at an export's scale. Left out, the shadow leaves every pixel away from the disc clear; a sublayer's
        // own shadow stays.
        for (auto own : { LayerRenderer::OwnShadow::Drawn, LayerRenderer::OwnShadow::LeftOut }) {
            SCOPED_TRACE(own == LayerRenderer::OwnShadow::Drawn ? "drawn" : "left out");
            auto caster = shadowCaster({ 0, 0, 40, 40 }, { 0, 0 }, 4);
            caster->setShadowColor(gfx::Color(0.5, 0.5, 0.5));
            caster->setShadowOpacity(0.3);
            auto disc = ShapeLayer::create();
            disc->setFrame({ 0, 0, 40, 40 });
            disc->setPath(gfx::Path::ellipseIn({ 15, 15, 10, 10 }));
            disc->setFillColor(kRed);
            caster->addSublayer(disc);
            auto square = shadowCaster({ 2, 2, 4, 4 }, { 3, 0 });
            square->setBackgroundColor(kBlue);
            caster->addSublayer(square);
            auto bitmap = gfx::BitmapContext::create({ 40, 40 }, 3).value();
            LayerRenderer(0, RenderTarget::Picture).render(*caster, bitmap->context(), own);
            auto image = bitmap->makeImage();

            EXPECT_EQ(pixelString(*image, 60, 60), "255,0,0,255");
            EXPECT_EQ(pixelString(*image, 20, 12), "0,0,0,255") << "the square's own shadow";
            int clouded = 0;
            for (int y = 0; y < 120; ++y) {
                for (int x = 0; x < 120; ++x) {
                    bool nearDisc = x >= 42 && x < 78 && y >= 42 && y < 78;
                    bool nearSquare = x < 30 && y < 30;
                    clouded += !nearDisc && !nearSquare && image->pixelAt(x, y).a > 0;
                }
            }
            if (own == LayerRenderer::OwnShadow::Drawn)
                EXPECT_GT(clouded, 0);
            else
                EXPECT_EQ(clouded, 0);
        }
    }

    TEST(LayerRenderingTest, ShadowCastersRedrawWhenAnythingBelowThemChanges)
    {
        // Shadow casters keep their composited picture between frames; it must never show stale content.
        auto root = plainLayer({ 0, 0, 60, 60 });
        auto caster = shadowCaster({ 10, 10, 20, 20 }, { 20, 0 });
        auto inner = solid({ 0, 0, 20, 20 }, kRed);
        caster->addSublayer(inner);
        root->addSublayer(caster);
        auto frame = framesInOneBitmap(root, { 60, 60 });
        EXPECT_EQ(pixelString(*frame(), 15, 15), "255,0,0,255");

        inner->setBackgroundColor(kBlue);
        auto recoloured = frame();
        EXPECT_EQ(pixelString(*recoloured, 15, 15), "0,0,255,255");
        EXPECT_EQ(pixelString(*recoloured, 35, 15), "0,0,0,255");

        // Moving the caster moves picture and shadow alike; a half-point move keeps the shadow attached.
        caster->setPosition({ 25, 40 });
        auto moved = frame();
        EXPECT_EQ(pixelString(*moved, 20, 35), "0,0,255,255");
        EXPECT_EQ(pixelString(*moved, 40, 35), "0,0,0,255");
        EXPECT_EQ(pixelString(*moved, 15, 15), "0,0,0,0");
        caster->setPosition({ 25.5, 40 });
        auto shifted = frame();
        EXPECT_EQ(pixelString(*shifted, 21, 35), "0,0,255,255");
        EXPECT_EQ(pixelString(*shifted, 41, 35), "0,0,0,255");

        // Colour, opacity and offset of a kept shadow change without a new blur, and show at once.
        caster->setShadowColor(kBlue);
        caster->setShadowOffset({ 0, 20 });
        caster->setShadowOpacity(0.5);
        auto restyled = frame();
        EXPECT_EQ(pixelString(*restyled, 41, 35), "0,0,0,0");
        EXPECT_EQ(pixelString(*restyled, 21, 55), "0,0,255,128");

        inner->setHidden(true);
        EXPECT_EQ(pixelString(*frame(), 21, 55), "0,0,0,0");
    }

    TEST(LayerRenderingTest, ShadowIsBlurredAgainOnlyWhenItsOutlineChanges)
    {
        // A clipping white card inside a shadow caster, holding a red square that moves around inside it: the
        // caster's outline stays the card, so the moves reuse the blur, while the frame follows the square.
        // A small radius blurs the full picture, a wide one a coarser outline.
        for (double radius : { 0.0, 2.0, 24.0 }) {
            SCOPED_TRACE(radius);
            auto [root, caster, card, square] = cardInShadowCaster(radius, 40);
            auto frame = framesInOneBitmap(root, { 200, 200 });
            auto first = frame();
            auto blurs = ShadowCache::blurCount.watch();
            std::string shadowBeside = pixelString(*first, 48, 100);
            if (radius == 0)
                EXPECT_EQ(shadowBeside, "0,0,0,0");
            else
                EXPECT_NE(shadowBeside, "0,0,0,0");

            for (gfx::Point centre : { gfx::Point { 70, 70 }, gfx::Point { 75.5, 30.25 }, gfx::Point { 90, 90 } }) {
                square->setPosition(centre);
                auto moved = frame();
                EXPECT_EQ(pixelString(*moved, 50 + int(centre.x), 50 + int(centre.y)), "255,0,0,255");
                EXPECT_EQ(pixelString(*moved, 60, 60), "255,255,255,255");
                EXPECT_EQ(pixelString(*moved, 48, 100), shadowBeside);
            }
            // Still frames keep everything.
            frame();
            EXPECT_EQ(blurs.count(), 0u);

            // The square leaves the card's clip: still the same outline. The card no longer clips: the
            // outline grows by the square and the shadow follows it.
            square->setPosition({ 120, 50 });
            frame();
            EXPECT_EQ(blurs.count(), 0u);
            card->setMasksToBounds(false);
            auto grown = frame();
            EXPECT_GT(blurs.count(), 0u);
            EXPECT_EQ(pixelString(*grown, 170, 100), "255,0,0,255");
            if (radius == 0)
                EXPECT_EQ(pixelString(*grown, 192, 100), "0,0,0,0");
            else
                EXPECT_NE(pixelString(*grown, 192, 100), "0,0,0,0");
        }
    }

    TEST(LayerRenderingTest, KeptShadowsLookLikeShadowsDrawnAfresh)
    {
        // A kept shadow (wide ones on a coarser grid), of a still caster or of one with an animation running
        // below it, must look like the shadow blurred afresh from the frame.
        struct Case {
            double radius;
            double scale;
        };
        enum class Drawing { Still, Animating, Afresh };
        for (auto [radius, scale] : { Case { 4, 1 }, Case { 24, 1 }, Case { 12, 3 }, Case { 60, 1 } }) {
            SCOPED_TRACE(::testing::Message() << radius << " at " << scale);
            auto render = [&](Drawing drawing) {
                auto root = plainLayer({ 0, 0, 300, 300 });
                auto caster = plainLayer({ 95, 90, 110, 120 });
                caster->setShadowOpacity(0.8);
                caster->setShadowRadius(radius);
                caster->setShadowOffset({ 6, 9 });
                auto card = solid({ 5, 10, 100, 100 }, gfx::Color::white());
                card->setTransform(gfx::Transform3D::makeRotation(0.3, 0, 0, 1));
                caster->addSublayer(card);
                if (drawing == Drawing::Animating) {
                    auto still = animation("opacity", 1.0, 1.0);
                    still->setDuration(100);
                    card->addAnimation(still);
                }
                root->addSublayer(caster);
                auto afresh = drawing == Drawing::Afresh ? LayerRenderer::blurEveryShadowForTesting()
                                                         : LayerRenderer::SwitchRegistration {};
                auto picture = renderLayer(*root, { 300, 300 }, scale);
                afresh.reset();
                return picture;
            };
            auto fresh = render(Drawing::Afresh);
            for (auto drawing : { Drawing::Still, Drawing::Animating }) {
                auto kept = render(drawing);
                int worst = 0;
                for (int y = 0; y < kept->pixelHeight(); ++y) {
                    for (int x = 0; x < kept->pixelWidth(); ++x) {
                        auto a = kept->pixelAt(x, y);
                        auto b = fresh->pixelAt(x, y);
                        worst = std::max({ worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                            std::abs(a.a - b.a) });
                    }
                }
                EXPECT_LE(worst, 3) << (drawing == Drawing::Still ? "still" : "animating");
            }
        }
    }

    TEST(LayerRenderingTest, ShadowOverAnimationIsBlurredAgainOnlyWhenItsOutlineChanges)
    {
        // A red square slides across a clipping white card inside a shadow caster: each frame shows the square
        // where the animation has it, over the same blur. Once the card stops clipping, the sliding square
        // changes the outline and every frame blurs again. Small radii blur the picture, wide ones an outline.
        for (double radius : { 3.0, 24.0 }) {
            SCOPED_TRACE(radius);
            auto [root, caster, card, square] = cardInShadowCaster(radius, 20);
            auto slide = animation("position", gfx::Point { 20, 50 }, gfx::Point { 120, 50 });
            slide->setBeginTime(100);
            square->addAnimation(slide, "slide");
            auto frame = [&](double time) { return renderLayer(*root, { 200, 200 }, 1, 100 + time); };

            auto first = frame(0);
            std::string shadowBeside = pixelString(*first, 48, 100);
            EXPECT_NE(shadowBeside, "0,0,0,0");
            auto blurs = ShadowCache::blurCount.watch();
            auto madeBlurs = gfx::ShadowBlurCache::blurCount.watch();
            for (double time : { 0.25, 0.5, 0.75 }) {
                auto moved = frame(time);
                EXPECT_EQ(pixelString(*moved, 50 + int(20 + 100 * time), 100), "255,0,0,255") << time;
                EXPECT_EQ(pixelString(*moved, 50 + int(20 + 100 * time) - 15, 100), "255,255,255,255") << time;
                EXPECT_EQ(pixelString(*moved, 48, 100), shadowBeside) << time;
            }
            EXPECT_EQ(blurs.count(), 0u);
            EXPECT_EQ(madeBlurs.count(), 0u);

            card->setMasksToBounds(false);
            frame(0.85);
            auto afterFirst = madeBlurs.count();
            EXPECT_GT(afterFirst, 0u);
            auto past = frame(0.95);
            EXPECT_GT(madeBlurs.count(), afterFirst);
            // The square sticks out past the card at x = 50 + 115 + 10: its own shadow lies beyond it.
            EXPECT_EQ(pixelString(*past, 170, 100), "255,0,0,255");
            EXPECT_NE(pixelString(*past, 178, 100), "0,0,0,0");
        }
    }

    TEST(LayerRenderingTest, MaskLayerAndMaskViewCutByAlpha)
    {
        auto window = View::create({ 0, 0, 40, 20 });
        auto masked = View::create({ 0, 0, 20, 20 });
        masked->setBackgroundColor(kRed);
        auto circle = View::create({ 0, 0, 20, 20 });
        circle->layer().setCornerRadius(10);
        circle->setBackgroundColor(gfx::Color::black());
        masked->setMask(circle);
        window->addSubview(masked);

        auto layerMasked = solid({ 20, 0, 20, 20 }, kBlue);
        auto half = solid({ 0, 0, 20, 20 }, gfx::Color::black().withAlpha(0.5));
        layerMasked->setMask(half);
        window->layer().addSublayer(layerMasked);

        auto image = renderLayer(window->layer(), { 40, 20 }, 1);
        EXPECT_EQ(pixelString(*image, 10, 10), "255,0,0,255");
        EXPECT_EQ(pixelString(*image, 1, 1), "0,0,0,0");
        EXPECT_EQ(pixelString(*image, 30, 10), "0,0,255,128");
    }

    TEST(LayerRenderingTest, RendersAtAnyScaleInTheLayersOwnSpace)
    {
        auto root = Layer::create();
        root->setBounds({ 0, 0, 10, 10 });
        root->setPosition({ 500, 500 });
        root->setAffineTransform(gfx::AffineTransform::makeRotation(1));
        root->addSublayer(solid({ 5, 5, 5, 5 }, kRed));
        auto image = renderLayer(*root, { 10, 10 }, 3);
        EXPECT_EQ(image->pixelSize(), gfx::IntSize(30, 30));
        EXPECT_EQ(pixelString(*image, 14, 14), "0,0,0,0");
        EXPECT_EQ(pixelString(*image, 15, 15), "255,0,0,255");
        EXPECT_EQ(pixelString(*image, 29, 29), "255,0,0,255");
    }

    TEST(LayerRenderingTest, DrawsPresentationValuesAtTheGivenTime)
    {
        auto root = solid({ 0, 0, 10, 10 }, kRed);
        auto fade = animation("backgroundColor", kRed, kBlue);
        fade->setDuration(2);
        fade->setBeginTime(10);
        root->addAnimation(fade);
        root->setBackgroundColor(kBlue);
        EXPECT_EQ(pixelString(*renderLayer(*root, { 10, 10 }, 1, 11), 5, 5), "128,0,128,255");
        EXPECT_EQ(pixelString(*renderLayer(*root, { 10, 10 }, 1, 20), 5, 5), "0,0,255,255");
    }

    TEST(LayerRenderingTest, FadeTransitionCrossDissolvesFromTheOldPicture)
    {
        ui::testing::ManualMainLoop loop;
        auto root = plainLayer({ 0, 0, 10, 10 });
        auto label = solid({ 0, 0, 10, 10 }, kRed);
        root->addSublayer(label);
        auto fade = TransitionAnimation::create();
        fade->setDuration(1);
        label->addAnimation(fade, "transition");
        label->setBackgroundColor(kBlue);
        double start = loop.now();
        EXPECT_EQ(pixelString(*renderLayer(*root, { 10, 10 }, 1, start), 5, 5), "255,0,0,255");
        // Half way both pictures count half, and the opaque label stays opaque.
        EXPECT_EQ(pixelString(*renderLayer(*root, { 10, 10 }, 1, start + 0.5), 5, 5), "128,0,128,255");
        EXPECT_EQ(pixelString(*renderLayer(*root, { 10, 10 }, 1, start + 1), 5, 5), "0,0,255,255");
    }

    TEST(LayerRenderingTest, SingleSidedLayersVanishWhenTurnedAway)
    {
        for (bool doubleSided : { true, false }) {
            SCOPED_TRACE(doubleSided);
            auto root = plainLayer({ 0, 0, 20, 10 });
            // Turned most of the way round the vertical axis: seen from behind, narrowed and mirrored.
            auto card = solid({ 0, 0, 20, 10 }, kRed);
            card->setTransform(gfx::Transform3D::makeRotation(2.5, 0, 1, 0));
            card->setDoubleSided(doubleSided);
            root->addSublayer(card);
            EXPECT_EQ(pixelString(*renderLayer(*root, { 20, 10 }, 1), 10, 5), doubleSided ? "255,0,0,255" : "0,0,0,0");
        }
    }

    TEST(LayerRenderingTest, HiddenAndTransparentLayersDrawNothing)
    {
        auto root = plainLayer({ 0, 0, 10, 10 });
        auto hidden = solid({ 0, 0, 10, 10 }, kRed);
        hidden->setHidden(true);
        auto clear = solid({ 0, 0, 10, 10 }, kBlue);
        clear->setOpacity(0);
        root->addSublayer(hidden);
        root->addSublayer(clear);
        EXPECT_EQ(pixelString(*renderLayer(*root, { 10, 10 }, 1), 5, 5), "0,0,0,0");
    }

    TEST(LayerRenderingTest, ContentsFollowGravityAndScale)
    {
        // A 4x2-pixel red image at contents scale 2 is 2x1 points.
        auto bitmap = gfx::BitmapContext::createWithPixels({ 4, 2 }).value();
        bitmap->context().setFillColor(kRed);
        bitmap->context().fillRect({ 0, 0, 4, 2 });
        auto picture = bitmap->makeImage();
        struct Case {
            const char* name;
            ContentsGravity gravity;
            gfx::Point inside;
            gfx::Point outside;
        };
        const Case cases[] = {
            { "aspect fit: a band across the middle", ContentsGravity::ResizeAspect, { 1, 10 }, { 10, 4 } },
            { "aspect fill: everything", ContentsGravity::ResizeAspectFill, { 1, 1 }, { -1, -1 } },
            { "top left at natural size", ContentsGravity::TopLeft, { 1, 0 }, { 3, 0 } },
            { "bottom right at natural size", ContentsGravity::BottomRight, { 19, 19 }, { 19, 17 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto root = plainLayer({ 0, 0, 20, 20 });
            root->setMasksToBounds(true);
            root->setContents(picture);
            root->setContentsScale(2);
            root->setContentsGravity(c.gravity);
            auto image = renderLayer(*root, { 20, 20 }, 1);
            EXPECT_EQ(pixelString(*image, int(c.inside.x), int(c.inside.y)), "255,0,0,255");
            if (c.outside.x >= 0) {
                EXPECT_EQ(pixelString(*image, int(c.outside.x), int(c.outside.y)), "0,0,0,0");
            }
        }
    }

    TEST(LayerRenderingTest, ContentsShownShrunkOrStretchedFollowEveryChangeOfPictureAndPlace)
    {
        // Pictures whose every pixel differs from its neighbours: one shown for another, or at a stale size or
        // place, differs all over.
        auto noisy = [](gfx::IntSize size, uint32_t seed) {
            std::vector<uint8_t> rgba;
            for (int i = 0; i < size.width * size.height; ++i) {
                seed = seed * 1664525u + 1013904223u;
                rgba.insert(rgba.end(), { uint8_t(seed >> 8), uint8_t(seed >> 13), uint8_t(seed >> 18), 255 });
            }
            return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight).value();
        };
        auto photo = noisy({ 240, 180 }, 1);
        auto other = noisy({ 240, 180 }, 2);
        auto sticker = noisy({ 30, 30 }, 3);
        const gfx::Color grey(0.5, 0.5, 0.5);
        auto root = solid({ 0, 0, 60, 50 }, grey);
        auto shown = plainLayer({ 5, 5, 48, 36 });
        shown->setContents(photo);
        root->addSublayer(shown);
        struct Step {
            const char* name;
            std::function<void()> change;
            double scale;
        };
        const Step steps[] = {
            { "shrunk", [] {}, 1 },
            { "another picture of the same size", [&] { shown->setContents(other); }, 1 },
            { "the first again", [&] { shown->setContents(photo); }, 1 },
            { "larger",
                [&] {
                    shown->setBounds({ 0, 0, 52, 39 });
                },
                1 },
            { "moved between pixels", [&] { shown->setPosition(shown->position() + gfx::Point(0.5, 0.25)); }, 1 },
            { "moved by a quarter of a pixel", [&] { shown->setPosition(shown->position() + gfx::Point(0.25, 0.25)); },
                1 },
            { "drawn denser", [] {}, 2 },
            { "a small picture stretched", [&] { shown->setContents(sticker); }, 2 },
        };
        for (auto& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            // The second frame at a place draws from the copy.
            renderLayer(*root, { 60, 50 }, step.scale);
            auto frame = renderLayer(*root, { 60, 50 }, step.scale);
            // The picture drawn straight into the frame's place.
            auto expected = gfx::BitmapContext::create({ 60, 50 }, step.scale).value();
            expected->context().setFillColor(grey);
            expected->context().fillRect({ 0, 0, 60, 50 });
            expected->context().drawImage(*shown->contents(), shown->frame());
            auto want = expected->makeImage();
            ASSERT_EQ(frame->pixelSize(), want->pixelSize());
            // Up to two levels in a row or two, where the filter's sampling lands a hair apart.
            int differing = 0;
            for (int y = 0; y < frame->pixelHeight(); ++y) {
                for (int x = 0; x < frame->pixelWidth(); ++x) {
                    gfx::Pixel a = frame->pixelAt(x, y), b = want->pixelAt(x, y);
                    int largest = std::max(
                        { std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a) });
                    ASSERT_LE(largest, 2) << "at " << x << "," << y;
                    differing += largest > 0;
                }
            }
            EXPECT_LE(differing, frame->pixelWidth() * frame->pixelHeight() / 20);
        }
    }

    TEST(LayerRenderingTest, ViewsDrawThroughTheirDrawHookClippedToTheirBounds)
    {
        class Cross : public View {
        public:
            using View::View;
            void draw(gfx::GraphicsContext& context, gfx::Rect) override
            {
                context.setFillColor(kGreen);
                context.fillRect({ -10, 4, 40, 2 });
            }
        };
        auto window = View::create({ 0, 0, 30, 10 });
        auto cross = base::makeRef<Cross>(gfx::Rect(10, 0, 10, 10));
        window->addSubview(cross);
        auto image = renderLayer(window->layer(), { 30, 10 }, 1);
        EXPECT_EQ(pixelString(*image, 15, 5), "0,255,0,255");
        EXPECT_EQ(pixelString(*image, 5, 5), "0,0,0,0");
    }

} // namespace
} // namespace ui::testing

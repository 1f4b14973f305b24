/*
 * Drives one shadow painter through short runs of frames and checks, frame by frame, the plan it
 * chooses, how it asks for the caster's picture and how many blurs it makes. The caster is a
 * render node built by hand, and its drawing is a callback that records each request. Painter,
 * node and bitmap last for a whole case, so what a frame expects depends on what the frames before
 * it left in the painter. Within a frame the inputs are set first, then the plan is prepared, then
 * the drawing follows that plan.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/ShadowCache.h"
#include "platform/ui/render/ShadowPainter.h"

namespace ui::testing {
namespace {

    using Drawn = ShadowPainter::Drawn;
    using Plan = ShadowPainter::Plan;

    const char* nameOf(Drawn drawn)
    {
        switch (drawn) {
        case Drawn::AsCaster:
            return "as caster";
        case Drawn::Straight:
            return "straight";
        case Drawn::StraightUnderMask:
            return "straight under mask";
        }
        // Reached only by a value outside the enumerators. With no default label, a compiler can
        // still warn when a new enumerator is not handled above.
        return "?";
    }

    // Joins the names with ", ", so a failed comparison prints words instead of raw enum values.
    // An empty list gives an empty string, which is how a frame that draws nothing is expected.
    std::string namesOf(const std::vector<Drawn>& drawn)
    {
        std::string names;
        for (Drawn each : drawn)
            names += std::string(names.empty() ? "" : ", ") + nameOf(each);
        return names;
    }

    // One frame drawing the caster: how it changed since the frame before, and what the painter should do.
    struct Frame {
        // How far the caster moved, in device pixels.
        gfx::Point move;
        // Something in its subtree changed (a new tree version).
        bool changedBelow { false };
        // The frame's damage found its outline as it was.
        bool steadyOutline { false };
        // A mask set on the context applies to what is drawn (an ancestor's).
        bool masked { false };
        // The caster has a mask of its own.
        bool ownMask { false };
        // The context's alpha: below 1, the layer's opacity groups shadow and picture.
        double alpha;
        Plan plan;
        // The requests in the order they arrive, from preparing and drawing together. Empty means
        // that the caster's own drawing was not asked for at all.
        std::vector<Drawn> drawn;
        // Blurs made during this frame alone. Zero beside a non-empty `drawn` means the caster was
        // painted again while the kept blur still served.
        std::uint64_t blurs;
    };

    // A 60x40 caster drawn opaque, asked of the painter frame after frame; the caster's picture counts how the
    // painter asks for it.
    TEST(ShadowPainterTest, CastersAreDrawnAsThePlanNeedsAndKeptBlursServeUntilTheOutlineChanges)
    {
        struct Case {
            const char* name;
            double radius;
            RenderTarget target;
            // Order matters, as each frame builds on the last. In the narrow case a move by (10,
            // 3), whole pixels, costs nothing; a change below repaints the caster but keeps the
            // blur; a move by half a pixel costs both a repaint and a new blur.
            std::vector<Frame> frames;
            bool blurEveryShadow;
        };
        // Frames: { move, changed below, steady outline, masked, own mask, alpha, plan, drawn, blurs }.
        const Case cases[] = {
            { "a narrow shadow", 3, RenderTarget::WindowFrame,
                {
                    { { 0, 0 }, false, false, false, false, 1, Plan::Picture, { Drawn::AsCaster }, 1 },
                    { { 0, 0 }, false, false, false, false, 1, Plan::Picture, {}, 0 },
                    { { 10, 3 }, false, false, false, false, 1, Plan::Picture, {}, 0 },
                    { { 0, 0 }, true, false, false, false, 1, Plan::Picture, { Drawn::AsCaster }, 0 },
                    { { 0.5, 0 }, false, false, false, false, 1, Plan::Picture, { Drawn::AsCaster }, 1 },
                },
                false },
            { "a wide shadow over a changing screen", 24, RenderTarget::WindowFrame,
                {
                    { { 0, 0 }, false, false, false, false, 1, Plan::Direct, { Drawn::AsCaster, Drawn::Straight }, 1 },
                    { { 0, 0 }, false, false, false, false, 1, Plan::Picture, { Drawn::AsCaster }, 0 },
                    { { 0, 0 }, true, true, false, false, 1, Plan::Direct, { Drawn::Straight }, 0 },
                    { { 0, 0 }, true, true, true, false, 1, Plan::Direct, { Drawn::StraightUnderMask }, 0 },
                    { { 0, 0 }, true, true, false, true, 1, Plan::Direct, { Drawn::StraightUnderMask }, 0 },
                    { { 0, 0 }, true, true, false, true, 0.5, Plan::Direct, { Drawn::Straight }, 0 },
                },
                false },
            { "a wide shadow drawn for a picture made once", 24, RenderTarget::Picture,
                {
                    { { 0, 0 }, false, false, false, false, 1, Plan::Picture, { Drawn::AsCaster, Drawn::AsCaster }, 1 },
                    { { 8, 0 }, false, false, false, false, 1, Plan::Picture, {}, 0 },
                },
                false },
            { "every shadow blurred afresh", 3, RenderTarget::WindowFrame,
                {
                    { { 0, 0 }, false, false, false, false, 1, Plan::Uncached, {}, 0 },
                },
                true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Lives for one pass of the loop, so the switch is off again before the next case,
            // even when a check in this one fails.
            std::optional<LayerRenderer::SwitchRegistration> blurring;
            if (c.blurEveryShadow)
                blurring.emplace(LayerRenderer::blurEveryShadowForTesting());
            auto layer = Layer::create();
            RenderNode node;
            node.layer = layer.get();
            node.presentation = std::make_unique<LayerState>();
            node.presentation->bounds = { 0, 0, 60, 40 };
            node.presentation->shadowOpacity = 0.5;
            node.presentation->shadowRadius = c.radius;
            // The node owns the presentation state and `state` only points into it, so the
            // presentation must stay in place for as long as the node is used.
            node.state = node.presentation.get();
            node.casterExtent = node.state->bounds;
            // Negative insets grow the box by three radii plus 8 on each side: at radius 3 that is
            // 17, which makes the 60x40 bounds 94x74.
            node.extent = node.state->bounds.insetBy(-3 * c.radius - 8, -3 * c.radius - 8);

            std::vector<Drawn> drawn;
            // The drawing callback writes to `drawn` by reference, so `drawn` is declared first
            // and outlives the painter.
            ShadowPainter painter(
                0,
                [&](RenderNode& painted, gfx::GraphicsContext& context, const gfx::AffineTransform&, Drawn how,
                    RenderTarget, const ShadowPainter::LeavesOut*) {
                    drawn.push_back(how);
                    context.setFillColor(gfx::Color(0.3, 0.5, 0.7));
                    context.fillRect(painted.state->bounds);
                },
                [](const gfx::GraphicsContext&) { return true; });
            // Shared by the frames and not cleared between them, which does no harm because the
            // checks look at plans and counts, not at pixels.
            auto bitmap = gfx::BitmapContext::createWithPixels({ 300, 200 }).value();
            gfx::Point place { 100, 60 };
            std::uint64_t treeVersion = 1;
            for (size_t index = 0; index < c.frames.size(); ++index) {
                const Frame& frame = c.frames[index];
                SCOPED_TRACE("frame " + std::to_string(index));
                // Moves add up: in the narrow case the caster goes from (100, 60) to (110, 63),
                // stays there for a frame, and ends at (110.5, 63).
                place = { place.x + frame.move.x, place.y + frame.move.y };
                treeVersion += frame.changedBelow ? 1 : 0;
                // Passed on every frame, with an empty set when the outline is not steady, because
                // the painter outlives the frame.
                painter.setSteadyOutlines(frame.steadyOutline ? std::unordered_set<const Layer*> { layer.get() }
                                                              : std::unordered_set<const Layer*> {});
                // An empty node is enough here, since the drawing callback does not look at the
                // mask. Assigning null drops the mask of the frame before.
                node.mask = frame.ownMask ? std::make_unique<RenderNode>() : nullptr;
                drawn.clear();
                // Starts before the plan is prepared, so that a blur made while preparing is
                // counted as well as one made while drawing.
                auto blurs = ShadowCache::blurCount.watch();
                auto& context = bitmap->context();
                // Restores the context at the end of each pass. Without it the translations would
                // pile up: the second frame would land at (200, 120) instead of (100, 60).
                gfx::GraphicsStateSaver saver(context);
                context.translate(place.x, place.y);
                context.setAlpha(frame.alpha);
                Plan plan = painter.prepare(node, context, treeVersion, c.target);
                // An uncached plan leaves nothing for the painter to draw here, so that case
                // checks preparing alone: no requests and no blurs.
                if (plan != Plan::Uncached)
                    painter.drawShadowAndLayer(node, context, {}, plan, frame.masked, c.target);
                EXPECT_EQ(plan, frame.plan);
                EXPECT_EQ(namesOf(drawn), namesOf(frame.drawn));
                EXPECT_EQ(blurs.count(), frame.blurs);
            }
        }
    }

} // namespace
} // namespace ui::testing

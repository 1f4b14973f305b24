/*
 * Checks how OcclusionTracker works out what opaque layers hide, from one layer's opaque area up
 * to the parts of a node that need no drawing. A small builder turns plain frames into render
 * nodes, children first, and runs findOpaqueArea on each so that a parent can draw on what its
 * children already hold. The three tests then ask for covered parts, for the opaque area itself
 * and for the device pixels a node occludes. Rounded corners, fractional edges and sliding each
 * shrink what counts as opaque, and the tables give the exact rectangles left.
 */
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/render/OcclusionTracker.h"
#include "platform/ui/render/RenderNode.h"

namespace ui::testing {
namespace {

    // A layer as the renderer gathers it: `frame` in its parent's bounds space, filled opaque when `opaque`.
    struct Part {
        // The origin goes into the node's transform and the size into its bounds, so opaque areas
        // are expected in the layer's own space, starting at 0, 0.
        gfx::Rect frame;
        bool opaque { true };
        double cornerRadius { 0 };
        // Gives the layer a position animation and marks its node as animating, which costs its
        // cover one device pixel on every side.
        bool slides { false };
    };

    // Builds render nodes for plain layers, keeping the layers alive as long as the nodes.
    class Nodes {
    public:
        RenderNode node(const Part& part, std::vector<RenderNode> children = {}, bool transition = false,
            const gfx::AffineTransform& toDevice = {})
        {
            // The node holds a bare pointer to this layer. Growing the vector moves the
            // references, not the layers, so pointers taken for earlier nodes stay good.
            m_layers.push_back(Layer::create());
            RenderNode node;
            node.layer = m_layers.back().get();
            node.presentation = std::make_unique<LayerState>();
            node.presentation->bounds = { 0, 0, part.frame.size.width, part.frame.size.height };
            node.presentation->cornerRadius = part.cornerRadius;
            if (part.opaque)
                node.presentation->backgroundColor = gfx::Color(0.2, 0.4, 0.6);
            // Points into the heap object owned by presentation, so it stays valid when the node
            // is returned or moved into a parent's children.
            node.state = node.presentation.get();
            node.toParent = gfx::AffineTransform::makeTranslation(part.frame.origin.x, part.frame.origin.y);
            node.extent = node.state->bounds;
            // Must come before findOpaqueArea, which may take its answer from a child's opaque
            // area.
            node.children = std::move(children);
            // Runs before the node is marked as animating, so its own area is found unshrunk; the
            // slide tells later, when the parent's area or the node's occluding pixels are worked
            // out.
            tracker().findOpaqueArea(node, transition, toDevice);
            // Moved by its only animation, it slides.
            node.animates = part.slides;
            if (part.slides) {
                auto slide = BasicAnimation::create("position");
                slide->setFromValue(gfx::Point { 0, 40 });
                slide->setToValue(gfx::Point {});
                slide->setDuration(1);
                m_layers.back()->addAnimation(slide, "slide");
            }
            return node;
        }

        // Gives a new tracker at each call, so a cover set on one is not seen by the next; a test
        // that sets a cover has to hold on to its tracker.
        OcclusionTracker tracker() const { return OcclusionTracker(0.5); }

    private:
        std::vector<Ref<Layer>> m_layers;
    };

    TEST(OcclusionTrackerTest, CoveredPartsAreThoseOpaqueLayersDrawnLaterHideWholly)
    {
        struct Case {
            const char* name;
            // Drawn in this order inside a clear 100x100 layer.
            Part under;
            // Comes second among the children, so it is drawn after `under` and is the one that
            // can hide it.
            Part over;
            // Device pixels already hidden by what is drawn after the whole root. Where they span
            // the full 100x100, the root's own part and both sublayers count as covered, even with
            // siblings false.
            std::vector<gfx::IntRect> coverAbove;
            gfx::Rect clip { 0, 0, 100, 100 };
            bool siblings { true };
            // With 1, `over`, being second, is left out and hides nothing; with 2 it counts.
            size_t occluders { 2 };
            // Own background and content, then the two sublayers; empty when nothing is covered.
            std::vector<bool> covered;
        };
        // A radius of 10 on a 50x50 cover leaves 10 to 40 opaque each way: a part at 15 to 25 is
        // hidden, one at 5 to 15 is not. A cover starting at 0.5 fills no whole pixel in column 0,
        // so a part starting there shows. A sliding cover counts from 1 to 49, which fails a part
        // at 0 to 30 but hides one at 10 to 30. A part 60 wide under a cover 50 wide is hidden
        // once the clip ends at 50.
        const Case cases[] = {
            { "under an opaque sublayer", { { 10, 10, 20, 20 } }, { { 0, 0, 50, 50 } }, {}, { 0, 0, 100, 100 }, true, 2,
                { false, true, false } },
            { "its edge pixels outside the cover", { { 0, 0, 20, 20 } }, { { 0.5, 0, 50, 50 } }, {}, { 0, 0, 100, 100 },
                true, 2, {} },
            { "under a translucent sublayer", { { 10, 10, 20, 20 } }, { { 0, 0, 50, 50 }, false }, {},
                { 0, 0, 100, 100 }, true, 2, {} },
            { "within rounded corners", { { 15, 15, 10, 10 } }, { { 0, 0, 50, 50 }, true, 10 }, {}, { 0, 0, 100, 100 },
                true, 2, { false, true, false } },
            { "reaching into rounded corners", { { 5, 5, 10, 10 } }, { { 0, 0, 50, 50 }, true, 10 }, {},
                { 0, 0, 100, 100 }, true, 2, {} },
            { "sublayers not landing as drawn", { { 10, 10, 20, 20 } }, { { 0, 0, 50, 50 } }, {}, { 0, 0, 100, 100 },
                false, 2, {} },
            { "the cover beyond the occluders asked for", { { 10, 10, 20, 20 } }, { { 0, 0, 50, 50 } }, {},
                { 0, 0, 100, 100 }, true, 1, {} },
            { "sticking out past the cover", { { 0, 0, 60, 20 } }, { { 0, 0, 50, 50 } }, {}, { 0, 0, 100, 100 }, true,
                2, {} },
            { "sticking out only where the clip hides", { { 0, 0, 60, 20 } }, { { 0, 0, 50, 50 } }, {},
                { 0, 0, 50, 100 }, true, 2, { false, true, false } },
            { "under a sliding sublayer, a pixel from its edge", { { 0, 0, 30, 30 } },
                { { 0, 0, 50, 50 }, true, 0, true }, {}, { 0, 0, 100, 100 }, true, 2, {} },
            { "under a sliding sublayer, clear of its edge", { { 10, 10, 20, 20 } },
                { { 0, 0, 50, 50 }, true, 0, true }, {}, { 0, 0, 100, 100 }, true, 2, { false, true, false } },
            { "all under what lies above", { { 10, 10, 20, 20 } }, { { 60, 60, 20, 20 }, false },
                { { 0, 0, 100, 100 } }, { 0, 0, 100, 100 }, false, 2, { true, true, true } },
            { "nothing drawn where the clip is empty", { { 10, 10, 20, 20 } }, { { 0, 0, 50, 50 } },
                { { 0, 0, 100, 100 } }, { 0, 0, 0, 0 }, true, 2, {} },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            // Declared ahead of the nodes, so it is destroyed after them and their layer pointers
            // never outlive the layers.
            Nodes nodes;
            std::vector<RenderNode> children;
            children.push_back(nodes.node(test.under));
            children.push_back(nodes.node(test.over));
            // The root is clear, so it adds no cover of its own and the outcome rests on the two
            // sublayers and the cover above.
            RenderNode root = nodes.node({ { 0, 0, 100, 100 }, false }, std::move(children));
            OcclusionTracker tracker = nodes.tracker();
            // Has to be set on the same tracker, before coveredParts reads it.
            tracker.exchangeCoverAbove(test.coverAbove);
            EXPECT_EQ(tracker.coveredParts(root, {}, test.clip, test.siblings, test.occluders), test.covered);
        }
    }

    TEST(OcclusionTrackerTest, OpaqueAreaComesFromTheLayerOrItsLargestOpaqueSublayer)
    {
        struct Case {
            const char* name;
            Part layer;
            std::optional<Part> child;
            bool masksToBounds { false };
            bool transition { false };
            // In the layer's own space, in points; none when nothing is known to be opaque.
            std::optional<gfx::Rect> area;
            // Device pixels a point.
            double scale { 1 };
        };
        // The larger area wins: a sublayer of 80x60 beats its 40x30 parent, while a sliding one of
        // 10x10 does not. Sliding takes one device pixel off each side, so 5.25, 5, 10, 10 becomes
        // 6.25, 6, 8, 8 at scale 1, and 5.75, 5.5, 9, 9 at scale 2, where a pixel is half a point.
        // A sliding width of 2 shrinks to 0 and leaves no area.
        const Case cases[] = {
            { "an opaque background", { { 0, 0, 40, 30 } }, {}, false, false, gfx::Rect { 0, 0, 40, 30 } },
            { "rounded corners", { { 0, 0, 40, 30 }, true, 5 }, {}, false, false, gfx::Rect { 5, 5, 30, 20 } },
            { "a clear layer", { { 0, 0, 40, 30 }, false }, {}, false, false, std::nullopt },
            { "a clear layer over an opaque sublayer", { { 0, 0, 40, 30 }, false }, Part { { 5, 5, 10, 10 } }, false,
                false, gfx::Rect { 5, 5, 10, 10 } },
            { "a sublayer larger than the opaque layer", { { 0, 0, 40, 30 } }, Part { { -10, -10, 80, 60 } }, false,
                false, gfx::Rect { -10, -10, 80, 60 } },
            { "the same clipped to the bounds", { { 0, 0, 40, 30 } }, Part { { -10, -10, 80, 60 } }, true, false,
                gfx::Rect { 0, 0, 40, 30 } },
            { "showing a transition", { { 0, 0, 40, 30 } }, {}, false, true, std::nullopt },
            // Drawn landed on whole pixels, up to half a pixel from its place.
            { "a clear layer over a sublayer sliding between pixels", { { 0, 0, 40, 30 }, false },
                Part { { 5.25, 5, 10, 10 }, true, 0, true }, false, false, gfx::Rect { 6.25, 6, 8, 8 }, 1 },
            { "the same on a screen of two pixels a point", { { 0, 0, 40, 30 }, false },
                Part { { 5.25, 5, 10, 10 }, true, 0, true }, false, false, gfx::Rect { 5.75, 5.5, 9, 9 }, 2 },
            { "a sliding sublayer no wider than a pixel", { { 0, 0, 40, 30 }, false },
                Part { { 5.25, 5, 2, 10 }, true, 0, true }, false, false, std::nullopt },
            { "an opaque layer larger than its sliding sublayer", { { 0, 0, 40, 30 } },
                Part { { 5.25, 5, 10, 10 }, true, 0, true }, false, false, gfx::Rect { 0, 0, 40, 30 } },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            Nodes nodes;
            std::vector<RenderNode> children;
            if (test.child)
                children.push_back(nodes.node(*test.child));
            RenderNode node = nodes.node(test.layer, std::move(children));
            // The builder created this state as a non-const object, so writing through the cast is
            // well defined.
            const_cast<LayerState&>(*node.state).masksToBounds = test.masksToBounds;
            // The builder already ran this once, without the mask, transition or scale. Running it
            // again must replace that answer, and even remove it: the transition row starts with
            // an area of 40x30 and expects none.
            nodes.tracker().findOpaqueArea(
                node, test.transition, gfx::AffineTransform::makeScale(test.scale, test.scale));
            EXPECT_EQ(node.opaqueArea, test.area);
        }
    }

    TEST(OcclusionTrackerTest, KeptOpaquePixelsCountOnlyWhereTheyWereDrawn)
    {
        struct Case {
            const char* name;
            // Compared with where the node lands now, a translation by 10, 10. A difference of
            // 0.25 is enough to set the kept pixels aside.
            gfx::AffineTransform drawnAt;
            bool slides { false };
            gfx::IntRect pixels;
        };
        // The node's own opaque area in device pixels, the answer when the kept pixels can't be
        // used.
        const gfx::IntRect known { 10, 10, 20, 20 };
        const gfx::IntRect kept { 0, 0, 60, 60 };
        // The sliding row matches the drawn place exactly, yet expects `known` less a pixel on
        // each side, 11, 11, 18, 18, and not `kept` shrunk to 1, 1, 58, 58. Kept pixels are
        // therefore passed over while a layer slides.
        const Case cases[] = {
            { "where the picture was drawn", gfx::AffineTransform::makeTranslation(10, 10), false, kept },
            { "moved since by a fraction", gfx::AffineTransform::makeTranslation(10.25, 10), false, known },
            { "sliding", gfx::AffineTransform::makeTranslation(10, 10), true, { 11, 11, 18, 18 } },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            Nodes nodes;
            RenderNode node = nodes.node({ { 10, 10, 20, 20 }, true, 0, test.slides });
            node.keptOpaque = std::pair(test.drawnAt, kept);
            // The empty transform makes the parent's space the device's, so the frame's numbers
            // can be read directly as pixels.
            EXPECT_EQ(nodes.tracker().occludingPixels(node, {}), test.pixels);
        }
    }

} // namespace
} // namespace ui::testing

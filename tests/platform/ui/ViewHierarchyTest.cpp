/*
 * Checks that the tree of views and the tree of their layers stay in step whichever of the two is
 * changed. Subviews are kept in the order of their layers, while plain layers without a view may
 * sit between them, so an index among subviews can differ from an index among sublayers. The
 * consistency helper walks both trees after a run of edits, and a recording subclass captures the
 * order of the move hooks. Two further tests use the counters in View to bound the work done when
 * adding thousands of subviews. The rest cover lookup, adding a subview twice, and a parent
 * destroyed before its child.
 */
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace ui {
namespace {

    // Every subview's layer is a sublayer of its superview's layer, in the same relative order, and every
    // view's superview link matches.
    ::testing::AssertionResult treesAreConsistent(View& view)
    {
        // This list can also hold layers that belong to no view. They are stepped over by the
        // search below, so gaps between the indexes found are fine as long as the indexes rise.
        auto& sublayers = view.layer().sublayers();
        size_t lastIndex = 0;
        // The first subview's layer may rightly be at index 0, which is also where lastIndex
        // starts, so the order test has to be skipped once.
        bool first = true;
        for (auto& subview : view.subviews()) {
            if (subview->superview() != &view)
                return ::testing::AssertionFailure() << "a subview's superview link is wrong";
            if (subview->layer().superlayer() != &view.layer())
                return ::testing::AssertionFailure() << "a subview's layer is not a sublayer of its superview's layer";
            size_t index = 0;
            while (index < sublayers.size() && sublayers[index].get() != &subview->layer())
                ++index;
            // Equality counts as a failure too, since two subviews cannot share one place in the
            // layer list.
            if (!first && index <= lastIndex)
                return ::testing::AssertionFailure() << "subviews and their layers are in different orders";
            first = false;
            lastIndex = index;
            // The parent's own links are checked before going deeper, and the first failure
            // travels up unchanged, so its message describes the mismatch met first.
            auto nested = treesAreConsistent(*subview);
            if (!nested)
                return nested;
        }
        return ::testing::AssertionSuccess();
    }

    // Appends a line to a shared log whenever one of its hooks runs, so that a test can compare
    // the order of calls across several views. The log is held by reference and must outlive the
    // view. The new superview is logged just as "view" or "none", without saying which view it is.
    class RecordingView : public View {
    public:
        explicit RecordingView(std::string name, std::vector<std::string>& log)
            : m_name(std::move(name))
            , m_log(log)
        {
        }
        void willMoveToSuperview(View* superview) override
        {
            m_log.push_back(m_name + " willMoveTo " + (superview ? "view" : "none"));
        }
        void didMoveToSuperview() override { m_log.push_back(m_name + " didMove"); }
        void didAddSubview(View&) override { m_log.push_back(m_name + " didAddSubview"); }
        void willRemoveSubview(View&) override { m_log.push_back(m_name + " willRemoveSubview"); }

    private:
        std::string m_name;
        std::vector<std::string>& m_log;
    };

    TEST(ViewHierarchyTest, ViewTreeAndLayerTreeStayConsistent)
    {
        auto root = View::create({ 0, 0, 100, 100 });
        // Holds a reference to the views throughout, so one that is removed from the tree stays
        // alive and can be added again in a later step.
        std::vector<Ref<View>> views;
        for (int i = 0; i < 12; ++i)
            views.push_back(View::create({ 0, 0, 10, 10 }));
        auto plain = Layer::create();
        root->layer().addSublayer(plain);

        // The seed is fixed and the generator's sequence is set by the standard, so the same edits
        // come in the same order on each run and a failing step number can be reproduced.
        std::mt19937 random(7);
        for (int step = 0; step < 400; ++step) {
            auto& view = views[random() % views.size()];
            auto& other = views[random() % views.size()];
            // Two times in three the parent is the root, which keeps views reachable from it;
            // otherwise it is a view from the pool, which builds nesting.
            View* parent = random() % 3 ? root.get() : views[random() % views.size()].get();
            switch (random() % 7) {
            case 0:
                // Adding a view beneath one of its own descendants would close the tree into a
                // loop, so such draws are skipped.
                if (!parent->isDescendantOf(*view))
                    parent->addSubview(view);
                break;
            case 1:
                // The index runs from 0 to 3 and can lie past the end of a parent with fewer
                // subviews, so insertSubview has to cope with that as well.
                if (!parent->isDescendantOf(*view))
                    parent->insertSubview(view, random() % 4);
                break;
            case 2:
                // The other view serves as the landmark. It needs a superview to be placed in,
                // must not be the moved view itself, and its superview must not lie below the
                // moved view.
                if (other->superview() && other != view && !other->superview()->isDescendantOf(*view))
                    other->superview()->insertSubviewAbove(view, *other);
                break;
            case 3:
                if (other->superview() && other != view && !other->superview()->isDescendantOf(*view))
                    other->superview()->insertSubviewBelow(view, *other);
                break;
            case 4:
                if (view->superview())
                    view->superview()->bringSubviewToFront(*view);
                break;
            case 5:
                if (view->superview())
                    view->superview()->sendSubviewToBack(*view);
                break;
            case 6:
                // Called even when the view has no superview, which must leave both trees
                // unchanged.
                view->removeFromSuperview();
                break;
            }
            // Stops at the first step that breaks the trees, since later steps would just build on
            // the damage.
            ASSERT_TRUE(treesAreConsistent(*root)) << "after step " << step;
        }
        // The plain layer took part in none of the edits, so 400 changes to the views around it
        // must not have dropped it.
        EXPECT_EQ(plain->superlayer(), &root->layer());
    }

    TEST(ViewHierarchyTest, PlainSublayersShareOneZOrderWithSubviewLayers)
    {
        auto object = View::create({ 0, 0, 100, 100 });
        auto content = View::create();
        auto handle = View::create();
        object->addSubview(content);
        object->addSubview(handle);
        auto border = Layer::create();
        // Layer indexes count plain layers too, so index 1 falls between the two subviews' layers.
        object->layer().insertSublayer(border, 1);

        // A reference to the live list, so the checks further down see the later insertions and
        // moves.
        auto& sublayers = object->layer().sublayers();
        ASSERT_EQ(sublayers.size(), 3u);
        EXPECT_EQ(sublayers[0].get(), &content->layer());
        EXPECT_EQ(sublayers[1].get(), border.get());
        EXPECT_EQ(sublayers[2].get(), &handle->layer());
        // Adding a subview at index 1 goes just below the view at index 1, above the border.
        auto middle = View::create();
        // Here the index counts views. The view at index 1 is the handle, whose layer is third in
        // the list, so the new layer takes index 2 and the handle's moves to 3.
        object->insertSubview(middle, 1);
        EXPECT_EQ(object->subviews()[1], middle);
        EXPECT_EQ(sublayers[2].get(), &middle->layer());
        // Re-adding an existing sublayer moves it to the top.
        object->layer().addSublayer(border);
        EXPECT_EQ(sublayers.back().get(), border.get());
        EXPECT_TRUE(treesAreConsistent(*object));
    }

    TEST(ViewHierarchyTest, ReorderingThroughTheLayerTreeReordersSubviews)
    {
        auto parent = View::create();
        auto a = View::create();
        auto b = View::create();
        parent->addSubview(a);
        parent->addSubview(b);
        // Moving the layer to the top of its own parent must move the view with it, so the
        // subviews become b, a without a duplicate.
        parent->layer().addSublayer(a->layer().shared_from_this());
        ASSERT_EQ(parent->subviews().size(), 2u);
        EXPECT_EQ(parent->subviews().back(), a);
        // Taking a view's layer out of the tree takes the view out too.
        b->layer().removeFromSuperlayer();
        EXPECT_EQ(parent->subviews().size(), 1u);
        EXPECT_EQ(b->superview(), nullptr);
    }

    // A document of thousands of pictures adds them one after another: keeping the subviews in their layers' order
    // must not remap every sublayer on each add, which made opening it cost n squared.
    TEST(ViewHierarchyTest, AddingSubviewsInOrderRemapsNoSublayers)
    {
        constexpr size_t kCount = 2000;
        auto parent = View::create();
        // Watched from after the parent exists, so the count covers the adds alone.
        auto mapped = View::sublayersMapped.watch();
        for (size_t i = 0; i < kCount; ++i)
            parent->addSubview(View::create());
        ASSERT_EQ(parent->subviews().size(), kCount);
        // Two per add allows 4000 in total. Remapping the whole list on each add would come to
        // about two million.
        EXPECT_LE(mapped.count(), 2 * kCount) << "adding " << kCount << " subviews in order";

        // A reorder through the layer tree does map them, once.
        auto first = parent->subviews().front();
        parent->layer().addSublayer(first->layer().shared_from_this());
        EXPECT_EQ(parent->subviews().back(), first);
        // Moving the bottom layer to the top maps the full list of 2000 at least once. The upper
        // bound of 8000 also takes in the earlier adds, and still rules out repeated passes.
        EXPECT_GE(mapped.count(), kCount);
        EXPECT_LE(mapped.count(), 4 * kCount);
        EXPECT_TRUE(treesAreConsistent(*parent));
    }

    // Each add places one subview by its layer: at either end of the list it needs no look through the sublayers
    // already there, which made opening a document of n objects walk n squared of them.
    TEST(ViewHierarchyTest, AddingSubviewsAtEitherEndWalksNoSublayers)
    {
        struct Case {
            const char* name;
            std::function<void(View& parent, Ref<View> view)> add;
        };
        const Case cases[] = {
            { "on top", [](View& parent, Ref<View> view) { parent.addSubview(std::move(view)); } },
            { "at the bottom", [](View& parent, Ref<View> view) { parent.insertSubview(std::move(view), 0); } },
            { "above the top one",
                [](View& parent, Ref<View> view) {
                    // The first view has no sibling to be placed against, so it is added plainly;
                    // the same holds for the case below the bottom one.
                    if (parent.subviews().empty())
                        parent.addSubview(std::move(view));
                    else
                        parent.insertSubviewAbove(std::move(view), *parent.subviews().back());
                } },
            { "below the bottom one",
                [](View& parent, Ref<View> view) {
                    if (parent.subviews().empty())
                        parent.addSubview(std::move(view));
                    else
                        parent.insertSubviewBelow(std::move(view), *parent.subviews().front());
                } },
            { "moved to the top",
                [](View& parent, Ref<View> view) {
                    // Makes two placements per pass: the new view goes on top, then the bottom one
                    // is moved above it. The number of subviews still grows by one.
                    parent.addSubview(std::move(view));
                    parent.addSubview(parent.subviews().front());
                } },
        };
        constexpr size_t kCount = 2000;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto parent = View::create();
            // A plain sublayer shares the order with the subviews' layers.
            parent->layer().addSublayer(Layer::create());
            // Fresh watches for each case, so one case's work does not count against the next.
            auto walked = View::sublayersWalked.watch();
            auto mapped = View::sublayersMapped.watch();
            for (size_t i = 0; i < kCount; ++i)
                c.add(*parent, View::create());
            ASSERT_EQ(parent->subviews().size(), kCount);
            // The allowance is two steps per view, a bound that does not grow with the number of
            // sublayers already present. It also has to cover the case that places twice per pass.
            EXPECT_LE(walked.count(), 2 * kCount) << "sublayers walked adding " << kCount << " subviews";
            EXPECT_EQ(mapped.count(), 0u);
            EXPECT_TRUE(treesAreConsistent(*parent));
        }
    }

    TEST(ViewHierarchyTest, MoveHooksRunInOrder)
    {
        std::vector<std::string> log;
        // Made directly instead of through View::create, since the subclass needs its name and the
        // log. The log is declared first and is therefore destroyed after the views that refer to
        // it.
        auto first = base::makeRef<RecordingView>("first", log);
        auto second = base::makeRef<RecordingView>("second", log);
        auto child = base::makeRef<RecordingView>("child", log);

        first->addSubview(child);
        second->addSubview(child);
        child->removeFromSuperview();
        child->removeFromSuperview();

        // The first add gives three lines, the move four and the removal three; the second removal
        // finds no superview and adds none. In a move the old parent hears between the child's two
        // hooks and the new parent comes last, with no "none" step in between.
        std::vector<std::string> expected = {
            "child willMoveTo view",
            "child didMove",
            "first didAddSubview",
            "child willMoveTo view",
            "first willRemoveSubview",
            "child didMove",
            "second didAddSubview",
            "child willMoveTo none",
            "second willRemoveSubview",
            "child didMove",
        };
        EXPECT_EQ(log, expected);
    }

    TEST(ViewHierarchyTest, AddingTheSameSubviewAgainBringsItToTheFront)
    {
        auto parent = View::create();
        auto a = View::create();
        auto b = View::create();
        parent->addSubview(a);
        parent->addSubview(b);
        // The view already has this superview, so the count must stay at two while the order
        // changes from a, b to b, a in both trees.
        parent->addSubview(a);
        ASSERT_EQ(parent->subviews().size(), 2u);
        EXPECT_EQ(parent->subviews()[0], b);
        EXPECT_EQ(parent->subviews()[1], a);
        EXPECT_EQ(parent->layer().sublayers().back().get(), &a->layer());
    }

    TEST(ViewHierarchyTest, LookupByTagAndIdentifierSearchesDepthFirstFromTheView)
    {
        auto cell = View::create();
        auto thumbnail = View::create();
        auto label = View::create();
        auto deepLabel = View::create();
        thumbnail->setTag(100);
        label->setTag(101);
        deepLabel->setTag(101);
        deepLabel->setAccessibilityIdentifier("title");
        cell->addSubview(thumbnail);
        thumbnail->addSubview(deepLabel);
        cell->addSubview(label);

        EXPECT_EQ(cell->viewWithTag(100), thumbnail.get());
        // Depth first: the label inside the thumbnail is found before the later sibling.
        EXPECT_EQ(cell->viewWithTag(101), deepLabel.get());
        // The search starts with the view itself, so a view can find its own tag.
        EXPECT_EQ(label->viewWithTag(101), label.get());
        EXPECT_EQ(cell->viewWithTag(7), nullptr);
        EXPECT_EQ(cell->viewWithAccessibilityIdentifier("title"), deepLabel.get());
    }

    TEST(ViewHierarchyTest, DestroyingAViewReleasesItsSubviewsFromItsLayer)
    {
        auto child = View::create();
        // Keeps the parent's layer alive after the parent view is gone, so what the view left in
        // it can be examined.
        Ref<Layer> keptLayer;
        {
            // The block holds the sole named reference to the parent, so the view is destroyed at
            // the closing brace while the child and the layer live on.
            auto parent = View::create();
            parent->addSubview(child);
            keptLayer = parent->layer().shared_from_this();
        }
        // The links back to the parent must be cleared, or the surviving child would point at a
        // destroyed view.
        EXPECT_EQ(child->superview(), nullptr);
        EXPECT_EQ(child->layer().superlayer(), nullptr);
        EXPECT_TRUE(keptLayer->sublayers().empty());
    }

} // namespace
} // namespace ui

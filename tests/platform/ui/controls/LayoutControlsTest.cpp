/*
 * Checks the controls that arrange or decorate other content: stack view, activity indicator,
 * visual effect view and search bar. The stack tests feed views of known intrinsic size through a
 * layout pass and compare frames. The indicator and effect tests read layer state and rendered
 * pixels. The search bar test needs a real window, since its typing, keys and taps travel through
 * the window to the bar and come back as delegate events.
 */
#include <gtest/gtest.h>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/StackView.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "tests/platform/ui/controls/ControlTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui::testing {
namespace {

    // A view with a fixed intrinsic size.
    class Sized final : public View {
    public:
        explicit Sized(gfx::Size size)
            : m_size(size)
        {
        }
        gfx::Size intrinsicContentSize() const override { return m_size; }

    private:
        gfx::Size m_size;
    };

    // The stack is 200 by 50 with a spacing of 10, so two visible views share 190 points. Equal
    // shares are 95 each, and so are proportional ones, because both views ask for a width of 20.
    // Equal spacing keeps the widths of 20 and pins the views to the ends, at 0 and 180. Across
    // the axis a 10 high view sits at 0, 20 or 40 for leading, centre and trailing.
    TEST(StackViewTest, DistributesAlongTheAxisAndAlignsAcross)
    {
        struct Case {
            const char* name;
            StackDistribution distribution;
            StackAlignment alignment;
            std::vector<gfx::Rect> frames;
        };
        const Case cases[] = {
            { "fill: the last takes the rest", StackDistribution::Fill, StackAlignment::Fill,
                { { 0, 0, 20, 50 }, { 30, 0, 170, 50 } } },
            { "fill equally", StackDistribution::FillEqually, StackAlignment::Center,
                { { 0, 20, 95, 10 }, { 105, 15, 95, 20 } } },
            { "fill proportionally", StackDistribution::FillProportionally, StackAlignment::Leading,
                { { 0, 0, 95, 10 }, { 95 + 10, 0, 95, 20 } } },
            { "equal spacing", StackDistribution::EqualSpacing, StackAlignment::Trailing,
                { { 0, 40, 20, 10 }, { 180, 30, 20, 20 } } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto first = base::makeRef<Sized>(gfx::Size { 20, 10 });
            auto second = base::makeRef<Sized>(gfx::Size { 20, 20 });
            // Placed between the other two and larger than both: if it counted, the intrinsic size
            // would be 100 by 40 and the second view would start further along.
            auto hidden = base::makeRef<Sized>(gfx::Size { 40, 40 });
            hidden->setHidden(true);
            auto stack = StackView::create({ first, hidden, second }, { 0, 0, 200, 50 });
            stack->setSpacing(10);
            stack->setDistribution(c.distribution);
            stack->setAlignment(c.alignment);
            // Frames are only right after a layout pass, so it is forced before they are read.
            stack->layoutIfNeeded();
            EXPECT_EQ(first->frame(), c.frames[0]);
            EXPECT_EQ(second->frame(), c.frames[1]);
            EXPECT_EQ(stack->intrinsicContentSize(), gfx::Size(50, 20)) << "hidden views take no room";
        }
    }

    TEST(StackViewTest, VerticalAxisAndReordering)
    {
        auto first = base::makeRef<Sized>(gfx::Size { 20, 10 });
        auto second = base::makeRef<Sized>(gfx::Size { 30, 20 });
        auto stack = StackView::create({ first, second }, { 0, 0, 40, 100 });
        stack->setAxis(StackAxis::Vertical);
        // The view is already arranged, so this moves it to the front rather than adding it twice.
        // A duplicate would still leave two entries after the removal below.
        stack->insertArrangedSubview(second, 0);
        stack->layoutIfNeeded();
        EXPECT_EQ(second->frame(), gfx::Rect(0, 0, 40, 20));
        // With spacing and distribution left at their defaults, the last view takes what is left:
        // 100 - 20 = 80.
        EXPECT_EQ(first->frame(), gfx::Rect(0, 20, 40, 80));
        first->removeFromSuperview();
        EXPECT_EQ(stack->arrangedSubviews().size(), 1u) << "a removed subview is no longer arranged";
    }

    // The loop is never advanced, so the checks are on whether an animation is attached to the
    // sublayer, not on how far it has turned.
    TEST(ActivityIndicatorTest, SpinsOnlyWhileAnimatingAndHidesWhenStopped)
    {
        ManualMainLoop loop;
        auto indicator = ActivityIndicator::create(ActivityIndicatorStyle::Large);
        EXPECT_EQ(indicator->intrinsicContentSize(), gfx::Size(37, 37));
        EXPECT_TRUE(indicator->isHidden());
        indicator->startAnimating();
        EXPECT_FALSE(indicator->isHidden());
        // A failed assertion stops the test here, before front() is called on an empty list.
        ASSERT_EQ(indicator->layer().sublayers().size(), 1u);
        EXPECT_TRUE(indicator->layer().sublayers().front()->hasAnimations());
        indicator->stopAnimating();
        EXPECT_TRUE(indicator->isHidden());
        EXPECT_FALSE(indicator->layer().sublayers().front()->hasAnimations());
        // Takes effect at once on an indicator that has already stopped, without another start and
        // stop.
        indicator->setHidesWhenStopped(false);
        EXPECT_FALSE(indicator->isHidden());
    }

    // Black fills x 0 to 40 and white 40 to 80. The pixel at x 38 is two points from the edge,
    // within reach of the blur, while the one at x 2 shows the tint with little white in it. Once
    // the effect is taken off, x 38 is pure black again, so the brightening came from the effect
    // alone.
    TEST(VisualEffectViewTest, BlursWhatLiesUnderneathAndTints)
    {
        auto root = View::create({ 0, 0, 80, 40 });
        auto left = View::create({ 0, 0, 40, 40 });
        left->setBackgroundColor(gfx::Color::black());
        auto right = View::create({ 40, 0, 40, 40 });
        right->setBackgroundColor(gfx::Color::white());
        root->addSubview(left);
        root->addSubview(right);
        auto effect = VisualEffectView::create(BlurStyle::Light, { 0, 0, 80, 40 });
        root->addSubview(effect);
        auto image = renderLayer(root->layer(), { 80, 40 }, 1);
        gfx::Pixel nearEdge = image->pixelAt(38, 20);
        gfx::Pixel farLeft = image->pixelAt(2, 20);
        EXPECT_GT(nearEdge.r, farLeft.r + 20) << "white bleeds across the edge";
        EXPECT_GT(farLeft.r, 80) << "the light tint brightens the black side";
        effect->setEffect(std::nullopt);
        EXPECT_EQ(pixelString(*renderLayer(root->layer(), { 80, 40 }, 1), 38, 20), "0,0,0,255");
    }

    // Writes each callback down as a short string, so that one comparison checks both which calls
    // came and in what order.
    class RecordingSearchDelegate : public SearchBarDelegate {
    public:
        std::vector<std::string> events;
        void searchBarTextDidBeginEditing(SearchBar&) override { events.push_back("begin"); }
        void searchBarTextDidChange(SearchBar&, const std::string& text) override { events.push_back("text " + text); }
        void searchBarSearchButtonClicked(SearchBar&) override { events.push_back("search"); }
        void searchBarCancelButtonClicked(SearchBar&) override { events.push_back("cancel"); }
    };

    using SearchBarTest = WindowTest;

    TEST_F(SearchBarTest, TellsTheDelegateAboutEditingSearchAndCancel)
    {
        RecordingSearchDelegate delegate;
        auto bar = SearchBar::create({ 0, 0, 390, SearchBar::kHeight });
        bar->setDelegate(&delegate);
        bar->setShowsCancelButton(true);
        window->addSubview(bar);
        // Gives the cancel button its frame; the tap below aims at the centre of its bounds.
        bar->layoutIfNeeded();
        EXPECT_TRUE(bar->becomeFirstResponder());
        window->sendText("cat");
        window->sendKeyEvent({ Key::Return });
        tap(bar->cancelButton());
        // One sendText makes one change event with the whole text, not one for each letter.
        EXPECT_EQ(delegate.events, (std::vector<std::string> { "begin", "text cat", "search", "cancel" }));
        EXPECT_LT(bar->searchTextField().frame().maxX(), bar->cancelButton().frame().minX());
        bar->setText("dog");
        EXPECT_EQ(delegate.events.size(), 4u) << "text set from code is not reported";
        // The window still holds the bar when this local delegate goes out of scope, so the bar
        // must let go of it first.
        bar->setDelegate(nullptr);
    }

} // namespace
} // namespace ui::testing

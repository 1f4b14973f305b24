// The shared view operations: layer properties set by name, rendering, shadows and rounding, bulk subview and
// recogniser changes, fades, turns and scaling, and the ancestor and superview helpers.
#include <cmath>
#include <numbers>

#include "ControlsTestSupport.h"
#include "controls/UIViewExtensions.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/LayoutDirection.h"

namespace controls::testing {
namespace {

    using UIViewExtensionsTest = ControlsTest;
    namespace ext = UIViewExtensions;

    // The turns tested here go through the sine and cosine of an approximated pi, so a coordinate
    // that ought to be 0 can come out as something like 6e-17. An exact comparison would fail on
    // that, while a billionth of a point is far below any movement the tests look for.
    bool pointsNear(gfx::Point a, gfx::Point b)
    {
        return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
    }

    // Each property gets a view of its own, takes a value through its name, gives it back and then
    // refuses a string. The lines after the loop cover refusals the table has no room for: a flag
    // or nothing where a number belongs, and a name that is not known.
    TEST_F(UIViewExtensionsTest, LayerPropertiesByNameTakeOnlyValuesOfTheirType)
    {
        // What is written and what is read back differ in the corner radius row alone: the sign is
        // dropped and the number is cut, not rounded, to two decimals. So -3.999 becomes 3.999 and
        // then 3.99, where rounding would give 4.
        struct Case {
            const char* name;
            LayerPropertyValue value;
            LayerPropertyValue readBack;
        } cases[] = {
            { "layerBorderColor", gfx::Color(1, 0, 0), gfx::Color(1, 0, 0) },
            { "layerBorderWidth", 2.5, 2.5 },
            { "layerCornerRadius", -3.999, 3.99 },
            { "layerShadowColor", gfx::Color(0, 0, 1), gfx::Color(0, 0, 1) },
            { "layerShadowOffset", gfx::Size { 2, -3 }, gfx::Size { 2, -3 } },
            { "layerShadowOpacity", 0.4, 0.4 },
            { "layerShadowRadius", 6.0, 6.0 },
            { "masksToBounds", true, true },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto view = ui::View::create({ 0, 0, 10, 10 });
            EXPECT_TRUE(ext::setLayerPropertyForTesting(*view, c.name, c.value));
            auto read = ext::layerPropertyForTesting(*view, c.name);
            ASSERT_TRUE(read);
            // A number may have gone through arithmetic on its way, as the cut to 3.99 does, so it
            // is compared within a tolerance. Colours, sizes and flags are compared as whole
            // variants, which also demands that the type held is the same.
            if (auto* number = std::get_if<double>(&c.readBack))
                EXPECT_NEAR(std::get<double>(*read), *number, 1e-9);
            else
                EXPECT_EQ(*read, c.readBack);
            // Text is of no property's type (a colour written out is still no colour): the layer keeps its value.
            EXPECT_FALSE(ext::setLayerPropertyForTesting(*view, c.name, std::string("#00ff00")));
            // Compared with the earlier reading and not with readBack: two readings of an
            // untouched value are equal to the last bit, so no tolerance is needed here even for
            // numbers.
            EXPECT_EQ(ext::layerPropertyForTesting(*view, c.name), read);
        }
        auto view = ui::View::create();
        EXPECT_FALSE(ext::setLayerPropertyForTesting(*view, "layerBorderWidth", true)) << "a flag is no width";
        // Nothing is a value just for properties that can be without one. A border always has some
        // width, so std::monostate is turned down here, while the two colours in the next test
        // accept it.
        EXPECT_FALSE(ext::setLayerPropertyForTesting(*view, "layerBorderWidth", std::monostate {}));
        EXPECT_FALSE(ext::setLayerPropertyForTesting(*view, "layerOpacity", 0.5));
        // The setter answers false both for an unknown name and for a value of the wrong type. The
        // getter tells the two apart, since it answers std::nullopt for the unknown name.
        EXPECT_EQ(ext::layerPropertyForTesting(*view, "layerOpacity"), std::nullopt);
    }

    TEST_F(UIViewExtensionsTest, NothingClearsAColourAndCornerRadiusMasks)
    {
        auto view = ui::View::create({ 0, 0, 10, 10 });
        // Both colours are set first, so that the empty readings below come from the clearing and
        // not from a view that never had a colour.
        ext::setLayerBorderColor(*view, gfx::Color(1, 0, 0));
        ext::setLayerShadowColor(*view, gfx::Color(0, 1, 0));
        EXPECT_TRUE(ext::setLayerPropertyForTesting(*view, "layerBorderColor", std::monostate {}));
        EXPECT_TRUE(ext::setLayerPropertyForTesting(*view, "layerShadowColor", std::monostate {}));
        EXPECT_EQ(ext::layerBorderColor(*view), std::nullopt);
        EXPECT_EQ(ext::layerShadowColor(*view), std::nullopt);
        // The typed getter reports a cleared colour as std::nullopt, the getter by name as
        // std::monostate inside a filled optional. Its own std::nullopt is taken by names it does
        // not know.
        EXPECT_EQ(ext::layerPropertyForTesting(*view, "layerBorderColor"), LayerPropertyValue(std::monostate {}));
        // A number where a colour belongs leaves the colour there.
        ext::setLayerBorderColor(*view, gfx::Color(1, 0, 0));
        EXPECT_FALSE(ext::setLayerPropertyForTesting(*view, "layerBorderColor", 1.0));
        EXPECT_EQ(ext::layerBorderColor(*view), gfx::Color(1, 0, 0));

        EXPECT_TRUE(ext::setLayerPropertyForTesting(*view, "layerCornerRadius", 0.0));
        EXPECT_TRUE(view->layer().masksToBounds()) << "even a radius of 0 turns masking on";
    }

    // The value 7 occurs nowhere in the starting frame, so each expected rectangle shows which
    // number changed. The other three have to stay: setting x to 7 keeps the width of 30 and so
    // moves the right edge from 40 to 37, instead of stretching the view.
    TEST_F(UIViewExtensionsTest, FrameAccessorsChangeOnlyTheirPart)
    {
        struct Case {
            const char* name;
            void (*set)(ui::View&, double);
            double (*get)(const ui::View&);
            gfx::Rect expected;
        } cases[] = {
            { "x", ext::setX, ext::x, { 7, 20, 30, 40 } },
            { "y", ext::setY, ext::y, { 10, 7, 30, 40 } },
            { "width", ext::setWidth, ext::width, { 10, 20, 7, 40 } },
            { "height", ext::setHeight, ext::height, { 10, 20, 30, 7 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto view = ui::View::create({ 10, 20, 30, 40 });
            c.set(*view, 7);
            EXPECT_EQ(view->frame(), c.expected);
            EXPECT_EQ(c.get(*view), 7);
        }
    }

    TEST_F(UIViewExtensionsTest, SizeReadsTheFrameAndRightToLeftFollowsTheAppsDirection)
    {
        auto view = ui::View::create({ 10, 20, 30, 40 });
        EXPECT_EQ(ext::size(*view), (gfx::Size { 30, 40 }));
        // A quarter turn leaves the bounds at 30 by 40 but makes the frame around the view 40 by
        // 30, so a width of 40 can come from the frame alone.
        view->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 2));
        EXPECT_NEAR(ext::size(*view).width, 40, 1e-9) << "the size of the frame, not of the bounds";

        // The direction holds for as long as the returned object lives, so the result has to be
        // kept in a variable. The inner block installs a second direction over this one and gives
        // it up at its closing brace.
        auto rightToLeft = ui::LayoutDirection::install(ui::UserInterfaceLayoutDirection::RightToLeft);
        EXPECT_TRUE(ext::isRightToLeft(*view));
        {
            auto leftToRight = ui::LayoutDirection::install(ui::UserInterfaceLayoutDirection::LeftToRight);
            EXPECT_FALSE(ext::isRightToLeft(*view));
        }
        EXPECT_TRUE(ext::isRightToLeft(*view)) << "the earlier direction holds again";
    }

    TEST_F(UIViewExtensionsTest, FirstResponderIsSoughtLevelByLevel)
    {
        // root -> [a -> [deep], b]: b is a level above deep, so a search level by level reaches it first.
        auto root = ui::View::create({ 0, 0, 100, 100 });
        auto a = ui::View::create();
        auto deep = ui::TextField::create({ 0, 0, 50, 20 });
        auto b = ui::TextField::create({ 0, 30, 50, 20 });
        a->addSubview(deep);
        root->addSubview(a);
        root->addSubview(b);
        // The fields are on show before they are asked to take the focus, and each request is an
        // ASSERT, because the lookups after it mean nothing if the field refused.
        showView(root);
        EXPECT_EQ(ext::firstResponder(*root), nullptr) << "no first responder in the tree";
        ASSERT_TRUE(deep->becomeFirstResponder());
        EXPECT_EQ(ext::firstResponder(*root), deep.get());
        EXPECT_EQ(ext::firstResponder(*deep), deep.get()) << "the view itself is asked first";
        // The search goes down from the view it is given and not across: b and deep are in
        // different branches, so starting at b does not find deep.
        EXPECT_EQ(ext::firstResponder(*b), nullptr);
        // One view at a time holds the focus. When b takes it, deep loses it, and the branch below
        // a has no first responder left.
        ASSERT_TRUE(b->becomeFirstResponder());
        EXPECT_EQ(ext::firstResponder(*root), b.get());
        EXPECT_EQ(ext::firstResponder(*a), nullptr);
    }

    // The direction decides the key path and the type decides the timing function; offsets and
    // duration are the same for all four rows. Each curve is checked once and each axis twice.
    TEST_F(UIViewExtensionsTest, ShakeMovesAlongItsAxisOnItsCurveAndEndsWhereItStarted)
    {
        struct Case {
            ShakeDirection direction;
            ShakeAnimationType type;
            const char* keyPath;
            ui::TimingFunction curve;
        } cases[] = {
            { ShakeDirection::horizontal, ShakeAnimationType::linear, "transform.translation.x",
                ui::TimingFunction::linear() },
            { ShakeDirection::vertical, ShakeAnimationType::easeIn, "transform.translation.y",
                ui::TimingFunction::easeIn() },
            { ShakeDirection::horizontal, ShakeAnimationType::easeOut, "transform.translation.x",
                ui::TimingFunction::easeOut() },
            { ShakeDirection::vertical, ShakeAnimationType::easeInOut, "transform.translation.y",
                ui::TimingFunction::easeInEaseOut() },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.keyPath);
            auto view = ui::View::create({ 0, 0, 20, 20 });
            showView(view);
            bool completed = false;
            ext::shake(*view, c.direction, 0.5, c.type, [&] { completed = true; });
            // Looked up by its key before the clock moves, while the shake is still running. The
            // cast also checks the kind of animation, and the ASSERT keeps the reads below from
            // going through a null pointer.
            auto* animation = dynamic_cast<const ui::KeyframeAnimation*>(view->layer().animation("shake"));
            ASSERT_TRUE(animation);
            EXPECT_EQ(animation->keyPath(), c.keyPath);
            EXPECT_EQ(animation->timingFunction(), c.curve);
            EXPECT_DOUBLE_EQ(animation->duration(), 0.5);
            std::vector<ui::AnimationValue> offsets;
            // Distances in points from the resting place: four swings of 20, two of 10, two of 5
            // and then 0. The closing 0 matters, as it brings the view back to rest without a jump
            // when the animation ends.
            for (double offset : { -20, 20, -20, 20, -10, 10, -5, 5, 0 })
                offsets.emplace_back(offset);
            EXPECT_EQ(animation->values(), offsets);
            // Halfway through the 0.5 seconds the completion has to be silent. Another 0.5 brings
            // the clock to 0.75, well past the end, so the check does not hang on the exact last
            // frame.
            host->advance(0.25);
            EXPECT_FALSE(completed);
            host->advance(0.5);
            EXPECT_TRUE(completed);
            EXPECT_EQ(view->frame(), (gfx::Rect { 0, 0, 20, 20 }));
        }
    }

    TEST_F(UIViewExtensionsTest, ParentViewControllerIsTheNearestScreenUpTheChain)
    {
        auto screen = base::makeRef<ui::ViewController>();
        show(screen);
        auto outer = ui::View::create();
        auto inner = ui::View::create();
        outer->addSubview(inner);
        // The inner view sits two levels below the screen's own view, so the walk has to pass over
        // the outer one, which belongs to no controller directly.
        screen->view().addSubview(outer);
        EXPECT_EQ(ext::parentViewController(*inner), screen.get());
        EXPECT_EQ(ext::parentViewController(screen->view()), screen.get()) << "a screen's own view";
        inner->removeFromSuperview();
        EXPECT_EQ(ext::parentViewController(*inner), nullptr) << "a view in no hierarchy";
    }

    TEST_F(UIViewExtensionsTest, RenderLayerImageDrawsTheFrameClearWhereNothingIs)
    {
        auto view = ui::View::create({ 0, 0, 20, 10 });
        auto half = ui::View::create({ 10, 0, 10, 10 });
        half->setBackgroundColor(gfx::Color(0, 0, 1));
        view->addSubview(half);
        auto image = ext::renderLayerImage(*view);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), gfx::Size(20, 10));
        EXPECT_DOUBLE_EQ(image->scale(), ui::Screen::main().scale());
        double scale = image->scale();
        // Pixels are counted here while frames are in points, hence the factor. Blue covers x from
        // 10 to 20: the point (15, 5) lies in it, and (5, 5) lies in the bare left half, where an
        // alpha of 0 shows that nothing was painted.
        EXPECT_EQ(image->pixelAt(int(15 * scale), int(5 * scale)).b, 255);
        EXPECT_EQ(image->pixelAt(int(5 * scale), int(5 * scale)).a, 0) << "no opaque background";

        // A turned view: the picture takes the size of the frame around it.
        auto parent = ui::View::create({ 0, 0, 100, 100 });
        parent->addSubview(view);
        view->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 2));
        image = ext::renderLayerImage(*view);
        ASSERT_TRUE(image);
        // Turned by a quarter, the 20 by 10 view needs a picture of 10 by 20. The sides come from
        // rotated corners, so they are compared with a tolerance.
        EXPECT_NEAR(image->size().width, 10, 1e-6);
        EXPECT_NEAR(image->size().height, 20, 1e-6);

        // A view created without a frame measures 0 by 0, and the answer is then an empty result,
        // so a caller has to test the image before using it.
        EXPECT_FALSE(ext::renderLayerImage(*ui::View::create())) << "no picture of no size";
        // An area of the layer's own space fills the picture.
        image = ext::renderLayerImage(view->layer(), { 10, 0, 10, 10 });
        // The area starts at x 10, so the picture's (5, 5) shows the layer's (15, 5), which is
        // blue; in the first picture the same spot was clear. The view is still turned, but the
        // area is measured in the layer's own coordinates.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelAt(int(5 * scale), int(5 * scale)).b, 255);
    }

    TEST_F(UIViewExtensionsTest, ShadowsRoundingAndTheirSideEffects)
    {
        auto view = ui::View::create({ 0, 0, 40, 20 });
        // Masking is turned on beforehand, so that the check further down proves that addShadow
        // switches it off.
        view->layer().setMasksToBounds(true);
        ext::addShadow(*view, gfx::Color(0, 0, 0), 3, { 1, 2 }, 0.5);
        EXPECT_EQ(view->layer().shadowColor(), gfx::Color(0, 0, 0));
        EXPECT_EQ(view->layer().shadowOffset(), (gfx::Size { 1, 2 }));
        EXPECT_DOUBLE_EQ(view->layer().shadowRadius(), 3);
        EXPECT_DOUBLE_EQ(view->layer().shadowOpacity(), 0.5);
        EXPECT_FALSE(view->layer().masksToBounds()) << "a shadow outside the bounds would be cut off";
        EXPECT_FALSE(view->layer().shouldRasterize()) << "drawn afresh, unlike dropShadow";

        auto corners = gfx::RectCorner::TopLeft | gfx::RectCorner::BottomRight;
        ext::roundCorners(*view, corners, 6);
        // The rounding is done by a shape layer set as the mask and not by the layer's corner
        // radius. The path can therefore round two opposite corners and leave the others square.
        auto* mask = dynamic_cast<ui::ShapeLayer*>(view->layer().mask().get());
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->path(), gfx::Path::roundedRect({ 0, 0, 40, 20 }, corners, { 6, 6 }));
        // The view grows from 40 to 80 points wide while the path stays 40 wide, so whatever lies
        // beyond 40 is masked away. Code that resizes a rounded view has to call roundCorners
        // again.
        view->setFrame({ 0, 0, 80, 20 });
        EXPECT_EQ(mask->path(), gfx::Path::roundedRect({ 0, 0, 40, 20 }, corners, { 6, 6 }))
            << "the mask keeps the bounds it was made for";
        ext::roundCorners(*view, gfx::RectCorner::TopRight, 4);
        EXPECT_NE(view->layer().mask().get(), mask) << "a new mask replaces the old one";
    }

    TEST_F(UIViewExtensionsTest, SubviewsAndRecognisersInBulk)
    {
        auto view = ui::View::create();
        auto a = ui::View::create();
        auto b = ui::View::create();
        ext::addSubviews(*view, { a, b });
        EXPECT_EQ(view->subviews(), (std::vector<Ref<ui::View>> { a, b }));
        ext::removeAllSubviews(*view);
        EXPECT_TRUE(view->subviews().empty());
        EXPECT_EQ(a->superview(), nullptr);
        EXPECT_EQ(b->superview(), nullptr);

        // Called first on a view that has no recognisers, where it has to get through an empty
        // list without harm.
        ext::removeAllGestureRecognizers(*view);
        Ref<ui::GestureRecognizer> tap1 = ui::TapGestureRecognizer::create();
        Ref<ui::GestureRecognizer> tap2 = ui::TapGestureRecognizer::create();
        Ref<ui::GestureRecognizer> tap3 = ui::TapGestureRecognizer::create();
        ext::addGestureRecognizers(*view, { tap1, tap2, tap3 });
        EXPECT_EQ(view->gestureRecognizers(), (std::vector<Ref<ui::GestureRecognizer>> { tap1, tap2, tap3 }));
        // The recogniser between the two removed ones is left in place, so removal goes by the
        // objects listed and neither by position nor by clearing the whole list.
        ext::removeGestureRecognizers(*view, { tap1, tap3 });
        EXPECT_EQ(view->gestureRecognizers(), (std::vector<Ref<ui::GestureRecognizer>> { tap2 }));
        ext::removeAllGestureRecognizers(*view);
        EXPECT_TRUE(view->gestureRecognizers().empty());
    }

    TEST_F(UIViewExtensionsTest, FadesShowTheViewAndReportTheirEnd)
    {
        struct Case {
            const char* name;
            void (*fade)(ui::View&, double, std::function<void(bool)>);
            double startAlpha;
            double endAlpha;
        } cases[] = {
            { "fadeIn", ext::fadeIn, 0, 1 },
            { "fadeOut", ext::fadeOut, 1, 0 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto view = ui::View::create({ 0, 0, 20, 20 });
            showView(view);
            // Each view starts hidden and at the alpha its fade is to leave, so showing it is the
            // work of the fade itself. That goes for fading out as well: on a hidden view nobody
            // would see it happen.
            view->setAlpha(c.startAlpha);
            view->setHidden(true);
            // An empty optional means that the completion has not been called yet, which a plain
            // bool could not tell from a call with false.
            std::optional<bool> finished;
            c.fade(*view, 0.3, [&](bool done) { finished = done; });
            EXPECT_FALSE(view->isHidden());
            EXPECT_EQ(finished, std::nullopt) << "the fade takes its time";
            host->advance(0.4);
            EXPECT_EQ(finished, true);
            EXPECT_EQ(view->alpha(), c.endAlpha);
            EXPECT_FALSE(view->isHidden()) << "a faded-out view stays shown";
        }
    }

    TEST_F(UIViewExtensionsTest, TurnsAndScalesComeBeforeOrAfterTheCurrentTransform)
    {
        // From a shift of 10 to the right, a quarter turn before it turns about the view's own origin, after it
        // about the shifted one.
        struct Case {
            const char* name;
            std::function<void(ui::View&, std::function<void(bool)>)> change;
            // Where the point (1, 0) ends up under the whole transform. Turned first, it goes to
            // (0, 1) and then shifts to (10, 1); shifted first, it goes to (11, 0) and then turns
            // to (0, 11). For the scale, 1 * 2 + 10 is 12, where scaling after the shift would
            // give 22.
            gfx::Point unitXLandsAt;
        } cases[] = {
            { "rotateByAngle degrees",
                [](ui::View& v, auto done) { ext::rotateByAngle(v, 90, AngleUnit::degrees, false, 0, done); },
                { 10, 1 } },
            { "rotateByAngle radians",
                [](ui::View& v, auto done) {
                    // The same quarter turn as the 90 degrees above, so it has to land on the same
                    // point. An angle converted from degrees by mistake would hardly turn the view
                    // at all.
                    ext::rotateByAngle(v, std::numbers::pi / 2, AngleUnit::radians, false, 0, done);
                },
                { 10, 1 } },
            { "appendRotation",
                [](ui::View& v, auto done) { ext::appendRotation(v, 90, AngleUnit::degrees, false, 0, done); },
                { 0, 11 } },
            { "scaleBy", [](ui::View& v, auto done) { ext::scaleBy(v, 2, 3, false, 0, done); }, { 12, 0 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto view = ui::View::create({ 0, 0, 20, 20 });
            showView(view);
            view->setTransform(gfx::AffineTransform::makeTranslation(10, 0));
            std::optional<bool> finished;
            c.change(*view, [&](bool done) { finished = done; });
            // Read before the clock moves: with the animated flag off, the transform is in place
            // when the call returns. The completion is read after another 0.1 seconds, so one that
            // arrives slightly later also passes.
            EXPECT_TRUE(pointsNear(view->transform().apply({ 1, 0 }), c.unitXLandsAt));
            host->advance(0.1);
            EXPECT_EQ(finished, true);
        }
    }

    TEST_F(UIViewExtensionsTest, AnimatedTurnsAndScalesTakeTheirDuration)
    {
        auto view = ui::View::create({ 0, 0, 20, 20 });
        showView(view);
        std::optional<bool> finished;
        // The steps build on each other. Scaling by 2 and then by 0.5 multiplies to 1, so the half
        // turn alone decides that (1, 0) lands at (-1, 0) in the end. Changing one factor changes
        // that last expectation.
        ext::scaleBy(*view, 2, 2, false, 0, [&](bool done) { finished = done; });
        EXPECT_EQ(finished, true) << "not animated, the completion hears at once";
        // Emptied before each step, or the true left by the step before would still be there when
        // the next one is checked halfway.
        finished.reset();
        ext::scaleBy(*view, 0.5, 0.5, true, 0.5, [&](bool done) { finished = done; });
        host->advance(0.25);
        EXPECT_EQ(finished, std::nullopt);
        host->advance(0.5);
        EXPECT_EQ(finished, true);
        finished.reset();
        ext::rotateByAngle(*view, 180, AngleUnit::degrees, true, 0.5, [&](bool done) { finished = done; });
        host->advance(0.25);
        EXPECT_EQ(finished, std::nullopt);
        host->advance(0.5);
        EXPECT_EQ(finished, true);
        EXPECT_TRUE(pointsNear(view->transform().apply({ 1, 0 }), { -1, 0 }));
    }

    TEST_F(UIViewExtensionsTest, AncestorsAreSoughtFromTheSuperviewUp)
    {
        auto label = ui::Label::create();
        auto middle = ui::View::create();
        auto inner = ui::Label::create();
        // A label stands at both ends of the chain with a plain view between them, so the search
        // by type has to pass over the middle view to reach its answer.
        label->addSubview(middle);
        middle->addSubview(inner);
        EXPECT_EQ(ext::ancestorViewOfType<ui::Label>(*inner), label.get()) << "the view itself is not asked";
        EXPECT_EQ(ext::ancestorViewOfType<ui::Label>(*label), nullptr);
        std::vector<ui::View*> asked;
        // The predicate refuses every view, so the walk runs to the top and its order can be
        // recorded. Its last call passes nullptr, one step above the topmost view, so a predicate
        // that reads from its argument has to test it for null first.
        auto* found = ext::ancestorView(*inner, [&](ui::View* view) {
            asked.push_back(view);
            return false;
        });
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(asked, (std::vector<ui::View*> { middle.get(), label.get(), nullptr }))
            << "the end of the chain is asked too";
    }

    TEST_F(UIViewExtensionsTest, FillToSuperviewFollowsItsSize)
    {
        auto loose = ui::View::create({ 1, 2, 3, 4 });
        ext::fillToSuperview(*loose);
        EXPECT_EQ(loose->frame(), (gfx::Rect { 1, 2, 3, 4 })) << "nothing without a superview";

        auto parent = ui::View::create({ 0, 0, 100, 50 });
        parent->addSubview(loose);
        // The call made without a superview left nothing behind that would take effect later, so
        // it is made again once the view has a parent.
        ext::fillToSuperview(*loose);
        EXPECT_EQ(loose->frame(), (gfx::Rect { 0, 0, 100, 50 }));
        // The parent's frame alone is set, with neither a layout call nor another fillToSuperview.
        // The child has to be at its new size by the time its frame is read.
        parent->setFrame({ 0, 0, 200, 80 });
        EXPECT_EQ(loose->frame(), (gfx::Rect { 0, 0, 200, 80 }));
    }

} // namespace
} // namespace controls::testing

/*
 * Checks the colour wheel picker, its handles, its brightness slider and the disc image behind the
 * wheel. The plain tests work on the geometry and the colour maths directly. The fixture lays a
 * picker and a slider on one board, sends taps and drags through the host, and then reads the
 * colours the delegate recorded and the count of value-changed actions. The two controls start
 * unconnected, so a test in which one has to follow the other connects them itself.
 */
#include <cmath>
#include <numbers>

#include "ControlsTestSupport.h"
#include "controls/ColorUtilities.h"
#include "controls/ColorWheelView.h"
#include "controls/WheelBrightnessSlider.h"
#include "controls/WheelColorPicker.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"

namespace controls::testing {
namespace {

    // Keeps the colours in the order they arrive, so a test can check how many changes a touch
    // made as well as the first or the last colour.
    class RecordingDelegate : public WheelColorPickerDelegate {
    public:
        void colorPickerHandleDidChange(WheelColorPicker&, WheelColorHandle&, gfx::Color color) override
        {
            colors.push_back(color);
        }
        std::vector<gfx::Color> colors;
    };

    class ColorWheelTest : public ControlsTest {
    protected:
        ColorWheelTest()
        {
            picker = WheelColorPicker::create({ 50, 100, 212, 212 });
            slider = WheelBrightnessSlider::create({ 50, 340, 212, 28 });
            auto board = ui::View::create({ 0, 0, 390, 600 });
            board->addSubview(picker);
            board->addSubview(slider);
            showView(board);
            delegate = std::make_shared<RecordingDelegate>();
            picker->delegate = delegate;
            picker->addAction([this](ui::Control&) { ++valueChanges; }, ui::ControlEvent::ValueChanged);
            // Laid out here so that the wheel has its size before a test converts points from it.
            picker->layoutIfNeeded();
        }

        // A point of the wheel in window coordinates.
        gfx::Point onWheel(gfx::Point local)
        {
            return picker->colorWheelViewForTesting().convertPointToView(local, nullptr);
        }

        Ref<WheelColorPicker> picker;
        Ref<WheelBrightnessSlider> slider;
        std::shared_ptr<RecordingDelegate> delegate;
        int valueChanges { 0 };
    };

    TEST(ColorWheelMathTest, PointsAndColours)
    {
        auto wheel = ColorWheelView::create({ 0, 0, 200, 100 });
        // The radius does not come from the shorter side: 200 by 100 gives 100, not 50.
        EXPECT_DOUBLE_EQ(wheel->wheelRadius(), 100);
        auto square = ColorWheelView::create({ 0, 0, 200, 200 });
        square->layoutIfNeeded();
        // Hue turns anticlockwise from the right while y grows downwards, hence the minus before
        // the sine. Green at 120 degrees lands at about (50, 13.4), which is 100 - 50 across and
        // 100 - 86.6 down.
        struct Case {
            const char* name;
            gfx::Color color;
            gfx::Point point;
        } cases[] = {
            { "grey at the centre", gfx::Color(0.4, 0.4, 0.4), { 100, 100 } },
            { "red to the right", gfx::Color(1, 0, 0), { 200, 100 } },
            { "green up and left at 120 degrees", gfx::Color(0, 1, 0),
                { 100 + 100 * std::cos(2 * std::numbers::pi / 3), 100 - 100 * std::sin(2 * std::numbers::pi / 3) } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto point = square->pointForColor(c.color);
            EXPECT_NEAR(point.x, c.point.x, 1e-9);
            EXPECT_NEAR(point.y, c.point.y, 1e-9);
        }
        // Half a point past the rim is already off the wheel, and so is the corner, about 141
        // points from the centre with a radius of 100.
        EXPECT_FALSE(square->colorAtPoint({ 200.5, 100 }));
        EXPECT_FALSE(square->colorAtPoint({ 0, 0 }));
        // A point exactly one radius from the centre still counts as on the wheel. The top is a
        // quarter turn from the right, so its hue is 0.25.
        auto rim = square->colorAtPoint({ 100, 0 });
        ASSERT_TRUE(rim);
        EXPECT_TRUE(colorsNear(*rim, gfx::Color::fromHSB(0.25, 1, 1)));
        // Inside, the colour is the disc's pixel: half way to the right rim is half-saturated red.
        auto inside = square->colorAtPoint({ 150, 100 });
        ASSERT_TRUE(inside);
        EXPECT_NEAR(inside->hsb().saturation, 0.5, 0.03);
        EXPECT_NEAR(inside->red, 1, 0.01);
    }

    TEST(ColorWheelMathTest, DiscIsCachedPerSize)
    {
        auto first = colorWheelDisc(60, 2);
        auto again = colorWheelDisc(60, 2);
        EXPECT_EQ(first, again);
        EXPECT_NE(colorWheelDisc(61, 2), first);
        ASSERT_TRUE(first);
        // With a width of 120 pixels, (60, 60) is the middle, where saturation is close to zero
        // and the colour nearly white. The corner pixel lies outside the disc and is fully
        // transparent.
        EXPECT_EQ(first->pixelWidth(), 120);
        EXPECT_EQ(first->pixelAt(0, 0).a, 0);
        auto centre = first->pixelAt(60, 60);
        EXPECT_GE(std::min({ centre.r, centre.g, centre.b }), 250);
        EXPECT_FALSE(makeColorWheelDisc(0, 1));
    }

    TEST(ColorWheelMathTest, WheelImageIsTheDiscAtTheScreenScale)
    {
        // A 200-point wheel asks for a disc of its radius times the screen's scale in pixels.
        double scale = ui::Screen::main().scale();
        auto wheel = ColorWheelView::create({ 0, 0, 200, 200 });
        wheel->layoutIfNeeded();
        auto image = ColorWheelView::makeWheelImage(scale * wheel->wheelRadius());
        ASSERT_TRUE(image);
        // The argument is a radius in pixels, so the image is twice as wide. At a scale of 2 the
        // radius is 200 pixels and the image 400, which is 200 points again.
        EXPECT_EQ(image->pixelWidth(), int(std::lround(200 * scale)));
        EXPECT_DOUBLE_EQ(image->scale(), scale);
        EXPECT_EQ(wheel->imageView().image(), image);
        EXPECT_FALSE(ColorWheelView::makeWheelImage(0.4)) << "under one pixel there is no disc";
    }

    TEST(ColorWheelMathTest, BrightnessIsClamped)
    {
        // Brightness outside 0 to 1 goes to the nearer end. NaN compares false with every number
        // and so has no nearer end; it has to come out as 0.
        EXPECT_NEAR(colorWithBrightness(gfx::Color(1, 0, 0), 1.7).hsb().brightness, 1, 1e-9);
        EXPECT_NEAR(colorWithBrightness(gfx::Color(1, 0, 0), -0.2).hsb().brightness, 0, 1e-9);
        EXPECT_NEAR(colorWithBrightness(gfx::Color(1, 0, 0), std::nan("")).hsb().brightness, 0, 1e-9);
        // The slider runs against brightness: its value is 1 less the brightness, kept within 0
        // and 1. So 0.3 gives 0.7, 1.2 gives 0 and -0.5 gives 1.
        EXPECT_DOUBLE_EQ(WheelBrightnessSlider::value(1.2), 0);
        EXPECT_DOUBLE_EQ(WheelBrightnessSlider::value(-0.5), 1);
        EXPECT_DOUBLE_EQ(WheelBrightnessSlider::value(0.3), 0.7);
    }

    TEST_F(ColorWheelTest, NewPickerHasNoHandleAndIgnoresTouches)
    {
        EXPECT_DOUBLE_EQ(picker->borderWidth(), 6);
        EXPECT_EQ(picker->handleSize(), (gfx::Size { 42, 52 }));
        // The tap does land on the wheel, so it is the lack of a handle to move, not a miss, that
        // keeps both records empty.
        host->tap(onWheel({ 100, 100 }));
        EXPECT_EQ(valueChanges, 0);
        EXPECT_TRUE(delegate->colors.empty());
    }

    TEST_F(ColorWheelTest, ResizedHandlesKeepTheirTipOnTheirColour)
    {
        auto handle = picker->addHandle(gfx::Color::fromHSB(0.25, 0.8, 1));
        picker->layoutIfNeeded();
        EXPECT_EQ(handle->frame().size, (gfx::Size { 42, 52 }));
        picker->setHandleSizeForTesting({ 30, 40 });
        EXPECT_EQ(handle->frame().size, (gfx::Size { 42, 52 })) << "applied by the next layout";
        picker->layoutIfNeeded();
        EXPECT_EQ(handle->frame().size, (gfx::Size { 30, 40 }));
        // Handles ride on the wheel, in its coordinates.
        auto tip = picker->colorWheelViewForTesting().pointForColor(handle->color());
        // The tip is the middle of the frame's bottom edge. That point, not the frame's centre,
        // has to stay on the colour's place when the size changes.
        EXPECT_NEAR(handle->frame().midX(), tip.x, 1e-6);
        EXPECT_NEAR(handle->frame().maxY(), tip.y, 1e-6);
    }

    TEST_F(ColorWheelTest, TouchOnTheRimKeepsTheHandlesBrightness)
    {
        picker->connect(*slider);
        auto handle = picker->addHandle(std::nullopt);
        // A handle added without a colour starts white, and full brightness is the slider's zero
        // end.
        EXPECT_EQ(handle->color(), gfx::Color::white());
        EXPECT_DOUBLE_EQ(slider->currentValue(), 0);
        picker->setCurrentHandleColor(gfx::Color::fromHSB(0.6, 0.5, 0.5));
        auto radius = picker->colorWheelViewForTesting().wheelRadius();
        // The point (2 * radius, radius) is the right end of the rim, so it gives hue 0 and full
        // saturation. The touch sets just those two; the brightness of 0.5 comes from the handle's
        // former colour, and the connected slider shows 1 - 0.5.
        host->tap(onWheel({ 2 * radius, radius }));
        ASSERT_EQ(delegate->colors.size(), 1u);
        auto hsb = delegate->colors[0].hsb();
        EXPECT_NEAR(hsb.hue, 0, 0.01);
        EXPECT_NEAR(hsb.saturation, 1, 0.01);
        EXPECT_NEAR(hsb.brightness, 0.5, 0.01);
        EXPECT_EQ(valueChanges, 1);
        EXPECT_NEAR(slider->currentValue(), 0.5, 0.01);
        // The track starts at the picked hue in full brightness, so its red is near 1 although the
        // picked colour's is about 0.5.
        EXPECT_NEAR(slider->sliderTrackViewForTesting().gradientValues().first.red, 1, 0.01);
    }

    TEST_F(ColorWheelTest, DraggingOutsidePinsTheHandleToTheRim)
    {
        picker->addHandle(gfx::Color::fromHSB(0, 0, 0.8));
        // A grey has no saturation, so the handle's tip sits at the wheel's centre, where the drag
        // begins. The finger then goes straight up to 200 points above the wheel, and the handle
        // has to stop at (radius, 0), the top of the rim, with its brightness of 0.8 kept.
        auto radius = picker->colorWheelViewForTesting().wheelRadius();
        host->drag(onWheel({ radius, radius }), onWheel({ radius, -200 }));
        ASSERT_FALSE(delegate->colors.empty());
        auto hsb = delegate->colors.back().hsb();
        EXPECT_NEAR(hsb.hue, 0.25, 0.01);
        EXPECT_NEAR(hsb.saturation, 1, 0.01);
        EXPECT_NEAR(hsb.brightness, 0.8, 0.01);
        auto* handle = picker->currentHandleForTesting();
        auto tip = gfx::Point { handle->center().x, handle->center().y + handle->bounds().size.height / 2 };
        EXPECT_NEAR(tip.x, radius, 1);
        EXPECT_NEAR(tip.y, 0, 1);
    }

    TEST_F(ColorWheelTest, SliderChangesBrightnessThroughTheDelegateOnly)
    {
        slider->connect(*picker);
        picker->addHandle(gfx::Color(1, 0, 0));
        // Read after the handle is added, so that the comparison at the end covers the drag alone.
        int before = valueChanges;
        auto track = slider->sliderTrackViewForTesting().frame();
        host->drag(slider->convertPointToView({ 4, 14 }, nullptr),
            slider->convertPointToView({ track.size.width / 2 + 7, 14 }, nullptr));
        ASSERT_FALSE(delegate->colors.empty());
        // Value and brightness stay complementary during the drag: a value of 0.6 would have to
        // arrive at the delegate as a brightness of 0.4.
        EXPECT_NEAR(delegate->colors.back().hsb().brightness, 1 - slider->currentValue(), 1e-6);
        EXPECT_GT(slider->currentValue(), 0.3);
        EXPECT_EQ(valueChanges, before);
        // A second slider replaces the first.
        auto other = WheelBrightnessSlider::create({ 0, 0, 100, 20 });
        picker->connect(*other);
        EXPECT_EQ(picker->brightnessSlider(), other.get());
    }

    // Wherever the finger lifts, even past the slop in which a plain control still counts a lift as inside, a drag
    // that began tracking ends with one touch-up-inside and no touch-up-outside.
    TEST_F(ColorWheelTest, EveryDragEndsWithOneTouchUpInside)
    {
        picker->connect(*slider);
        // A picker without a handle ignores touches, so the wheel cases would have no drag to
        // follow.
        picker->addHandle(gfx::Color(1, 0, 0));
        struct Case {
            const char* name;
            ui::Control* control;
            // The start and the lift in the control's own coordinates.
            gfx::Point from, to;
        };
        auto radius = picker->colorWheelViewForTesting().wheelRadius();
        // The centre is converted from the wheel's coordinates to the picker's, because each case
        // is given in the coordinates of the control it drags.
        gfx::Point wheelCentre
            = picker->colorWheelViewForTesting().convertPointToView({ radius, radius }, picker.get());
        auto knob = slider->handleHitFrame();
        gfx::Point onKnob = knob.center();
        // The lifts are written as the edge plus a distance. On the picker, 60 points below the
        // edge at 212 is within the slop, while 150 below or 110 to the right is past it.
        const Case cases[] = {
            { "wheel, lifted inside", picker.get(), wheelCentre, { 150, 120 } },
            { "wheel, lifted within the slop", picker.get(), wheelCentre, { 106, 212 + 60 } },
            { "wheel, lifted far below", picker.get(), wheelCentre, { 106, 212 + 150 } },
            { "wheel, lifted far right", picker.get(), wheelCentre, { 212 + 110, 106 } },
            { "slider, lifted inside", slider.get(), onKnob, { 150, 14 } },
            { "slider, lifted within the slop", slider.get(), onKnob, { 150, 28 + 60 } },
            { "slider, lifted far below", slider.get(), onKnob, { 150, 28 + 150 } },
            { "slider, lifted far above", slider.get(), onKnob, { 100, -120 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            int inside = 0;
            int outside = 0;
            auto insideAction = c.control->addAction([&](ui::Control&) { ++inside; }, ui::ControlEvent::TouchUpInside);
            auto outsideAction
                = c.control->addAction([&](ui::Control&) { ++outside; }, ui::ControlEvent::TouchUpOutside);
            host->drag(c.control->convertPointToView(c.from, nullptr), c.control->convertPointToView(c.to, nullptr));
            EXPECT_EQ(inside, 1);
            EXPECT_EQ(outside, 0);
            EXPECT_FALSE(c.control->isTracking());
            // Both actions write to counters that live for one pass of the loop. Left in place,
            // they would write to dead variables when the next case drags the same control.
            c.control->removeAction(insideAction);
            c.control->removeAction(outsideAction);
        }
    }

    TEST_F(ColorWheelTest, SliderTrackAndHandle)
    {
        EXPECT_EQ(slider->sliderTrackViewForTesting().gradientValues().second, gfx::Color::black());
        // A brightness of 0.25 puts the slider at 1 - 0.25 = 0.75. The handle shows the colour as
        // it is, while the track runs from the same hue at full brightness down to black.
        slider->setTrackColor(gfx::Color::fromHSB(0.5, 1, 0.25));
        EXPECT_DOUBLE_EQ(slider->currentValue(), 0.75);
        EXPECT_NEAR(slider->handleColor().hsb().brightness, 0.25, 1e-9);
        EXPECT_NEAR(slider->sliderTrackViewForTesting().gradientValues().first.hsb().brightness, 1, 1e-9);
        // The value is stored as given, but the brightness taken from it, 1 - 1.4, is held at 0.
        // The hue and saturation survive in the black colour, so sliding back can restore them.
        slider->setCurrentValue(1.4);
        EXPECT_EQ(slider->handleColor(), gfx::Color::fromHSB(0.5, 1, 0, 1));
        EXPECT_DOUBLE_EQ(slider->currentValue(), 1.4);
        // The handle is wider than the slider is high: 28 * 1.15 gives 32.2 points.
        EXPECT_NEAR(slider->handle().frame().size.width, 28 * 1.15, 1e-9);
    }

    TEST_F(ColorWheelTest, TrackTooNarrowGivesValueZero)
    {
        auto narrow = WheelBrightnessSlider::create({ 10, 400, 8, 28 });
        window->rootViewController()->view().addSubview(narrow);
        narrow->layoutIfNeeded();
        // A slider 8 points wide leaves the handle no room to travel. Dividing by a width of zero
        // or less could give an infinite or reversed position, so the value has to stay 0 and the
        // handle's origin finite.
        EXPECT_LE(narrow->usableWidth(), 0);
        host->drag(narrow->convertPointToView({ 6, 14 }, nullptr), narrow->convertPointToView({ 40, 14 }, nullptr));
        EXPECT_DOUBLE_EQ(narrow->currentValue(), 0);
        EXPECT_TRUE(std::isfinite(narrow->handle().frame().origin.x));
    }

    TEST(WheelColorHandleTest, TeardropFitsInsideTheBorder)
    {
        auto handle = WheelColorHandle::create(gfx::Rect { 0, 0, 40, 50 });
        handle->setColor(gfx::Color(1, 0, 0));
        // The shape is inset by half the border of 3 on each side, so 40 by 50 becomes 37 by 47 at
        // an offset of 1.5.
        EXPECT_EQ(handle->handleShapeForTesting().frame(), (gfx::Rect { 1.5, 1.5, 37, 47 }));
        EXPECT_EQ(handle->handleShapeForTesting().fillColor(), gfx::Color(1, 0, 0));
        EXPECT_DOUBLE_EQ(handle->layer().shadowOffset().height, 6.25);
        handle->setShowsShadowForTesting(false);
        EXPECT_DOUBLE_EQ(handle->layer().shadowOpacity(), 0);
    }

    TEST(WheelColorHandleTest, AccessorySitsRoundInTheHeadAndIsReplacedWhole)
    {
        // 40 x 50 with border 3: the head is measured from the width, 40 - 6 less the insets on each axis.
        auto handle = WheelColorHandle::create(gfx::Rect { 0, 0, 40, 50 });
        auto first = ui::View::create();
        handle->setAccessoryView(first);
        EXPECT_EQ(first->layer().superlayer(), &handle->handleShapeForTesting());
        // The insets are still zero, so both sides are 40 - 6 = 34. Half of that is the corner
        // radius, which makes the accessory a circle.
        EXPECT_EQ(first->layer().frame(), (gfx::Rect { 1.5, 1.5, 34, 34 }));
        EXPECT_DOUBLE_EQ(first->layer().cornerRadius(), 17);
        EXPECT_TRUE(first->layer().masksToBounds());

        handle->setAccessoryViewEdgeInsets({ 2, 4, 6, 8 });
        EXPECT_EQ(handle->accessoryViewEdgeInsets(), (gfx::EdgeInsets { 2, 4, 6, 8 }));
        // The insets are top 2, left 4, bottom 6 and right 8. The origin moves to 1.5 + 4 and 1.5
        // + 2, the width is 34 - 12 = 22 and the height 34 - 8 = 26. The corner radius is half the
        // longer side, 13.
        EXPECT_EQ(first->layer().frame(), (gfx::Rect { 5.5, 3.5, 22, 26 })) << "laid out again at once";
        EXPECT_DOUBLE_EQ(first->layer().cornerRadius(), 13);

        auto picture = gfx::Image::createTransparent({ 4, 4 }).value();
        // The image gets an image view of its own, which takes over the place and the insets of
        // the accessory it replaces.
        handle->setAccessoryImageForTesting(picture);
        EXPECT_EQ(first->layer().superlayer(), nullptr) << "the old accessory leaves the handle";
        auto* imageView = dynamic_cast<ui::ImageView*>(handle->accessoryView());
        ASSERT_TRUE(imageView);
        EXPECT_EQ(imageView->image(), picture);
        EXPECT_EQ(imageView->contentMode(), ui::ContentMode::ScaleAspectFit);
        EXPECT_EQ(imageView->layer().superlayer(), &handle->handleShapeForTesting());
        EXPECT_EQ(imageView->layer().frame(), (gfx::Rect { 5.5, 3.5, 22, 26 }));
    }

} // namespace
} // namespace controls::testing

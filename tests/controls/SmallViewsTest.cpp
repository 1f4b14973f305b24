/*
 * Exercises the small views in a headless window: draggable view, suggestion strip, colour button,
 * round views, hex entry, view helpers and input box. The tests share the window and host of the
 * ControlsTest fixture: a view is shown, the host drags, pinches or types, and its clock is moved
 * on before results of timed steps are read. Two delegate doubles record what the hex entry and
 * the input box hand back, so a test can compare it with what was typed. Rules that need no view
 * on screen, such as the permitted hex edits and the keyboard offsets, are checked through direct
 * calls over tables of cases.
 */
#include <cmath>

#include "ControlsTestSupport.h"
#include "controls/ActionTile.h"
#include "controls/LMColorButton.h"
#include "controls/LMDraggableView.h"
#include "controls/LMEnterColorHexVC.h"
#include "controls/LMImageItemCell.h"
#include "controls/LMInputBoxView.h"
#include "controls/RoundView.h"
#include "controls/UIViewExtensions.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/HexColor.h"
#include "tests/support/ViewById.h"

namespace controls::testing {
namespace {

    using testing_support::viewById;

    using SmallViewsTest = ControlsTest;

    // Who a hex entry hands its colour to.
    struct TypedColor final : LMEnterColorHexVCDelegate {
        void onSubmit(LMEnterColorHexVC&, gfx::Color color) override { submitted = color; }
        // Stays empty until a submit arrives, which tells a missing callback apart from a
        // submitted black.
        std::optional<gfx::Color> submitted;
    };

    // The creator of an input box: refuses the first submits it is told of, counts cancels and marks each
    // field it is handed.
    struct InputBoxCreator final : LMInputBoxViewDelegate {
        bool onSubmit(LMInputBoxView&, std::optional<std::string> first, std::optional<std::string> second) override
        {
            // The pair is stored before the count is compared, so refused submits are recorded
            // too. With refusals at 1, the first call compares 1 > 1 and refuses, and the second
            // compares 2 > 1 and accepts.
            submitted.emplace_back(std::move(first), std::move(second));
            return submitted.size() > refusals;
        }
        void onCancel(LMInputBoxView&) override { ++cancels; }
        Ref<ui::TextField> customise(LMInputBoxView&, Ref<ui::TextField> field) override
        {
            field->setPlaceholder("customised");
            return field;
        }
        // Zero accepts the very first submit; a test must raise this before it taps submit to see
        // the box stay open.
        size_t refusals { 0 };
        std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> submitted;
        int cancels { 0 };
    };

    TEST_F(SmallViewsTest, DraggableViewSnapsToCentreLinesAndHonoursTheRestriction)
    {
        auto board = ui::View::create({ 0, 0, 390, 600 });
        auto box = LMDraggableView::create({ 148, 100, 100, 100 }); // centre 3 points right of the line
        board->addSubview(box);
        showView(board);
        // The recogniser begins after a few points of travel; the move counts from there.
        host->drag({ 198, 150 }, { 198, 250 });
        // The drag is purely vertical, so x can only change by snapping: the board is 390 wide,
        // its centre line is at 195, and the box started at 198. The y check is loose because the
        // first points of travel are not counted.
        EXPECT_EQ(box->center().x, 195);
        EXPECT_GT(box->center().y, 220);
        auto start = box->center();
        // Moves far enough to leave the snap: 195 + 125 would give 320, and the bound of 300
        // leaves room for the travel spent before the recogniser begins.
        host->drag(start, { start.x + 125, start.y + 50 });
        EXPECT_GT(box->center().x, 300);
        // Restricted: steps that would touch the left edge keep the last x while y follows.
        box->enableMoveRestriction = true;
        auto before = box->center();
        // The finger ends at x 20, which would put the left edge of the 100-point box near -30.
        // Each refused step leaves x at its last allowed value, so the centre must stop between 50
        // and 60 while y takes nearly the whole 100 points.
        host->drag(before, { 20, before.y + 100 });
        EXPECT_GT(box->center().x - 50, 0);
        EXPECT_LT(box->center().x, 60);
        EXPECT_GT(box->center().y, before.y + 80);
        box->enableMoveRestriction = false;
        // The same kind of pull with the restriction off carries the centre past the left edge,
        // showing that the flag, and not the board, held the box back before.
        host->drag(box->center(), { -60, box->center().y });
        EXPECT_LT(box->center().x, 0);
    }

    TEST_F(SmallViewsTest, DraggableViewPinchScales)
    {
        auto board = ui::View::create({ 0, 0, 390, 600 });
        auto box = LMDraggableView::create({ 45, 100, 300, 300 });
        board->addSubview(box);
        showView(board);
        // The pinch is centred on the box, whose middle is at 45 + 150 = 195 and 100 + 150 = 250.
        // Entries a and d of the transform are its horizontal and vertical scale, and both must
        // follow the factor of 2.
        host->pinch({ 195, 250 }, 2);
        EXPECT_NEAR(box->transform().a, 2, 0.05);
        EXPECT_NEAR(box->transform().d, 2, 0.05);
    }

    // Words of a suggestion strip are pills with room around the word, and the first lines up with the margin.
    TEST_F(SmallViewsTest, SuggestionStripShowsEachWordInAPillWithRoomAroundIt)
    {
        struct Strip final : ui::CollectionViewDataSource, ui::CollectionViewDelegate {
            std::vector<std::string> words { "face", "celebration" };
            size_t numberOfItems(ui::CollectionView&, size_t) override { return words.size(); }
            Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, ui::IndexPath path) override
            {
                return suggestionCell(view, path, words);
            }
        } source;
        auto layout = ui::CollectionViewFlowLayout::create();
        layout->setScrollDirection(ui::ScrollDirection::Horizontal);
        auto strip = ui::CollectionView::create({ 0, 0, 390, 40 }, layout);
        // One object serves as both data source and delegate, and its cells come from
        // suggestionCell, so the strip's set-up and its cell builder are tested together.
        configureSuggestionStrip(*strip, &source, &source);
        showView(strip);
        strip->layoutIfNeeded();
        double previousRight = 0;
        for (size_t item = 0; item < source.words.size(); ++item) {
            auto* cell = strip->cellForItem({ 0, item });
            ASSERT_TRUE(cell) << item;
            // Relies on the word's label being the first subview of the cell's content view;
            // putting another view before it makes the cast fail and ends the test.
            auto* label = dynamic_cast<ui::Label*>(cell->contentView().subviews().front().get());
            ASSERT_TRUE(label) << item;
            double word = label->intrinsicContentSize().width;
            auto frame = cell->frame();
            EXPECT_GE(frame.size.width, word + 20) << source.words[item];
            // A height of twice the corner radius means each end is a half circle. The half-point
            // tolerance allows for rounding in the layout.
            EXPECT_NEAR(frame.size.height, 2 * cell->layer().cornerRadius(), 0.5) << "round ends";
            // The first pill must start at least 16 points in, and a later one at least 8 points
            // after the right edge of the pill before it, which is why the loop carries
            // previousRight along.
            EXPECT_GE(frame.origin.x, item == 0 ? 16 : previousRight + 8) << source.words[item];
            previousRight = frame.maxX();
        }
    }

    TEST_F(SmallViewsTest, ColorButtonGeometryAndStates)
    {
        auto button = LMColorButton::create({ 0, 0, 100, 60 });
        button->layoutIfNeeded();
        EXPECT_EQ(button->ringWidth(), 34);
        // The 34-point ring is centred in the 100 by 60 button: (100 - 34) / 2 = 33 across and (60
        // - 34) / 2 = 13 down.
        EXPECT_EQ(button->ringLayerForTesting()->frame(), (gfx::Rect { 33, 13, 34, 34 }));
        // The colour disc keeps a fixed share of the ring's width, 34 * 276 / 442 or about 21.23
        // points, and a radius of half that makes it a circle.
        double side = button->ringWidth() * 276 / 442;
        EXPECT_NEAR(button->colorLayerForTesting()->frame().size.width, side, 1e-9);
        EXPECT_NEAR(button->colorLayerForTesting()->frame().midX(), 50, 1e-9);
        EXPECT_NEAR(button->colorLayerForTesting()->cornerRadius(), side / 2, 1e-9);
        EXPECT_EQ(button->colorLayerForTesting()->backgroundColor(), gfx::Color::white());
        EXPECT_DOUBLE_EQ(button->colorLayerForTesting()->borderWidth(), 2);
        EXPECT_TRUE(button->ringLayerForTesting()->contents());
        EXPECT_EQ(LMColorButton::create()->ringLayerForTesting()->contents(), button->ringLayerForTesting()->contents())
            << "one ring picture for every button";
        button->setColor(std::nullopt);
        EXPECT_EQ(button->colorLayerForTesting()->backgroundColor(), std::nullopt);
        auto picture = gfx::Image::createTransparent({ 4, 4 }).value();
        button->setColorImage(picture);
        // A colour set while a picture is showing must not paint behind it, so the background
        // stays clear. The button still has to remember the red, because removing the picture
        // below brings it back without another setColor.
        button->setColor(gfx::Color(1, 0, 0));
        EXPECT_EQ(button->colorLayerForTesting()->backgroundColor(), gfx::Color::clear());
        EXPECT_EQ(button->colorLayerForTesting()->contents(), picture);
        button->setColorImage(nullptr);
        EXPECT_EQ(button->colorLayerForTesting()->backgroundColor(), gfx::Color(1, 0, 0));
    }

    TEST_F(SmallViewsTest, RoundViewsStartPlainAndApplyAtOnce)
    {
        auto view = RoundView::create({ 0, 0, 50, 50 });
        EXPECT_TRUE(view->clipsToBounds());
        EXPECT_EQ(view->cornerRadius(), 0);
        EXPECT_EQ(view->borderColor(), gfx::Color::white());
        view->setBorderColor(std::nullopt);
        EXPECT_EQ(view->borderColor(), std::nullopt);
        auto button = RoundButton::create({ 0, 0, 50, 50 });
        // The radius, the border and the clipping are moved off their defaults first; otherwise
        // the checks after prepareForInterfaceBuilder would pass even if it reset nothing.
        button->setCornerRadius(12);
        EXPECT_EQ(button->layer().cornerRadius(), 12);
        button->setBorderWidth(2);
        button->setClipsToBounds(false);
        button->prepareForInterfaceBuilder();
        EXPECT_TRUE(button->clipsToBounds()) << "the preview hook sets the button up afresh";
        EXPECT_EQ(button->layer().cornerRadius(), 0);
        EXPECT_EQ(button->layer().borderWidth(), 0);
        EXPECT_EQ(button->borderColor(), gfx::Color::white());
        auto cell = base::makeRef<LMImageItemCell>();
        cell->setImage(std::nullopt);
        // The cell exposes its image view through a weak reference, so lock() is needed to reach
        // it. The content mode must hold even when the cell has been given no image.
        EXPECT_EQ(cell->imageView.lock()->contentMode(), ui::ContentMode::ScaleAspectFit);
    }

    TEST_F(SmallViewsTest, HexEntryAcceptsOnlyUpToEightHexDigits)
    {
        // Each range is a start and a length in the current text: { 2, 0 } inserts after two
        // characters and { 7, 1 } replaces the eighth. The limit applies to the resulting text, so
        // eight digits may lose one but not gain one, and a single bad character rejects a whole
        // paste.
        struct Case {
            const char* name;
            std::string current;
            text::TextRange range;
            std::string replacement;
            bool allowed;
        } cases[] = {
            { "a letter outside hex", "", { 0, 0 }, "g", false },
            { "a hash sign", "12", { 2, 0 }, "#", false },
            { "a space", "12", { 2, 0 }, " ", false },
            { "pasted digits", "", { 0, 0 }, "12ab", true },
            { "pasted digits and a hyphen", "", { 0, 0 }, "12ab-", false },
            { "a ninth digit", "12345678", { 8, 0 }, "9", false },
            { "deleting from eight", "12345678", { 7, 1 }, "", true },
            { "upper and lower case", "aB", { 2, 0 }, "Cd", true },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(LMEnterColorHexVC::allowsEdit(c.current, c.range, c.replacement), c.allowed);
        }
    }

    TEST_F(SmallViewsTest, HexEntryShowsTheColourAndSubmitsWhatIsTyped)
    {
        auto root = base::makeRef<ui::ViewController>();
        show(root);
        // Six digits imply full alpha, while eight carry it last: hex 80 is 128, hence 128 / 255.
        // Three digits are doubled, so F00 reads as FF0000, and an empty field gives opaque black.
        struct Case {
            std::string digits;
            gfx::Color expected;
        } cases[] = {
            { "00FF00", gfx::Color(0, 1, 0, 1) },
            { "00FF0080", gfx::Color(0, 1, 0, 128.0 / 255) },
            { "F00", gfx::Color(1, 0, 0, 1) },
            { "", gfx::Color(0, 0, 0, 1) },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.digits);
            auto entry = base::makeRef<LMEnterColorHexVC>();
            // The starting colour is set before the entry is presented, and the field must then
            // show it with all eight digits, alpha included.
            entry->orgColor = gfx::Color(1, 0, 0, 1);
            auto typed = base::makeRef<TypedColor>();
            auto& submitted = typed->submitted;
            entry->setDelegate(typed);
            root->present(entry, false);
            host->advance(0.1);
            EXPECT_EQ(viewById<ui::TextField>(*entry, "txfColorHex").text(), "FF0000FF");
            viewById<ui::TextField>(*entry, "txfColorHex").setText(c.digits);
            entry->onOk();
            // Gives the dismissal time to finish, so that the root has nothing presented when the
            // next case puts up its own entry.
            host->advance(1);
            ASSERT_TRUE(submitted);
            EXPECT_TRUE(colorsNear(*submitted, c.expected));
            EXPECT_EQ(root->presentedViewController(), nullptr);
        }
    }

    // The box's ground follows an appearance change made while the entry is open, as its title and field do.
    TEST_F(SmallViewsTest, HexEntrysBoxFollowsTheAppearanceWhileOpen)
    {
        auto root = base::makeRef<ui::ViewController>();
        show(root);
        auto entry = base::makeRef<LMEnterColorHexVC>();
        root->present(entry, false);
        host->advance(0.1);
        // The same view is held across both style changes, so the check covers a live update and
        // not a box built afresh for the new style.
        auto& box = viewById<ui::View>(*entry, "viewHexBox");
        for (auto style : { ui::InterfaceStyle::Dark, ui::InterfaceStyle::Light }) {
            window->setOverrideUserInterfaceStyle(style);
            host->advance(0.1);
            EXPECT_EQ(box.backgroundColor(), ui::DynamicColor::systemBackground().resolved(style));
        }
        // Lifts the override from the window again. The checks in the loop are non-fatal, so this
        // line is reached even when one of them fails.
        window->setOverrideUserInterfaceStyle(ui::InterfaceStyle::Unspecified);
    }

    TEST_F(SmallViewsTest, CornerRadiusIsCutToHundredthsAndKeptFinite)
    {
        // Digits beyond hundredths are cut, not rounded: 3.999 gives 3.99 where rounding would
        // give 4. The sign is dropped, NaN and both infinities become 0, and huge finite values
        // stop at 1e12.
        struct Case {
            double value;
            double expected;
        } cases[] = {
            { 2.345, 2.34 },
            { -3.999, 3.99 },
            { 0.004, 0 },
            { std::nan(""), 0 },
            { INFINITY, 0 },
            { -INFINITY, 0 },
            { 1e300, 1e12 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.value);
            auto view = ui::View::create({ 0, 0, 10, 10 });
            UIViewExtensions::setLayerCornerRadius(*view, c.value);
            EXPECT_NEAR(view->layer().cornerRadius(), c.expected, 1e-9);
            EXPECT_TRUE(view->layer().masksToBounds());
        }
    }

    TEST_F(SmallViewsTest, ViewExtensionsShadowsFramesAndShake)
    {
        auto view = ui::View::create({ 10, 20, 30, 40 });
        view->setClipsToBounds(true);
        UIViewExtensions::dropShadow(*view, gfx::Color::black(), 0.3, { 0, 5 }, 4);
        // Clipping was switched on above because dropShadow has to turn it off: a shadow lies
        // outside the view's bounds and would be cut away.
        EXPECT_FALSE(view->clipsToBounds());
        EXPECT_DOUBLE_EQ(view->layer().shadowOpacity(), 0.3);
        EXPECT_TRUE(view->layer().shouldRasterize());
        EXPECT_DOUBLE_EQ(view->layer().rasterizationScale(), 3);
        UIViewExtensions::setSize(*view, { 50, 60 });
        EXPECT_EQ(view->frame(), (gfx::Rect { 10, 20, 50, 60 }));
        UIViewExtensions::shake(*view, ShakeDirection::vertical, 0.5, ShakeAnimationType::linear);
        EXPECT_NE(view->layer().animation("shake"), nullptr);
        // The view was never placed in a controller's hierarchy, so the search for a parent must
        // end in null.
        EXPECT_EQ(UIViewExtensions::parentViewController(*view), nullptr);
    }

    TEST_F(SmallViewsTest, InputBoxSizesFormatsAndSubmits)
    {
        show(base::makeRef<ui::ViewController>());
        auto box = LMInputBoxView::create(LMInputBoxType::numberInput);
        EXPECT_DOUBLE_EQ(box->actualBox()->frame().size.width, 325);
        box->setContent({ .numberOfDecimals = 2 });
        box->show();
        host->settle();
        ASSERT_TRUE(box->textInputForTesting());
        // Typed characters go to the first responder, so the field has to take focus before the
        // host types.
        box->textInputForTesting()->becomeFirstResponder();
        std::vector<std::string> shown;
        // With two decimals, digits enter from the right and push the earlier ones left, so the
        // text is recorded after each key to check the steps in between as well as the final 1.23.
        for (char digit : std::string("123")) {
            host->type(std::string(1, digit));
            shown.push_back(box->textInputForTesting()->text());
        }
        EXPECT_EQ(shown, (std::vector<std::string> { "0.01", "0.12", "1.23" }));
        auto creator = base::makeRef<InputBoxCreator>();
        creator->refusals = 1;
        box->setDelegate(creator);
        box->submitButtonTapped();
        host->advance(0.5);
        // The refused submit must leave the box in the window even after the time a closing would
        // take; the accepted one below removes it within the same half second.
        EXPECT_EQ(box->superview(), window.get());
        box->submitButtonTapped();
        host->advance(0.5);
        EXPECT_EQ(box->superview(), nullptr);
        using Texts = std::pair<std::optional<std::string>, std::optional<std::string>>;
        // Both taps report the formatted text, and the second value is empty because a number box
        // has a single field.
        EXPECT_EQ(creator->submitted, (std::vector<Texts>(2, Texts { "1.23", std::nullopt })));

        // A box without setContent uses no decimals, so digits simply append, and formatting an
        // empty field yields 0.
        auto integers = LMInputBoxView::create(LMInputBoxType::numberInput);
        integers->show();
        host->settle();
        integers->textInputForTesting()->becomeFirstResponder();
        host->type("4");
        host->type("2");
        EXPECT_EQ(integers->textInputForTesting()->text(), "42");
        integers->textInputForTesting()->setText("");
        integers->formatNumberInput();
        EXPECT_EQ(integers->textInputForTesting()->text(), "0");
    }

    TEST_F(SmallViewsTest, InputBoxWidthAndCancel)
    {
        // Swaps in a narrower window, and the host is rebuilt because it is tied to the window it
        // was constructed with. This comes before any box is created, as the width is read from a
        // box that has not been shown: 270 here, 50 less than the window.
        window = ui::Window::create({ 0, 0, 320, 568 });
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(m_loop, m_clock, *window);
        EXPECT_DOUBLE_EQ(LMInputBoxView::create()->actualBox()->frame().size.width, 270);
        auto creator = base::makeRef<InputBoxCreator>();
        auto box = LMInputBoxView::create(LMInputBoxType::loginAndPasswordInput);
        // The creator is attached before show so that it can mark both fields in time for the
        // checks that follow directly.
        box->setDelegate(creator);
        box->show();
        ASSERT_TRUE(box->textInputForTesting());
        ASSERT_TRUE(box->secureInputForTesting());
        // Both fields went through the creator as the box was built.
        EXPECT_EQ(box->textInputForTesting()->placeholder(), "customised");
        EXPECT_EQ(box->secureInputForTesting()->placeholder(), "customised");
        box->cancelButtonTapped();
        // The creator hears of the cancel at once, whereas the box leaves the window only after
        // its closing time, hence the wait before the superview check.
        EXPECT_EQ(creator->cancels, 1);
        EXPECT_TRUE(creator->submitted.empty());
        host->advance(0.5);
        EXPECT_EQ(box->superview(), nullptr);
    }

    TEST_F(SmallViewsTest, InputBoxKeyboardOffsetsByOrientationIdiomAndType)
    {
        using O = ui::InterfaceOrientation;
        using I = ui::UserInterfaceIdiom;
        // In landscape the base is 60 on a phone and 100 on a pad, and the two-field login box
        // adds 45, giving 105 and 145. Portrait, upside-down and unknown phones use 115 whatever
        // the type, and a portrait pad does not move the box.
        struct Case {
            O orientation;
            I idiom;
            LMInputBoxType type;
            double offset;
        } cases[] = {
            { O::LandscapeLeft, I::Phone, LMInputBoxType::plainTextInput, 60 },
            { O::LandscapeRight, I::Phone, LMInputBoxType::loginAndPasswordInput, 105 },
            { O::LandscapeLeft, I::Pad, LMInputBoxType::numberInput, 100 },
            { O::LandscapeRight, I::Pad, LMInputBoxType::loginAndPasswordInput, 145 },
            { O::Portrait, I::Phone, LMInputBoxType::loginAndPasswordInput, 115 },
            { O::PortraitUpsideDown, I::Phone, LMInputBoxType::plainTextInput, 115 },
            { O::Unknown, I::Phone, LMInputBoxType::secureTextInput, 115 },
            { O::Portrait, I::Pad, LMInputBoxType::loginAndPasswordInput, 0 },
        };
        for (auto& c : cases) {
            // Packs the case into one number for failure messages: orientation in the hundreds,
            // idiom in the tens, type in the units.
            SCOPED_TRACE(int(c.orientation) * 100 + int(c.idiom) * 10 + int(c.type));
            EXPECT_EQ(LMInputBoxView::keyboardOffset(c.orientation, c.idiom, c.type), c.offset);
        }
    }

    TEST_F(SmallViewsTest, InputBoxRisesForTheKeyboardAndWhenTheDeviceTurns)
    {
        // The phone screen in portrait: the box rises by 115.
        show(base::makeRef<ui::ViewController>());
        auto box = LMInputBoxView::create(LMInputBoxType::loginAndPasswordInput);
        box->show();
        host->settle();
        // The resting position is read only after the box has settled, since the later positions
        // are measured from it.
        double centredY = box->actualBox()->frame().origin.y;
        EXPECT_EQ(box->keyboardOffset(), 115);

        // The keyboard handlers are called directly, so no real keyboard is needed. Their moves
        // take time, which is why each check waits 0.6 seconds, unlike the turn of the device at
        // the end.
        box->keyboardDidShow();
        host->advance(0.6);
        EXPECT_DOUBLE_EQ(box->actualBox()->frame().origin.y, centredY - 115);
        box->keyboardDidHide();
        host->advance(0.6);
        EXPECT_DOUBLE_EQ(box->actualBox()->frame().origin.y, centredY);

        box->deviceOrientationDidChange();
        EXPECT_DOUBLE_EQ(box->actualBox()->frame().origin.y, centredY - 115) << "at once, with no keyboard shown";
    }

    TEST_F(SmallViewsTest, InputBoxTypesComeFromTheirRawValues)
    {
        for (int raw = 0; raw <= 6; ++raw) {
            SCOPED_TRACE(raw);
            auto type = inputBoxTypeFromRawValueForTesting(raw);
            // Must be fatal, because the next line dereferences the optional.
            ASSERT_TRUE(type);
            EXPECT_EQ(int(*type), raw);
        }
        EXPECT_EQ(inputBoxTypeFromRawValueForTesting(4), LMInputBoxType::secureTextInput);
        // The values just outside the range 0 to 6 must give no type instead of a cast to an
        // enumerator that does not exist.
        EXPECT_EQ(inputBoxTypeFromRawValueForTesting(-1), std::nullopt);
        EXPECT_EQ(inputBoxTypeFromRawValueForTesting(7), std::nullopt);
    }

} // namespace
} // namespace controls::testing

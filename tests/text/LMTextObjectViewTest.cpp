/*
 * Drives a text object through its setters and checks the labels, layers and frame that result.
 * Many setters only store a value, and a following call such as updateText, updateOutline,
 * updateShadow, updateFill or updateBubbleImage carries it to the views, so the tests keep that
 * order. Expected sizes are worked out by hand from the test font's letter widths plus a 15-point
 * margin on each side, hence the recurring 30. Each test declares its manual main loop before its
 * objects, so the loop outlives them. Undo, duplication and resizing for export are covered as
 * well.
 */
#include "text/LMTextObjectView.h"

#include <cmath>
#include <functional>

#include "editor/LMBackupItem.h"
#include "platform/gfx/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/text/TextTestSupport.h"
#include "text/ArcTextView.h"
#include "text/ZZYLabel.h"

namespace {

using ui::testing::rectsNear;

// The super view size is set here, before a test adds text or changes the frame, so the tests
// start from the same surroundings.
Ref<LMTextObjectView> textObject(gfx::Rect frame = { 0, 0, 300, 300 })
{
    auto object = LMTextObjectView::create(frame);
    object->setSuperViewSize({ 360, 800 });
    return object;
}

TEST(LMTextObjectViewTest, NewObjectIsPlainBlackCentredArial)
{
    ui::testing::ManualMainLoop loop;
    auto object = textObject();
    EXPECT_EQ(object->text(), "");
    EXPECT_EQ(object->fillColor(), gfx::Color::black());
    EXPECT_EQ(object->outlineColor(), gfx::Color::black());
    EXPECT_EQ(object->outlineWidth(), 0);
    EXPECT_FALSE(object->enableBackground());
    EXPECT_FALSE(object->enableShadow());
    EXPECT_EQ(object->textAlignment(), text::TextAlignment::Center);
    EXPECT_EQ(object->bubbleColor(), gfx::Color::white());
    ASSERT_TRUE(object->font());
    // The record reader falls back to the same 35 when a record has no font size.
    EXPECT_EQ(object->font()->pointSize(), 35);
    EXPECT_EQ(object->font(), text::Font::named("Arial", 35));
    EXPECT_TRUE(object->isTextOrBubble());
    // The picture view does not exist until the object becomes a bubble, although a bubble colour
    // is already there.
    EXPECT_FALSE(object->bubbleImageView());
    EXPECT_EQ(object->lblMaskTextForTesting()->adjustMinimumFontSize, 5);
}

TEST(LMTextObjectViewTest, FirstTextFitsTheFrameOnceThenOnlyTheHeightFollows)
{
    ui::testing::ManualMainLoop loop;
    auto object = textObject({ 100, 100, 300, 300 });
    // The font comes before the text because the first text fits the frame, and it does so with
    // the font then in place.
    object->setFont(text::testing::testFont(20));
    // The fit keeps the centre of the starting frame, 100 + 150 = 250 on both axes. A size of 56 +
    // 30 by 20 + 30 then puts the origin at (207, 225).
    object->setText("HHHH");
    // Four H at 20 pt: 56 wide, one 20 pt line; plus the margins.
    EXPECT_TRUE(rectsNear(object->frame(), { 250 - 43, 250 - 25, 86, 50 }, 1e-6)) << object->frame().toString();
    // The first fit clears this flag; from here on a new text changes the height and leaves the
    // width alone.
    EXPECT_FALSE(object->isInitialForTesting());
    object->setText("HHHH\nHH\nH");
    EXPECT_NEAR(object->bounds().width(), 86, 1e-9);
    // Measured with the font's leading: three lines of 20 + 2.
    EXPECT_NEAR(object->bounds().height(), 66 + 30, 1e-9);

    // Letter spacing and underline only reach the text when set.
    auto attributes = object->lblOutlineText()->attributedText().attributesAt(0);
    // With no letter spacing the attribute is absent, not present with a value of 0.
    EXPECT_FALSE(attributes.kern);
    EXPECT_NE(attributes.underlineStyle, text::UnderlineStyle::Single);
    object->setLetterSpacing(4);
    object->setUnderlineEnabled(true);
    // Rebuilds the attributed text from the stored spacing and underline. The attributes fetched
    // earlier are a copy, so they are fetched again below.
    object->updateText(true);
    attributes = object->lblOutlineText()->attributedText().attributesAt(0);
    EXPECT_EQ(attributes.kern, 4);
    EXPECT_EQ(attributes.underlineStyle, text::UnderlineStyle::Single);
    // This label is the mask of the fill container, so it must get its text rebuilt along with the
    // visible one.
    EXPECT_EQ(object->lblMaskTextForTesting()->attributedText().attributesAt(0).foregroundColor, gfx::Color::black());
}

// After a font change the width is the larger of the old width and the widest word plus 30. "HH
// HH" starts at 61 + 30 = 91; at 30 pt its widest word needs only 42 + 30 = 72, so 91 stays.
TEST(LMTextObjectViewTest, ALargerFontWidensTheFrameToItsWidestWordOnly)
{
    // The test font's H is 0.7 of the size wide, its space 0.25; the first text fits the frame at 20 pt.
    struct Case {
        const char* name;
        const char* text;
        double size;
        // Expected frame width with both margins included; lines is the number of text lines once
        // the text has wrapped inside it.
        double width;
        int lines;
    };
    const Case cases[] = {
        // "HHHH" at 40 pt is 112 wide, more than the 20 pt line it had: the frame takes it and its margins.
        { "a word grows wider than the frame", "HHHH HH", 40, 112 + 30, 2 },
        { "on its own line", "HH\nHHHH", 40, 112 + 30, 2 },
        // "HH" at 30 pt is 42 wide, less than the frame: the frame keeps its width and the text wraps at the space.
        { "every word still fits", "HH HH", 30, 4 * 14 + 5 + 30, 2 },
        { "a smaller font", "HHHH HH", 10, 6 * 14 + 5 + 30, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ManualMainLoop loop;
        auto object = textObject({ 100, 100, 300, 300 });
        object->setFont(text::testing::testFont(20));
        object->setText(c.text);
        // Read after the first fit, so the checks below cover only what the font change does to
        // the centre.
        auto centre = object->center();
        object->setFont(text::testing::testFont(c.size));
        object->updateText(true);
        EXPECT_NEAR(object->bounds().width(), c.width, 1e-6);
        EXPECT_NEAR(object->center().x, centre.x, 1e-6);
        EXPECT_NEAR(object->center().y, centre.y, 1e-6);
        // Broken at the spaces only.
        auto line = text::TextLayout::boundingRect(
            text::AttributedString("H", object->lblOutlineText()->attributedText().attributesAt(0)), { 1e6, 1e6 },
            true);
        // The line height is measured on a single H with the object's own attributes, in a box too
        // large to wrap it, so line spacing is counted the same way on both sides.
        EXPECT_NEAR(object->bounds().height(), c.lines * line.height() + 30, 1e-6);
    }
}

TEST(LMTextObjectViewTest, ShadowFollowsTheDistanceAndBubblesFallAt45Degrees)
{
    ui::testing::ManualMainLoop loop;
    auto object = textObject();
    object->setText("Hi");
    object->setShadowDistance(10);
    object->setShadowAngle(0);
    object->updateShadow();
    auto& layer = object->contentView()->layer();
    EXPECT_TRUE(object->enableShadow());
    EXPECT_EQ(layer.shadowOffset(), (gfx::Size { 10, 0 }));
    // No opacity has been set on this object, so 0.7 is the value it starts with.
    EXPECT_NEAR(layer.shadowOpacity(), 0.7, 1e-9);
    object->setShadowDistance(0);
    object->updateShadow();
    EXPECT_FALSE(object->enableShadow());
    EXPECT_EQ(layer.shadowOpacity(), 0);
    // While the shadow is off, a new opacity must not reach the layer, or the shadow would
    // reappear with the distance still at 0.
    object->setShadowOpacity(0.4);
    EXPECT_EQ(layer.shadowOpacity(), 0);

    auto bubble = textObject({ 0, 0, 300, 300 });
    bubble->setBubbleType(LM_BUBBLE_TYPE::talk);
    bubble->updateBubbleType();
    bubble->setShadowDistance(10);
    // Angle 0 and opacity 0.2 are set so that the checks can show a bubble using neither: its
    // offset stays diagonal, 10 * cos 45° = 7.07 each way, and its layer opacity stays 0.7.
    bubble->setShadowAngle(0);
    bubble->setShadowOpacity(0.2);
    bubble->updateShadow();
    auto offset = bubble->bubbleImageView()->layer().shadowOffset();
    EXPECT_NEAR(offset.width, 7.0710678, 1e-6);
    EXPECT_NEAR(offset.height, 7.0710678, 1e-6);
    EXPECT_NEAR(bubble->bubbleImageView()->layer().shadowOpacity(), 0.7, 1e-9);
}

TEST(LMTextObjectViewTest, BubbleFrameTakesThePictureAspectAndTheInnerBox)
{
    ui::testing::ManualMainLoop loop;
    // The talk template is 300 x 240: a 300 wide object becomes 330 x (300 * 0.8 + 30).
    auto object = textObject({ 0, 0, 300, 300 });
    // Given an image fill first, so the checks below can show that turning into a bubble drops it
    // and goes back to black.
    object->setFillImage(gfx::Image::createTransparent({ 4, 4 }).value());
    object->setBubbleType(LM_BUBBLE_TYPE::talk);
    object->updateBubbleType();
    EXPECT_FALSE(object->isTextOrBubble());
    EXPECT_NEAR(object->frame().width(), 330, 1e-9);
    EXPECT_NEAR(object->frame().height(), 270, 1e-9);
    EXPECT_EQ(object->fillColor(), gfx::Color::black());
    EXPECT_FALSE(object->fillImage());
    ASSERT_TRUE(object->bubbleImageView());
    // First among the subviews means drawn first, so the picture lies behind the text.
    EXPECT_EQ(object->subviews().front(), object->bubbleImageView());

    // The square kind's text area: 88 % of the content width, 72 % of its height, 8 % above the centre.
    auto square = textObject({ 0, 0, 230, 130 });
    // Less its margins, 230 x 130 leaves 200 x 100. The side insets take 0.06 + 0.06 of the width,
    // leaving 0.88; the top and bottom take 0.06 + 0.22 of the height, leaving 0.72. The larger
    // bottom inset lifts the centre by (0.22 - 0.06) / 2 = 0.08 of the height, so 65 becomes 57.
    // The insets are floats, hence the wider tolerance.
    square->setInsetsForBubble(std::vector<float> { 0.06f, 0.06f, 0.22f, 0.06f });
    square->layoutTextContent();
    auto content = square->contentView()->frame();
    EXPECT_NEAR(content.width(), 200 * 0.88, 1e-4);
    EXPECT_NEAR(content.height(), 100 * 0.72, 1e-4);
    EXPECT_NEAR(content.midY(), 65 - 100 * 0.08, 1e-4);
    EXPECT_NEAR(content.midX(), 115, 1e-4);

    // A second call widens the frame again; a duplicate keeps the size and the bubble colour.
    object->setBubbleColor(gfx::Color { 1, 0, 0, 1 });
    object->updateBubbleImage();
    object->setText("Hello there");
    auto copy = object->makeCopy();
    EXPECT_NEAR(copy->bounds().width(), object->bounds().width(), 1e-9);
    EXPECT_NEAR(copy->bounds().height(), object->bounds().height(), 1e-9);
    EXPECT_EQ(copy->bubbleColor(), object->bubbleColor());
    // Equal colour getters would not prove that the copy's picture was drawn in that colour, so a
    // pixel from its middle is read too.
    auto picture = copy->bubbleImageView()->image();
    ASSERT_TRUE(picture);
    auto middle = picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
    EXPECT_EQ(middle, (gfx::Pixel { 255, 0, 0, 255 })) << "the duplicate's bubble is red, not white";
    EXPECT_FALSE(copy->textAnimation());
}

TEST(LMTextObjectViewTest, FillImageShowsOnlyInsideTheLetters)
{
    ui::testing::ManualMainLoop loop;
    auto object = textObject({ 0, 0, 200, 80 });
    object->setFont(text::testing::testFont(40));
    object->setText("I");
    // Setting the first text shrank the frame to the letter. It goes back to 200 x 80 so that the
    // pixel loop covers the whole object with the letter around x = 100.
    object->setFrame({ 0, 0, 200, 80 });
    object->layoutTextContent();
    auto red = gfx::Image::createTransparent({ 8, 8 }).value();
    {
        auto bitmap = gfx::BitmapContext::create({ 8, 8 }, 1).value();
        bitmap->context().setFillColor({ 1, 0, 0, 1 });
        bitmap->context().fillRect({ 0, 0, 8, 8 });
        red = bitmap->makeImage();
    }
    object->setFillImage(red);
    object->updateFill();
    // An image fill and a colour fill exclude each other: with the image set, the colour is empty.
    EXPECT_FALSE(object->fillColor());
    EXPECT_EQ(object->fillContainerViewForTesting()->mask(), object->lblMaskTextForTesting());
    auto image = text_testing::renderView(*object);
    int redInside = 0;
    int redOutside = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 200; ++x) {
            auto p = image->pixelAt(x, y);
            // The thresholds leave out the half-transparent pixels at the edges of the letter, so
            // only solid red is counted.
            bool isRed = p.a > 200 && p.r > 200 && p.g < 50;
            if (!isRed)
                continue;
            // The "I" is a bar about 12 pt wide in the middle of the object.
            (std::abs(x - 100) < 8 ? redInside : redOutside)++;
        }
    }
    // A loose lower bound: a bar 12 pixels wide passes it with nine full rows.
    EXPECT_GT(redInside, 100);
    EXPECT_EQ(redOutside, 0);
}

TEST(LMTextObjectViewTest, CurvedTextRunsOnOneLineAndKeepsItsSizeWhenStraightened)
{
    ui::testing::ManualMainLoop loop;
    auto object = textObject();
    object->setFont(text::testing::testFont(20));
    object->setText("HIHI");
    // A non-zero angle switches from the straight label to the curve view and refits the object's
    // frame to the arc.
    object->setCurveAngle(120);
    EXPECT_TRUE(object->isCurveMode());
    EXPECT_TRUE(object->lblOutlineText()->isHidden());
    EXPECT_FALSE(object->curveOutlineTextViewForTesting()->isHidden());
    EXPECT_EQ(object->curveOutlineTextViewForTesting()->text(), "HIHI");
    // Arc of 120 degrees over 40 pt of text: r = 360/120 * 20 / pi / 2, frame from chord and sag.
    double tw = 40, th = 20;
    // The text is to cover 120 of 360 degrees, so the full circle is 3 * 40 = 120 long and the
    // radius 120 / (2 * pi) = 19.1.
    double r = 360.0 / 120 * tw / M_PI * 0.5;
    double half = 120 * M_PI / 180 / 2;
    // The chord is taken at the tops of the letters, radius 20 + 19.1 = 39.1: 2 * 39.1 * sin 60° =
    // 67.7. The sag is the letter height plus the drop of the baseline, 20 + 0.5 * 19.1 = 29.5.
    // The view adds 8 to each, and the object another 30 for its margins.
    double chord = 2 * (th + r) * std::sin(half);
    double sag = th + (1 - std::cos(half)) * r;
    EXPECT_NEAR(object->curveOutlineTextViewForTesting()->arc().radius, r, 1e-9);
    EXPECT_NEAR(object->curveOutlineTextViewForTesting()->bounds().width(), chord + 8, 1e-9);
    EXPECT_NEAR(object->curveOutlineTextViewForTesting()->bounds().height(), sag + 8, 1e-9);
    EXPECT_NEAR(object->curveOutlineTextViewForTesting()->arc().center.y, sag + 8 - (th + r) + 4, 1e-9);
    EXPECT_NEAR(object->bounds().width(), chord + 8 + 30, 1e-9);

    // A negative angle bends the text the other way. The radius turns negative and grows by the
    // text height, 19.1 + 20 = 39.1, and the centre moves down to 39.1 + 8 = 47.1.
    object->setCurveAngle(-120);
    EXPECT_NEAR(object->curveOutlineTextViewForTesting()->arc().radius, -(th + r), 1e-9);
    EXPECT_NEAR(object->curveOutlineTextViewForTesting()->arc().center.y, th + r + 8, 1e-9);
    auto curvedSize = object->bounds().size;
    // Angle 0 ends curve mode. The frame is not fitted back to the straight line, so the object
    // does not jump in size.
    object->setCurveAngle(0);
    EXPECT_FALSE(object->isCurveMode());
    EXPECT_FALSE(object->lblOutlineText()->isHidden());
    EXPECT_EQ(object->bounds().size, curvedSize);
}

// For the curve, a run of line breaks together with the spaces beside it becomes one space, and
// breaks at either end vanish. "A\n\n\nB" gives "A B", and a lone break gives an empty string.
TEST(LMTextObjectViewTest, CurvedTextKeepsTheWordsOfEveryLineApart)
{
    ui::testing::ManualMainLoop loop;
    struct Case {
        const char* text;
        const char* curved;
    };
    const Case cases[] = {
        { "Happy\nBirthday Maya", "Happy Birthday Maya" },
        { "HI\nHI", "HI HI" },
        { "Happy \nBirthday", "Happy Birthday" },
        { "Happy\n Birthday", "Happy Birthday" },
        { "A\n\n\nB", "A B" },
        { "\nTop and tail\n", "Top and tail" },
        { "one line", "one line" },
        { "\n", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The default font will do here, because only strings are compared and no sizes.
        auto object = textObject();
        object->setText(c.text);
        object->setCurveAngle(90);
        EXPECT_EQ(object->curveOutlineTextViewForTesting()->text(), c.curved);
        EXPECT_EQ(object->text(), c.text) << "the text itself keeps its lines";
        // Typed again while curved, and the lines come back when straightened.
        object->setText(c.text);
        EXPECT_EQ(object->curveOutlineTextViewForTesting()->text(), c.curved);
        // Straightening has to bring back the text with its breaks, so the joined form must not
        // replace the stored one.
        object->setCurveAngle(0);
        EXPECT_EQ(object->lblOutlineText()->attributedText().string(), c.text);
    }
}

TEST(LMTextObjectViewTest, OuterHandlesFollowATextThatGrowsOrShrinks)
{
    // A size, spacing or line-height change refits the height about the centre: the delete handle above and the
    // move handle below keep their distance from the text rather than land on it.
    ui::testing::ManualMainLoop loop;
    struct Case {
        const char* name;
        std::function<void(LMTextObjectView&)> change;
    };
    const Case cases[] = {
        { "larger font",
            [](LMTextObjectView& o) {
                o.setFont(text::testing::testFont(60));
                o.updateText(true);
            } },
        { "smaller font",
            [](LMTextObjectView& o) {
                o.setFont(text::testing::testFont(10));
                o.updateText(true);
            } },
        { "taller lines",
            [](LMTextObjectView& o) {
                o.setLineHeightScale(2);
                o.updateText(true);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The gaps below subtract the object's frame edges from the handles' centres, so the
        // object is placed in a parent view before its handles are shown.
        auto stage = ui::View::create({ 0, 0, 360, 800 });
        auto object = textObject({ 30, 300, 300, 100 });
        object->setFont(text::testing::testFont(20));
        object->setText("Two words");
        stage->addSubview(object);
        object->showEditingHandles(true);
        // The selection's pop has ended.
        loop.advance(1);
        // Reads the live positions on each call, so one lambda serves before and after the change.
        // The first value is measured from the top edge, the second from the bottom edge.
        auto gap = [&] {
            auto top = object->igvDelete()->center().y - object->frame().minY();
            auto bottom = object->igvMove()->center().y - object->frame().maxY();
            return std::pair { top, bottom };
        };
        auto before = gap();
        // The loop is not advanced again before the second measurement, so the handles have to
        // move within the change itself.
        c.change(*object);
        auto after = gap();
        EXPECT_NEAR(after.first, before.first, 1e-6);
        EXPECT_NEAR(after.second, before.second, 1e-6);
    }
}

TEST(LMTextObjectViewTest, UndoAndRedoRestoreEachRecordKind)
{
    ui::testing::ManualMainLoop loop;
    auto object = textObject();
    object->setText("Undo");
    auto& manager = *object->backupManager();
    // One undoable edit. change applies it and adds a single backup record; state describes the
    // affected value as text, from the view or layer where that shows more than the getter.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<std::string()> state;
    };
    auto colorText = [](const std::optional<gfx::Color>& c) { return c ? c->toString() : std::string("none"); };
    // The backup calls come in two kinds. Those marked "before" take the new value and run ahead
    // of the setter, while the object still holds the old one; those marked "after" take the old
    // value and run once the setter is done. Swapping the order of the first kind would lose the
    // old value. The steps share one object and build on each other.
    std::vector<Step> steps = {
        { "outline colour (before)",
            [&] {
                object->backupOutlineColor(gfx::Color { 0, 0, 1, 1 });
                object->setOutlineColor(gfx::Color { 0, 0, 1, 1 });
                object->updateOutline();
            },
            [&] { return colorText(object->outlineColor()); } },
        { "outline width (after)",
            [&] {
                double before = object->outlineWidth();
                object->setOutlineWidth(6);
                object->updateOutline();
                object->backupOutlineWidth(before);
            },
            [&] { return std::to_string(object->lblOutlineText()->outlineWidth); } },
        { "letter spacing (after)",
            [&] {
                double before = object->letterSpacing();
                object->setLetterSpacing(4);
                object->updateText(true);
                object->backupLetterSpacing(before);
            },
            [&] {
                // The "k" records whether the label's text carries a spacing attribute, so an undo
                // that resets only the stored number is noticed.
                return std::to_string(object->letterSpacing())
                    + (object->lblOutlineText()->attributedText().attributesAt(0).kern ? "k" : "");
            } },
        { "line height",
            [&] {
                double before = object->lineHeightScale();
                object->setLineHeightScale(1.5);
                object->updateText(true);
                object->backupLineHeight(before);
            },
            [&] { return std::to_string(object->lineHeightScale()); } },
        { "alignment (before)",
            [&] {
                object->backupAlignment(text::TextAlignment::Right);
                object->setTextAlignment(text::TextAlignment::Right);
                object->updateText(false);
            },
            [&] { return std::to_string(static_cast<int>(object->textAlignment())); } },
        { "fill (before)",
            [&] {
                auto image = gfx::Image::createTransparent({ 2, 2 }).value();
                // The new fill is described whole: no colour, the image and its URL. Undo has to
                // restore all three together.
                object->backupFill(std::nullopt, image, "u");
                object->setFillImage(image);
                object->setFillImageUrl("u");
                object->updateFill();
            },
            [&] {
                return colorText(object->fillColor()) + (object->fillImage() ? " image" : "")
                    + object->fillImageUrl().value_or("");
            } },
        { "opacity (after)",
            [&] {
                object->setOpacity(0.5);
                // The old value is given outright: nothing has changed the opacity before this
                // step, so it is still 1.
                object->backupOpacity(1.0);
            },
            [&] { return std::to_string(object->opacity()); } },
        { "shadow colour",
            [&] {
                object->backupShadowColor({ 1, 0, 0, 1 });
                object->setShadowColor({ 1, 0, 0, 1 });
            },
            [&] { return object->shadowColor().toString(); } },
        { "shadow distance",
            [&] {
                object->setShadowDistance(5);
                object->updateShadow();
                // The old distance is 0, so undoing this step also has to switch the shadow off,
                // which the state shows through the layer's opacity.
                object->backupShadowValue(LMShadowValue::distance, 0);
            },
            [&] {
                return std::to_string(object->enableShadow())
                    + std::to_string(object->contentView()->layer().shadowOpacity());
            } },
        { "shadow angle",
            [&] {
                // Depends on the step before: without its distance of 5 the offset would be zero
                // at every angle and the change would not show.
                double before = object->shadowAngle();
                object->setShadowAngle(2);
                object->updateShadow();
                object->backupShadowValue(LMShadowValue::angle, before);
            },
            [&] { return object->contentView()->layer().shadowOffset().toString(); } },
        { "shadow opacity",
            [&] {
                double before = object->shadowOpacity();
                // No updateShadow follows: with the shadow on, this setter reaches the layer
                // directly.
                object->setShadowOpacity(0.3);
                object->backupShadowValue(LMShadowValue::opacity, before);
            },
            [&] { return std::to_string(object->contentView()->layer().shadowOpacity()); } },
        { "shadow radius",
            [&] {
                double before = object->shadowRadius();
                object->setShadowRadius(9);
                object->backupShadowValue(LMShadowValue::radius, before);
            },
            [&] { return std::to_string(object->contentView()->layer().shadowRadius()); } },
        { "background on",
            [&] {
                object->backupEnableBackground(true);
                object->setEnableBackground(true);
            },
            [&] { return colorText(object->backgroundView()->backgroundColor()); } },
        { "background colour",
            [&] {
                object->backupBackgroundColor(gfx::Color { 0, 1, 0, 1 });
                object->setTextBackgroundColor(gfx::Color { 0, 1, 0, 1 });
            },
            [&] { return colorText(object->backgroundView()->backgroundColor()); } },
        { "font (after)",
            [&] {
                // Holding the old font object lets the backup restore exactly that font after it
                // has been replaced.
                auto before = object->font();
                object->setFont(text::testing::testFont(50));
                object->updateText(true);
                object->backupFont(before);
            },
            [&] { return object->font()->toString(); } },
        { "bubble colour",
            [&] {
                object->backupBubbleColor(gfx::Color { 0, 0, 1, 1 });
                object->setBubbleColor(gfx::Color { 0, 0, 1, 1 });
                object->updateBubbleImage();
            },
            [&] { return colorText(object->bubbleColor()); } },
    };
    std::vector<std::string> before;
    std::vector<std::string> after;
    for (auto& step : steps) {
        before.push_back(step.state());
        step.change();
        after.push_back(step.state());
        // Guards the test itself: a step whose state cannot show its change would pass the undo
        // checks without testing anything.
        EXPECT_NE(before.back(), after.back()) << step.name;
    }
    // The loops below pair one undo or redo with one step, so a missing or extra record would
    // shift every later comparison; the test stops here instead.
    ASSERT_EQ(manager.pathArray.size(), steps.size());
    // Undo runs newest first. The index is unsigned, so it is tested before it is lowered: for
    // three steps it takes 2, 1, 0 and then stops.
    for (size_t i = steps.size(); i-- > 0;) {
        manager.undo();
        EXPECT_EQ(steps[i].state(), before[i]) << "undo " << steps[i].name;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        manager.redo();
        EXPECT_EQ(steps[i].state(), after[i]) << "redo " << steps[i].name;
    }
    // A radius record made elsewhere is applied too.
    manager.addBackup(LMBackupItem::create(LMBackupType::text_background_radius, 0.0, 12.0));
    manager.undo();
    // The radius setter is never called in this test, so 12 can only have come from the redo of
    // the added record.
    manager.redo();
    EXPECT_EQ(object->textBackgroundCornerRadius(), 12);
}

// Sets values of several kinds on the source, stored, drawn and geometric, so that a group skipped
// by makeCopy is noticed.
TEST(LMTextObjectViewTest, DuplicateCopiesTheLookButNotTheAnimation)
{
    ui::testing::ManualMainLoop loop;
    auto object = textObject({ 10, 10, 300, 300 });
    object->setText("Copy me");
    object->setOutlineWidth(4);
    object->updateOutline();
    object->setEnableBackground(true);
    object->setShadowDistance(3);
    object->updateShadow();
    object->setFillImageAngle(0.5);
    object->setFillImageScale(2);
    object->setCurveAngle(90);
    object->setTextAnimation(LM_Text_EFFECT_Type::_slide, 1);
    object->setTransform(gfx::AffineTransform::makeRotation(0.3));
    auto copy = object->makeCopy();
    EXPECT_EQ(copy->text(), "Copy me");
    EXPECT_EQ(copy->outlineWidth(), 4);
    EXPECT_TRUE(copy->enableBackground());
    EXPECT_TRUE(copy->enableShadow());
    EXPECT_TRUE(copy->isCurveMode());
    EXPECT_EQ(copy->curveAngle(), 90);
    EXPECT_EQ(copy->fillImageAngle(), 0.5);
    EXPECT_EQ(copy->fillImageScale(), 2);
    EXPECT_FALSE(copy->textAnimation());
    EXPECT_EQ(copy->transform(), object->transform());
    // No edit on the source was backed up either, so this shows that copying leaves no records of
    // its own in the new object's history.
    EXPECT_TRUE(copy->backupManager()->pathArray.empty());
}

} // namespace

namespace {

TEST(LMTextObjectViewTest, EnlargedExportKeepsTheMarginAndRefitsTheLabels)
{
    ui::testing::ManualMainLoop loop;
    auto object = textObject({ 100, 100, 300, 300 });
    object->setFont(text::testing::testFont(20));
    object->setText("HHHH");
    EXPECT_EQ(object->exportMarginWidthFactor(), 2) << "a text box keeps its margin on both sides across";
    // The kind is switched only to read the other factor, and goes back before the sizes are
    // measured.
    object->setTextOrBubble(false);
    EXPECT_EQ(object->exportMarginWidthFactor(), 1);
    object->setTextOrBubble(true);

    auto bounds = object->bounds();
    // The two labels' sizes are kept apart, because each has to return to its own former value at
    // the end.
    double before = object->lblOutlineText()->font().pointSize();
    double maskBefore = object->lblMaskTextForTesting()->font().pointSize();
    // Twice the size with the 15-point handle margin kept: the labels take the fitting (larger) font.
    double f = 2;
    // Here dh is 1 * 2 * 15 = 30. The fitted 86 x 50 box becomes 172 - 60 = 112 wide, with dh
    // taken twice to match the width factor of 2, and 100 - 30 = 70 high. Within the margins that
    // leaves 82 x 40 for text that filled 56 x 20.
    double dh = (f - 1) * 2 * 15;
    object->setBounds({ 0, 0, f * bounds.width() - 2 * dh, f * bounds.height() - dh });
    object->didResizeForExport();
    EXPECT_GT(object->lblOutlineText()->font().pointSize(), before);
    // The mask has to follow the visible label in size, or an image fill would no longer line up
    // with the outline.
    EXPECT_EQ(object->lblMaskTextForTesting()->font().pointSize(), object->lblOutlineText()->font().pointSize());
    // Back at its size the object has its former fonts, not a refit that may come out smaller.
    object->setBounds(bounds);
    // Called once the old bounds are back. The sizes must match exactly, which tells restored
    // fonts from newly fitted ones.
    object->didRestoreAfterExport();
    EXPECT_EQ(object->lblOutlineText()->font().pointSize(), before);
    EXPECT_EQ(object->lblMaskTextForTesting()->font().pointSize(), maskBefore);
}

} // namespace

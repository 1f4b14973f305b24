/*
 * Exercises the meme captions of an editor canvas: their layout in each style, the text they show,
 * the records they are saved in, and touches on the black line. The fixture builds a meme or photo
 * canvas, and the tests then act through canvas->meme() and compare labels, layout numbers or JSON
 * with what they expect. Style and device flag travel through the shared AppData and not as
 * arguments to the canvas, so they are written before it is built and put back when the fixture
 * goes. Round trips write a record from one canvas and read it into a fresh one.
 */
#include <cmath>
#include <functional>
#include <numbers>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMMemeCaptions.h"
#include "platform/base/Strings.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/touch/TouchDispatcher.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

namespace {

using namespace editor_canvas_test;
using shell::MEME_STYLE;

// Holds the device flag found at the start and the two ways to get a canvas. A canvas is ready for
// checks only after setupEditor, which follows the edit mode and the image.
class LMEditorViewMemeTest : public CanvasTest {
protected:
    // Runs after a failed ASSERT too, so a test that stops halfway on a tablet layout does not
    // pass that flag on to the next one.
    ~LMEditorViewMemeTest() override
    {
        shell::AppData::shared().iphoneFlag = m_phone;
        shell::AppData::shared().tempMemeStyle = MEME_STYLE::_NONE;
    }

    // A meme canvas on a square photo; the container is `side` points square.
    Ref<LMEditorView> memeCanvas(MEME_STYLE style, double side = 700, bool phone = true)
    {
        // Both values stay set after the return. A later canvas in the same test that does not
        // write them is built with what the last call left.
        shell::AppData::shared().iphoneFlag = phone;
        shell::AppData::shared().tempMemeStyle = style;
        auto canvas = makeCanvas({ side, side });
        canvas->setEditMode(shell::LM_MODE::_MEME);
        canvas->setImage(makeImage(200, 200), std::nullopt);
        canvas->setupEditor();
        return canvas;
    }
    // Leaves AppData alone, so it is built under the style and device flag of the canvas made
    // before it in the same test, if there was one.
    Ref<LMEditorView> photoCanvas(double side = 700)
    {
        auto canvas = makeCanvas({ side, side });
        canvas->setEditMode(shell::LM_MODE::_PHOTO);
        canvas->setImage(makeImage(200, 200), std::nullopt);
        canvas->setupEditor();
        return canvas;
    }

    // The label that shows the top text in a style.
    static ui::Label* topCaption(LMEditorView& canvas, MEME_STYLE style)
    {
        // The pointer is borrowed from the canvas and must not be used after the canvas is gone.
        // Each style keeps its top text in a label of its own, so a new style with a caption needs
        // a case here.
        switch (style) {
        case MEME_STYLE::_STANDARD:
            return canvas.meme().lblTopMeme().get();
        case MEME_STYLE::_KEEP_CALM:
            return canvas.meme().lblKeepCalm().get();
        case MEME_STYLE::_WHITE_BORDER:
            return canvas.meme().lblMemeWhiteModeTop().get();
        case MEME_STYLE::_BLACK_BORDER:
            return canvas.meme().lblMemeBlackModeTop().get();
        case MEME_STYLE::_QUOTE:
            return canvas.meme().lblMemeTextQuoteCaption().get();
        case MEME_STYLE::_TOP_BOTTOM:
            return canvas.meme().lblMemeTBModeTop().get();
        case MEME_STYLE::_BLACK_LINE:
            return canvas.meme().lblMemeBlackLine().get();
        // Styles without a case, such as _FREE, give null; the callers assert on the pointer
        // before they read the text.
        default:
            return nullptr;
        }
    }

    // Read while the fixture is constructed, before a test body can change the flag, so the
    // destructor restores the true starting value.
    bool m_phone { shell::AppData::shared().iphoneFlag };
};

TEST_F(LMEditorViewMemeTest, StandardCaptionsFollowTheContainerHeight)
{
    auto canvas = memeCanvas(MEME_STYLE::_STANDARD);
    double h = canvas->viewMainImageContainer()->frame().height();
    ASSERT_NEAR(h, 700, 1e-9);
    ASSERT_TRUE(canvas->meme().lblTopMeme() && canvas->meme().lblBottomMeme());
    EXPECT_NEAR(canvas->meme().lblTopMeme()->font().pointSize(), 75, 1e-9);
    // Compared with the name the font lookup itself returns, so the check does not depend on how
    // that name is spelled.
    EXPECT_EQ(canvas->meme().lblTopMeme()->font().fontName(), text::Font::named("IMPACT", 75)->fontName());
    EXPECT_NEAR(canvas->meme().defaultMemeTopTextSize(), 75, 1e-9);
    EXPECT_NEAR(canvas->meme().defaultMemeBottomTextSize(), 75, 1e-9);
    // The top caption may take 3/7 of the container: 700 * 3 / 7 = 300. The long text below would
    // need more and must stay within it.
    EXPECT_NEAR(canvas->meme().layout().layoutTopMemeTextHeight, 300, 1e-9);

    canvas->meme().applyEnteredMemeTexts("a long top line that wraps over several lines of the caption for sure, "
                                         "and again, and again, and again, and again",
        "bottom");
    // The captions keep 5 points from the edges: the top one starts at y = 5 and the bottom one
    // ends at 700 - 5 = 695.
    EXPECT_EQ(canvas->meme().lblTopMeme()->frame().origin.y, 5);
    EXPECT_LE(canvas->meme().lblTopMeme()->frame().height(), 300);
    EXPECT_NEAR(canvas->meme().lblBottomMeme()->frame().maxY(), 695, 1e-9);

    auto* top = canvas->meme().lblTopMeme().get();
    // Adding the labels a second time must keep the existing ones; a new label would leave
    // pointers such as `top` pointing at a label the canvas no longer uses.
    canvas->meme().addStandardMemeLabels();
    EXPECT_EQ(canvas->meme().lblTopMeme().get(), top);

    // Relayout after a size change keeps the limits at 3/7 of the height.
    canvas->viewMainImageContainer()->setBounds({ 0, 0, 700, 350 });
    canvas->meme().relayoutMemeViews();
    // 350 * 3 / 7 = 150, taken from the new bounds and not from the 700 the canvas was set up
    // with.
    EXPECT_NEAR(canvas->meme().layout().layoutTopMemeTextHeight, 150, 1e-9);
}

// The style layouts on a phone and a tablet.
TEST_F(LMEditorViewMemeTest, StyleLayoutsSetTheirFrameAndSizes)
{
    // A missing `container` means the background is not checked, and a `bottomSize` of -1 stands
    // for a style whose bottom size must read as 0. `whiteHeight` is the band kept free above the
    // photo and `blackHeight` the one below it.
    struct Case {
        MEME_STYLE style;
        bool phone;
        std::optional<gfx::Color> container;
        double leading, whiteHeight, blackHeight, right;
        double topSize, bottomSize;
    } cases[] = {
        { MEME_STYLE::_WHITE_BORDER, true, gfx::Color::white(), 8, 50, 5, 8, 22, -1 },
        { MEME_STYLE::_WHITE_BORDER, false, gfx::Color::white(), 12, 100, 10, 12, 34, -1 },
        { MEME_STYLE::_BLACK_BORDER, true, gfx::Color::black(), 20, 20, 90, 20, 26, 18 },
        { MEME_STYLE::_BLACK_BORDER, false, gfx::Color::black(), 30, 30, 150, 30, 42, 26 },
        { MEME_STYLE::_QUOTE, true, std::nullopt, 0, 0, 0, 0, 20, 14 },
        { MEME_STYLE::_TOP_BOTTOM, false, gfx::Color::black(), 0, 0, 0, 0, 50, 50 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.style)) + (c.phone ? " phone" : " tablet"));
        auto canvas = memeCanvas(c.style, 700, c.phone);
        if (c.container) {
            EXPECT_EQ(canvas->viewMainImageContainer()->backgroundColor(), c.container);
        }
        // These layout values are shared between the styles in spite of their names: the black
        // border on a phone sets the "white mode" leading and height to 20 as well.
        EXPECT_EQ(canvas->meme().layout().layoutMemeWhiteModeTopTextLeading, c.leading);
        EXPECT_EQ(canvas->meme().layout().layoutMemeWhiteModeTopTextHeight, c.whiteHeight);
        EXPECT_EQ(canvas->meme().layout().layoutMemeBlackModeViewHeight, c.blackHeight);
        EXPECT_EQ(canvas->meme().layout().layoutMainImageViewRight, c.right);
        EXPECT_EQ(canvas->meme().defaultMemeTopTextSize(), c.topSize);
        auto sizes = canvas->meme().currentMemeTextSizes();
        EXPECT_EQ(sizes.first, c.topSize);
        EXPECT_EQ(sizes.second, c.bottomSize < 0 ? 0 : c.bottomSize);
        // The square photo stays square inside the frame the style leaves.
        auto photo = canvas->imgView()->frame();
        double height = canvas->viewMainImageContainer()->bounds().height();
        // The photo must lie between the bands. With a container 700 high and no top-bottom bands,
        // the black border on a phone leaves y from 20 to 700 - 90 = 610. The 1e-9 only absorbs
        // rounding.
        EXPECT_GE(photo.origin.y, c.whiteHeight + canvas->meme().layout().layoutMemeTBModeTopTextHeight - 1e-9);
        EXPECT_LE(
            photo.maxY(), height - c.blackHeight - canvas->meme().layout().layoutMemeTBModeBottomTextHeight + 1e-9);
        // Leading and right inset are equal in each case above, so the right one also serves as
        // the limit for the left edge.
        EXPECT_GE(photo.origin.x, c.right - 1e-9);
        EXPECT_NEAR(photo.width(), photo.height(), 1e-9);
    }
    auto white = memeCanvas(MEME_STYLE::_WHITE_BORDER);
    EXPECT_EQ(white->frameLayers().borderCornerRadius(), 6);
    EXPECT_FALSE(white->meme().lblMemeWhiteModeTop()->isHidden());
    auto quote = memeCanvas(MEME_STYLE::_QUOTE);
    // In the quote style the photo's right inset is switched off and the panel's width is switched
    // on; the two flags have to change together, or the photo's width would be tied to the wrong
    // edge.
    EXPECT_FALSE(quote->meme().layout().layoutMainImageViewRightActive);
    EXPECT_TRUE(quote->meme().layout().layoutMemeQuoteViewWidthActive);
    auto tb = memeCanvas(MEME_STYLE::_TOP_BOTTOM);
    EXPECT_EQ(tb->meme().lblMemeTBModeTop()->font(), tb->meme().lblMemeTBModeBottom()->font());
    // memeCanvas defaults to a phone, hence 40 here against the 50 expected for the tablet in the
    // table.
    EXPECT_EQ(tb->meme().lblMemeTBModeTop()->font().pointSize(), 40);
    // The free style has no caption label to ask, so the getters fall back to size 0 and white.
    auto free = memeCanvas(MEME_STYLE::_FREE);
    EXPECT_EQ(free->meme().currentMemeTextSizes(), (std::pair<double, double> { 0, 0 }));
    EXPECT_EQ(free->meme().currentMemeTextColors().first, gfx::Color::white());
}

// The container holds the photo and, beside it, the quote panel as wide as the photo; the quote then has room
// to break between words only.
TEST_F(LMEditorViewMemeTest, QuotePanelStandsBesideThePhotoAtItsWidth)
{
    struct Case {
        const char* name;
        bool phone;
        gfx::Size area;
        gfx::Size photo;
    } cases[] = {
        { "phone, wide photo", true, { 390, 600 }, { 400, 300 } },
        { "tablet, wide photo", false, { 810, 900 }, { 400, 300 } },
        { "phone, tall photo", true, { 390, 600 }, { 300, 500 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell::AppData::shared().iphoneFlag = c.phone;
        shell::AppData::shared().tempMemeStyle = MEME_STYLE::_QUOTE;
        auto canvas = makeCanvas(c.area);
        canvas->setEditMode(shell::LM_MODE::_MEME);
        canvas->setImage(makeImage(int(c.photo.width), int(c.photo.height)), std::nullopt);
        canvas->setupEditor();
        canvas->meme().applyEnteredMemeTexts("Simplicity is a great virtue.", "- someone wise");
        // The photo and the panel share the width, so the photo gets at most half the area. For
        // the 300 x 500 photo in 390 x 600 that is 195 points, which makes it 325 high at its own
        // proportions.
        auto shown = canvas->portraitSize();
        auto container = canvas->viewMainImageContainer()->frame();
        EXPECT_NEAR(container.width(), 2 * shown.width, 1e-6);
        EXPECT_NEAR(container.height(), shown.height, 1e-6);
        EXPECT_LE(container.width(), c.area.width + 1e-6);
        auto photo = canvas->imgView()->frame();
        EXPECT_NEAR(photo.origin.x, 0, 1e-6);
        EXPECT_NEAR(photo.width(), shown.width, 1e-6);
        EXPECT_NEAR(photo.height(), shown.height, 1e-6);
        // The panel's frame is in the container's coordinates: it starts where the photo ends, at
        // one photo width, and fills the second half.
        auto panel = canvas->meme().viewMemeQuote()->frame();
        EXPECT_NEAR(panel.origin.x, shown.width, 1e-6);
        EXPECT_NEAR(panel.width(), shown.width, 1e-6);

        auto& caption = *canvas->meme().lblMemeTextQuoteCaption();
        // The text is laid out again with the caption's own font and width, because the label does
        // not tell where its lines break.
        text::TextAttributes attributes;
        attributes.font = caption.font();
        text::TextContainer box;
        // The height is unlimited so that no line is dropped for lack of room and each break can
        // be seen.
        box.size = { caption.bounds().width(), text::TextContainer::kUnlimitedExtent };
        const std::string quote = caption.text();
        text::TextLayout layout(text::AttributedString(quote, attributes), box);
        // Without at least one line the loop below would check nothing and the test would pass
        // emptily.
        ASSERT_GE(layout.lines().size(), 1u);
        for (auto& line : layout.lines()) {
            // `end` is the position just after the line. A line holding "Simplicity " ends at 11,
            // and quote[10] is the space it broke at. The last line ends at the text's size and
            // has no break to check.
            size_t end = line.range.location + line.range.length;
            if (end < quote.size()) {
                EXPECT_EQ(quote[end - 1], ' ') << "a word broken at " << end;
            }
        }
    }
}

TEST_F(LMEditorViewMemeTest, TextsShowInCapitalsOnlyInStandardAndKeepCalm)
{
    struct Case {
        MEME_STYLE style;
        bool capitals;
    } cases[] = { { MEME_STYLE::_STANDARD, true }, { MEME_STYLE::_KEEP_CALM, true },
        { MEME_STYLE::_WHITE_BORDER, false }, { MEME_STYLE::_BLACK_BORDER, false }, { MEME_STYLE::_QUOTE, false },
        { MEME_STYLE::_TOP_BOTTOM, false }, { MEME_STYLE::_BLACK_LINE, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.style)));
        auto canvas = memeCanvas(c.style);
        canvas->meme().applyEnteredMemeTexts("hello there", std::nullopt);
        // The text is kept as it was typed; capitals are made only for the label. Upper-casing the
        // stored text would lose the user's spelling for the styles that show it unchanged.
        EXPECT_EQ(canvas->meme().topMemeText(), "hello there");
        EXPECT_EQ(canvas->meme().bottomMemeText(), "");
        // Entering a caption has to count as an edit of the document.
        EXPECT_TRUE(canvas->document().hasEdits());
        ui::Label* shown = topCaption(*canvas, c.style);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text(), c.capitals ? "HELLO THERE" : "hello there");
    }

    // Outside meme mode the standard captions show only with text; in meme mode they stay.
    auto photo = photoCanvas();
    ASSERT_TRUE(photo->meme().lblBottomMeme());
    EXPECT_TRUE(photo->meme().lblBottomMeme()->isHidden());
    // Going from empty to filled text must bring the hidden label back; its visibility is read
    // after refreshMemeTexts has gone over the captions.
    photo->meme().setBottomMemeTextForTesting("shown");
    photo->meme().refreshMemeTexts();
    EXPECT_FALSE(photo->meme().lblBottomMeme()->isHidden());
    auto meme = memeCanvas(MEME_STYLE::_STANDARD);
    EXPECT_FALSE(meme->meme().lblBottomMeme()->isHidden());
}

// A style chosen on a meme already made (the meme tools' "MEME Text" makes any meme standard) replaces the
// captions of the style it had: one label shows each text, and the bars, frame and border around the photo go.
TEST_F(LMEditorViewMemeTest, ChangingTheStyleReplacesTheOldCaptions)
{
    // The labels on screen in the view's tree that show the text, in any case.
    auto shownWith = [](ui::View& root, const std::string& text) {
        size_t count = 0;
        // A std::function, because a lambda has no name by which it could call itself.
        std::function<void(ui::View&)> visit = [&](ui::View& view) {
            // Returning here skips the subviews as well, so a label that is not hidden itself but
            // sits in a hidden panel is not counted.
            if (view.isHidden() || view.alpha() <= 0)
                return;
            // The label's text is put in capitals before comparing, so `text` must be passed in
            // capitals; "when the build" and "WHEN THE BUILD" on screen then both match.
            if (auto* label = dynamic_cast<ui::Label*>(&view); label && base::uppercased(label->text()) == text)
                ++count;
            for (auto& subview : view.subviews())
                visit(*subview);
        };
        visit(root);
        return count;
    };
    for (auto from : { MEME_STYLE::_TOP_BOTTOM, MEME_STYLE::_WHITE_BORDER, MEME_STYLE::_BLACK_BORDER,
             MEME_STYLE::_QUOTE, MEME_STYLE::_KEEP_CALM, MEME_STYLE::_BLACK_LINE }) {
        SCOPED_TRACE(std::string(shell::rawValue(from)));
        auto canvas = memeCanvas(from);
        canvas->meme().applyEnteredMemeTexts("when the build", "passes");
        // Proves that the old style did show the text once, so the same count after the change
        // means a replacement and not a text that was missing all along.
        ASSERT_EQ(shownWith(*canvas, "WHEN THE BUILD"), 1u);

        canvas->meme().changeMemeStyle(MEME_STYLE::_STANDARD);
        // The texts are entered again after the change, so the counts below look for labels left
        // over from the old style, not for texts carried across.
        canvas->meme().applyEnteredMemeTexts("when the build", "passes");
        EXPECT_EQ(canvas->meme().memeStyle(), MEME_STYLE::_STANDARD);
        // A count of 2 would mean the old caption is still visible next to the standard one.
        EXPECT_EQ(shownWith(*canvas, "WHEN THE BUILD"), 1u);
        EXPECT_EQ(shownWith(*canvas, "PASSES"), 1u);
        ASSERT_TRUE(canvas->meme().lblTopMeme());
        EXPECT_FALSE(canvas->meme().lblTopMeme()->isHidden());
        EXPECT_EQ(canvas->meme().lblTopMeme()->text(), "WHEN THE BUILD");
        // The square photo fills the square container again, with nothing drawn around it.
        EXPECT_EQ(canvas->imgView()->frame(), canvas->viewMainImageContainer()->bounds());
        // A container with no colour and one with a fully transparent colour both pass, as
        // value_or turns the first into the second.
        EXPECT_EQ(canvas->viewMainImageContainer()->backgroundColor().value_or(gfx::Color::clear()).alpha, 0);
        EXPECT_EQ(canvas->imgView()->layer().borderWidth(), 0);
        EXPECT_EQ(canvas->frameLayers().borderCornerRadius(), 0);
        EXPECT_FALSE(canvas->meme().keepCalmDocument()) << "the keep-calm caption is not kept as a block of its own";
    }
}

TEST_F(LMEditorViewMemeTest, CaptionsLongerThanAScreenShowsAreCutOnlyWhereShown)
{
    // One word of 8192 thumbs up with a skin tone: 64 KB, eight bytes to each character.
    std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    std::string caption;
    // 8192 * 8 bytes = 65536, twice the 32768 that expectCut allows a label to show.
    for (int i = 0; i < 8192; ++i)
        caption += thumb;
    // A thumb is two code points of four bytes each. A cut between them would still be valid UTF-8
    // but would lose the skin tone, so the length has to be a multiple of 8. Under the limit of
    // 32768 bytes at most 4095 thumbs fit.
    auto expectCut = [&](const std::string& shown) {
        EXPECT_FALSE(shown.empty());
        EXPECT_LT(shown.size(), 32u * 1024);
        EXPECT_EQ(shown.size() % thumb.size(), 0u) << "whole characters only";
        // This also holds for the styles that show capitals, since upper-casing does not change an
        // emoji.
        EXPECT_TRUE(caption.starts_with(shown));
    };
    for (MEME_STYLE style : { MEME_STYLE::_STANDARD, MEME_STYLE::_KEEP_CALM, MEME_STYLE::_WHITE_BORDER,
             MEME_STYLE::_BLACK_BORDER, MEME_STYLE::_QUOTE, MEME_STYLE::_TOP_BOTTOM, MEME_STYLE::_BLACK_LINE }) {
        SCOPED_TRACE(std::string(shell::rawValue(style)));
        auto canvas = memeCanvas(style);
        // The caption comes in through a record that has nothing but the top text, the same way as
        // a saved meme is read.
        canvas->meme().loadMemeDocument(base::Json { { "top", { { "text", caption } } } });
        ui::Label* shown = topCaption(*canvas, style);
        ASSERT_TRUE(shown);
        expectCut(shown->text());
        // The cut must not reach the record; otherwise opening and saving a meme would shorten its
        // text for good.
        EXPECT_EQ(canvas->meme().memeDocument(true)["top"]["text"], caption) << "stored whole";
    }

    // Outside meme mode the keep-calm block has its own text and its own record, so it needs the
    // same check apart from the loop.
    auto photo = photoCanvas();
    photo->meme().loadKeepCalmDocument(base::Json { { "text", caption }, { "scale", 1 } });
    expectCut(photo->meme().lblKeepCalm()->text());
    EXPECT_EQ(photo->meme().keepCalmText(), caption);
    ASSERT_TRUE(photo->meme().keepCalmDocument());
    EXPECT_EQ((*photo->meme().keepCalmDocument())["text"], caption) << "stored whole";
}

TEST_F(LMEditorViewMemeTest, SettersReachTheCaptionsOfTheStyle)
{
    auto canvas = memeCanvas(MEME_STYLE::_BLACK_BORDER);
    auto red = gfx::Color { 1, 0, 0, 1 };
    auto blue = gfx::Color { 0, 0, 1, 1 };
    canvas->meme().setMemeTextSizes(30, 12);
    canvas->meme().setMemeTextColor(red, blue);
    auto font = text::Font::named("Arial", 19);
    canvas->meme().setMemeTextFont(font, std::nullopt);
    // The font comes last and brings its size along: the top reads 19 and no longer 30. The bottom
    // reads 17 and not the 12 set before, although no font was given for it.
    EXPECT_EQ(canvas->meme().currentMemeTextSizes(), (std::pair<double, double> { 19, 17 }));
    // Changing the font leaves the colours set before it in place.
    EXPECT_EQ(canvas->meme().currentMemeTextColors(), (std::pair<gfx::Color, gfx::Color> { red, blue }));
    EXPECT_EQ(canvas->meme().currentMemeTextFonts().first, font);

    // Keep calm takes no part in the setters.
    auto keepCalm = memeCanvas(MEME_STYLE::_KEEP_CALM);
    // Read from the label and not written as a number, because this font size follows from the
    // height of the block.
    double size = keepCalm->meme().lblKeepCalm()->font().pointSize();
    keepCalm->meme().setMemeTextSizes(5, 5);
    EXPECT_EQ(keepCalm->meme().lblKeepCalm()->font().pointSize(), size);
}

TEST_F(LMEditorViewMemeTest, MemeRecordRoundTripsAndFallsBackOnMissingKeys)
{
    auto canvas = memeCanvas(MEME_STYLE::_WHITE_BORDER);
    canvas->meme().applyEnteredMemeTexts("Top words", std::nullopt);
    // With true the record carries the style, the font family and colours as text; with false,
    // further down, it has neither "type" nor "fontFamily", and its colours are plain numbers.
    auto record = canvas->meme().memeDocument(true);
    EXPECT_EQ(record["type"], "white_border");
    EXPECT_EQ(record["top"]["text"], "Top words");
    EXPECT_EQ(record["top"]["size"], 22.0);
    // White border has no bottom caption, yet the record still writes each of these keys with a
    // neutral value, so a reader finds the same shape for both captions.
    EXPECT_EQ(record["bottom"]["text"], "");
    EXPECT_EQ(record["bottom"]["size"], 0.0);
    EXPECT_EQ(record["bottom"]["color"], "#FFFFFFFF");
    EXPECT_EQ(record["bottom"]["fontFamily"], "");
    auto web = canvas->meme().memeDocument(false);
    EXPECT_FALSE(web.contains("type"));
    EXPECT_FALSE(web["top"].contains("fontFamily"));
    EXPECT_EQ(web["bottom"]["color"], 0xFFFFFF);

    // Read back into a fresh canvas of the same style.
    record["top"]["size"] = 31;
    // Red comes first and alpha last; read with alpha first, the same digits would be opaque blue.
    // Like the size of 31 against the style's 22, the colour is changed so that a match shows it
    // came from the record.
    record["top"]["color"] = "#FF0000FF";
    auto reader = memeCanvas(MEME_STYLE::_WHITE_BORDER);
    reader->meme().loadMemeDocument(record);
    EXPECT_EQ(reader->meme().topMemeText(), "Top words");
    EXPECT_EQ(reader->meme().lblMemeWhiteModeTop()->text(), "Top words");
    EXPECT_EQ(reader->meme().currentMemeTextSizes().first, 31);
    EXPECT_EQ(reader->meme().currentMemeTextColors().first, (gfx::Color { 1, 0, 0, 1 }));
    EXPECT_EQ(reader->meme().currentMemeTextFonts().first->fontName(),
        canvas->meme().currentMemeTextFonts().first->fontName());

    // No "size": the style's own size, not an invisible caption; no "top": the text stays.
    auto sizeless = memeCanvas(MEME_STYLE::_WHITE_BORDER);
    sizeless->meme().loadMemeDocument(base::Json { { "top", { { "text", "x" } } } });
    // 22 is the white border's top size on a phone, as in the table of style layouts.
    EXPECT_EQ(sizeless->meme().currentMemeTextSizes().first, 22);
    // Only the bottom is given, so the top text from the load before must survive.
    sizeless->meme().loadMemeDocument(base::Json { { "bottom", { { "text", "y" } } } });
    EXPECT_EQ(sizeless->meme().topMemeText(), "x");

    // Black line: the position comes back.
    auto line = memeCanvas(MEME_STYLE::_BLACK_LINE);
    line->meme().loadMemeDocument(base::Json { { "top", { { "text", "line" }, { "x", 0 }, { "y", 120 } } } });
    // The record's y is the top edge of the label in its parent and not its centre.
    EXPECT_EQ(line->meme().lblMemeBlackLine()->frame().origin.y, 120);
}

TEST_F(LMEditorViewMemeTest, KeepCalmRecordRoundTripsAndIsWrittenOnlyWhenShown)
{
    auto canvas = photoCanvas();
    // In photo mode the block is made ahead of time but hidden, and a hidden block gives no
    // record. The text entered next is what shows it.
    ASSERT_TRUE(canvas->meme().keepCalmView());
    EXPECT_TRUE(canvas->meme().keepCalmView()->isHidden());
    EXPECT_FALSE(canvas->meme().keepCalmDocument());
    canvas->meme().applyEnteredKeepCalmText("Carry on", std::nullopt);
    EXPECT_FALSE(canvas->meme().keepCalmView()->isHidden());
    canvas->meme().keepCalmView()->setTransform(gfx::AffineTransform {}.scaled(2, 2).rotated(std::numbers::pi / 2));
    auto record = canvas->meme().keepCalmDocument();
    ASSERT_TRUE(record);
    // The record stores the transform as an angle and a scale, not as a matrix: the quarter turn
    // comes out as pi / 2 and the uniform scaling as 2.
    EXPECT_NEAR((*record)["rotation"].get<double>(), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR((*record)["scale"].get<double>(), 2, 1e-9);

    auto reader = photoCanvas();
    reader->meme().loadKeepCalmDocument(*record);
    EXPECT_FALSE(reader->meme().keepCalmView()->isHidden());
    EXPECT_EQ(reader->meme().lblKeepCalm()->text(), "Carry on");
    auto t = reader->meme().keepCalmView()->transform();
    auto expected = canvas->meme().keepCalmView()->transform();
    // For a uniform scale and a turn, a and b say it all: a = 2 * cos(90°) = 0 and b = 2 *
    // sin(90°) = 2. The looser tolerance allows for rebuilding them from the stored numbers.
    EXPECT_NEAR(t.a, expected.a, 1e-5);
    EXPECT_NEAR(t.b, expected.b, 1e-5);

    // Without a font size the block keeps its own.
    auto sizeless = photoCanvas();
    double size = sizeless->meme().lblKeepCalm()->font().pointSize();
    sizeless->meme().loadKeepCalmDocument(base::Json { { "text", "Hi" }, { "scale", 1 } });
    EXPECT_EQ(sizeless->meme().lblKeepCalm()->font().pointSize(), size);

    // An empty text takes the block away again: it is hidden, and with no record to write it is
    // not saved.
    canvas->meme().applyEnteredKeepCalmText("", std::nullopt);
    EXPECT_TRUE(canvas->meme().keepCalmView()->isHidden());
    EXPECT_FALSE(canvas->meme().keepCalmDocument());
}

TEST_F(LMEditorViewMemeTest, KeepCalmGeometryAndShadow)
{
    struct Case {
        bool meme;
        double margin;
    } cases[] = { { true, 30 }, { false, 600.0 / 7 } };
    for (const auto& c : cases) {
        auto canvas = c.meme ? memeCanvas(MEME_STYLE::_KEEP_CALM, 600) : photoCanvas(600);
        ASSERT_TRUE(canvas->meme().keepCalmView());
        ASSERT_NEAR(canvas->meme().keepCalmView()->bounds().height(), 600, 1e-9);
        // The image gets 63% of the height between the margins and the text the other 37%. In meme
        // mode that is 600 - 60 = 540, split into 340.2 and 199.8, with a font of 199.8 / 3 - 5 =
        // 61.6. In photo mode about 428.6 remain, split into 270 and 158.6.
        double rest = 600 - 2 * c.margin;
        EXPECT_NEAR(canvas->meme().keepCalmImgView()->frame().origin.y, c.margin, 1e-9);
        EXPECT_NEAR(canvas->meme().keepCalmImgView()->frame().height(), rest * 0.63, 1e-9);
        EXPECT_NEAR(canvas->meme().lblKeepCalm()->frame().origin.y, c.margin + rest * 0.63, 1e-9);
        EXPECT_NEAR(canvas->meme().lblKeepCalm()->frame().height(), rest * 0.37, 1e-9);
        EXPECT_NEAR(canvas->meme().lblKeepCalm()->font().pointSize(), rest * 0.37 / 3 - 5, 1e-9);
    }
    // After a size change the margin is h/7 in every mode.
    auto canvas = memeCanvas(MEME_STYLE::_KEEP_CALM, 600);
    // The size has not changed here; the relayout alone moves the image from the 30 of the setup
    // to about 85.7.
    canvas->meme().relayoutMemeViews();
    EXPECT_NEAR(canvas->meme().keepCalmImgView()->frame().origin.y, 600.0 / 7, 1e-9);

    canvas->meme().setKeepCalmDropShadow(true);
    EXPECT_EQ(canvas->meme().keepCalmView()->layer().shadowOpacity(), 0.7);
    EXPECT_EQ(canvas->meme().keepCalmView()->layer().shadowRadius(), 4);
    canvas->meme().setKeepCalmDropShadow(false);
    EXPECT_EQ(canvas->meme().keepCalmView()->layer().shadowOpacity(), 0);
    auto noBlock = memeCanvas(MEME_STYLE::_STANDARD);
    // The setting is remembered on the canvas itself, so it can be switched on in a style that
    // does not show the block.
    noBlock->meme().setKeepCalmDropShadow(true);
    EXPECT_TRUE(noBlock->meme().isKeepCalmDropShadow());
}

TEST_F(LMEditorViewMemeTest, BlackLineFitsItsTextAndStaysInsideThePhoto)
{
    auto canvas = memeCanvas(MEME_STYLE::_BLACK_LINE, 600);
    ASSERT_TRUE(canvas->meme().lblMemeBlackLine());
    auto& line = *canvas->meme().lblMemeBlackLine();
    // With no text yet the line keeps a height of 16. Entering a text below refits it without a
    // second call, and the fitted height is a whole number of points.
    canvas->meme().fitBlackLineHeight();
    EXPECT_EQ(line.bounds().height(), 16);
    canvas->meme().applyEnteredMemeTexts("one line", std::nullopt);
    EXPECT_GT(line.bounds().height(), 16);
    EXPECT_EQ(line.bounds().height(), std::ceil(line.bounds().height()));

    // Drags through the window: the offset between finger and centre is kept; a move past the photo's edge
    // is ignored.
    ui::TouchDispatcher dispatcher(*m_window);
    // The points are given in the photo's coordinates and converted for the window's dispatcher.
    // Touch id 1 is used throughout, so the phases join into one drag, and the clock moves on a
    // sixtieth of a second before each event to give it a later time.
    auto send = [&](ui::TouchPhase phase, gfx::Point inPhoto) {
        advance(1.0 / 60);
        dispatcher.dispatch({ { 1, phase, canvas->imgView()->convertPointToView(inPhoto, nullptr) } }, m_clock.now());
    };
    auto centre = line.center();
    // The finger lands 5 points above the centre. If the line jumped to the finger, it would end
    // at centre + 35 and not at centre + 40.
    gfx::Point grab { centre.x, centre.y - 5 };
    send(ui::TouchPhase::Began, grab);
    for (int step = 1; step <= 8; ++step)
        send(ui::TouchPhase::Moved, { grab.x, grab.y + 5.0 * step });
    send(ui::TouchPhase::Ended, { grab.x, grab.y + 40 });
    EXPECT_NEAR(line.center().y, centre.y + 40, 1e-9);
    EXPECT_NEAR(line.center().x, centre.x, 1e-9);

    // Eight steps of 100 reach 800, well past a container 600 high. Refused moves are dropped
    // whole, so the line may stop short of the edge; the checks therefore give limits and not an
    // exact place.
    double before = line.center().y;
    grab = line.center();
    send(ui::TouchPhase::Began, grab);
    for (int step = 1; step <= 8; ++step)
        send(ui::TouchPhase::Moved, { grab.x, grab.y + 100.0 * step });
    send(ui::TouchPhase::Ended, { grab.x, grab.y + 800 });
    EXPECT_LT(line.frame().maxY(), canvas->imgView()->bounds().height());
    EXPECT_GE(line.center().y, before);
}

} // namespace

namespace {

// A saved meme project opens with its style, its captions and its keep-calm block.
TEST_F(LMEditorViewMemeTest, SavedMemeProjectReopensWithItsCaptions)
{
    struct Case {
        MEME_STYLE style;
        const char* top;
        const char* bottom;
    } cases[] = {
        { MEME_STYLE::_WHITE_BORDER, "White top", "" },
        { MEME_STYLE::_TOP_BOTTOM, "Top", "Bottom" },
        { MEME_STYLE::_BLACK_LINE, "Line", "" },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.style)));
        auto canvas = memeCanvas(c.style);
        canvas->meme().applyEnteredMemeTexts(c.top, c.bottom);
        canvas->meme().setMemeTextColor(gfx::Color { 0, 1, 0, 1 }, std::nullopt);
        // The black line is the only one of these captions whose position is checked after
        // reopening, so it is moved to a known centre first.
        if (c.style == MEME_STYLE::_BLACK_LINE)
            canvas->meme().lblMemeBlackLine()->setCenter({ canvas->meme().lblMemeBlackLine()->center().x, 100 });
        // Gives ids ending in 10, 11 and 12, so each case has a project folder of its own.
        std::string id = "17000000000" + std::to_string(10 + index++);
        // The folder has to exist before the document is built into it.
        ASSERT_TRUE(LMProjectManager::shared().createProjectFolder(id));
        ASSERT_TRUE(canvas->document().buildProjectDocument(id));

        // Cleared so that the reopened canvas can get its style only from the project; left as it
        // was, the check on memeStyle() could pass without anything being read.
        shell::AppData::shared().tempMemeStyle = MEME_STYLE::_NONE;
        auto reopened = makeCanvas({ 700, 700 });
        // The id is set before setupEditor, which opens the project. Neither mode nor image is
        // given here, as they have to come from what was saved.
        reopened->setLocalProjectId(id);
        reopened->setupEditor();
        ASSERT_FALSE(reopened->document().openFailed());
        EXPECT_EQ(reopened->meme().memeStyle(), c.style);
        EXPECT_EQ(reopened->meme().topMemeText(), c.top);
        EXPECT_EQ(reopened->meme().bottomMemeText(), c.bottom);
        EXPECT_EQ(reopened->meme().currentMemeTextColors().first, (gfx::Color { 0, 1, 0, 1 }));
        // The first canvas is still alive and serves as the reference, so the sizes need not be
        // repeated for each style.
        EXPECT_EQ(reopened->meme().currentMemeTextSizes(), canvas->meme().currentMemeTextSizes());
        if (c.style == MEME_STYLE::_BLACK_LINE) {
            EXPECT_NEAR(reopened->meme().lblMemeBlackLine()->frame().origin.y,
                canvas->meme().lblMemeBlackLine()->frame().origin.y, 1e-3);
        }
    }
}

} // namespace

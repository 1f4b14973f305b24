/*
 * Drives a label shown in a window, through its setters and simulated touches, and checks what it
 * stores, paints and reports. Setting text scans it into elements and styles the text storage; a
 * tap is then resolved from a point to an element and passed to a handler or the delegate. Tests
 * aim at glyphs by their index in the displayed text, so the text must be set before a point is
 * computed. Time is advanced by hand, which lets the brief highlight after a tap be seen both on
 * and off.
 */
#include "controls/TagLinkLabel.h"

#include "ControlsTestSupport.h"
#include "platform/text/TextLayout.h"

namespace controls::testing {
namespace {

    // Keeps taps in the order they arrive, so a test can check both the latest one and how many
    // came.
    class RecordingLabelDelegate : public TagLinkLabelDelegate {
    public:
        void didTapElement(const std::string& text, const TagLinkType& type) override { taps.emplace_back(text, type); }
        std::vector<std::pair<std::string, TagLinkType>> taps;
    };

    class TagLinkLabelTest : public ControlsTest {
    protected:
        TagLinkLabelTest()
        {
            // The font is set before any text, and the line height checked in a later test depends
            // on its size of 20. The label is shown in a window because glyph points and touches
            // are given in window coordinates.
            label = TagLinkLabel::create({ 10, 100, 370, 120 });
            label->setNumberOfLines(0);
            label->setFont(text::Font::systemFont(20));
            showView(label);
        }

        // The window point at the middle of the glyph at a UTF-16 index, from the label's own layout.
        gfx::Point glyphPoint(size_t index)
        {
            text::TextContainer container;
            container.size = label->bounds().size;
            text::TextLayout layout(label->textStorageForTesting(), container);
            auto rect = layout.boundingRect({ index, 1 });
            double correction = std::max(label->heightCorrectionForTesting(), 0.0);
            return label->convertPointToView({ rect.midX(), rect.midY() + correction }, nullptr);
        }

        Ref<TagLinkLabel> label;
    };

    // The plain text's colour follows the appearance, so a dark-on-light label stays readable once the window
    // turns dark.
    TEST_F(TagLinkLabelTest, TheTextColourFollowsTheAppearance)
    {
        const gfx::Color light(0.23, 0.23, 0.24);
        const gfx::Color dark(0.92, 0.92, 0.96);
        label->setTextColor(ui::DynamicColor(light, dark));
        label->setText("Popular images: #love");
        // Index 2 lies in "Popular", outside the hashtag, so this reads the plain text's colour.
        // The text isn't set again between the checks: the label has to restyle itself on each
        // switch, and going back to light shows that it keeps the dynamic colour, not one resolved
        // value.
        EXPECT_EQ(label->textStorageForTesting().attributesAt(2).foregroundColor, light);
        window->setOverrideUserInterfaceStyle(ui::InterfaceStyle::Dark);
        EXPECT_EQ(label->textStorageForTesting().attributesAt(2).foregroundColor, dark);
        window->setOverrideUserInterfaceStyle(ui::InterfaceStyle::Light);
        EXPECT_EQ(label->textStorageForTesting().attributesAt(2).foregroundColor, light);
    }

    TEST_F(TagLinkLabelTest, FindsElementsAndStylesThem)
    {
        label->setText("Popular: #love #dog @joe www.example.com");
        EXPECT_EQ(label->activeElementsForTesting(TagLinkType::hashtag()).size(), 2u);
        EXPECT_EQ(label->activeElementsForTesting(TagLinkType::mention()).size(), 1u);
        EXPECT_EQ(label->activeElementsForTesting(TagLinkType::url()).size(), 1u);
        auto love = label->activeElementsForTesting(TagLinkType::hashtag())[0];
        // The range starts at the space before the hashtag, 8, so one further on is the sign
        // itself, which takes the hashtag colour too.
        EXPECT_EQ(label->textStorageForTesting().attributesAt(love.range.location + 1).foregroundColor,
            label->hashtagColor());
        EXPECT_EQ(label->textStorageForTesting().attributesAt(2).foregroundColor, gfx::Color::black());
        auto style = label->textStorageForTesting().attributesAt(0).paragraphStyle;
        ASSERT_TRUE(style);
        EXPECT_NEAR(style->minimumLineHeight, 22.8, 1e-9);

        // Empty text must clear the elements as well as the storage, or old ranges would point
        // into text that is gone.
        label->setText("");
        EXPECT_TRUE(label->textStorageForTesting().isEmpty());
        EXPECT_TRUE(label->activeElementsForTesting(TagLinkType::hashtag()).empty());
        // Enabled kinds matter from the next scan on.
        label->enabledTypes = { TagLinkType::mention() };
        EXPECT_TRUE(label->activeElementsForTesting(TagLinkType::mention()).empty());
        label->setText("#tag @joe");
        EXPECT_TRUE(label->activeElementsForTesting(TagLinkType::hashtag()).empty());
        EXPECT_EQ(label->activeElementsForTesting(TagLinkType::mention()).size(), 1u);
    }

    TEST_F(TagLinkLabelTest, ShortenedLinksShowShortAndTapLong)
    {
        std::optional<std::string> opened;
        // Set before the text, since shortening happens as the text is scanned.
        label->urlMaximumLength = 10;
        label->handleURLTap([&](const base::Url& url) { opened = url.absoluteString(); });
        label->setText("go https://example.com/abc");
        EXPECT_EQ(label->text(), "go https://ex...");
        // Index 5 falls inside the shortened link, which starts at 3. The handler still receives
        // the full address, so the element has to carry it apart from the displayed text.
        host->tap(glyphPoint(5));
        EXPECT_EQ(opened, "https://example.com/abc");
    }

    TEST_F(TagLinkLabelTest, HitTestsIncludeTheGlyphJustAfterAnElement)
    {
        label->setText("#dog #car x");
        auto dog = label->activeElementsForTesting(TagLinkType::hashtag())[0];
        auto car = label->activeElementsForTesting(TagLinkType::hashtag())[1];
        EXPECT_EQ(dog.range, (base::Utf16Range { 0, 4 }));
        // The second range begins at the space, 4, directly where the first one ends. That shared
        // border is what the cases below probe.
        EXPECT_EQ(car.range, (base::Utf16Range { 4, 5 }));
        host->settle();
        // glyphPoint answers in window coordinates while elementAtPoint takes the label's own, so
        // the point is converted back.
        auto local = [&](size_t index) { return label->convertPointFromView(glyphPoint(index), nullptr); };
        struct Case {
            size_t glyph;
            // A hit counts up to and including the index just past a range. Glyph 4 lies in the
            // range of "car" but is also the end of "dog", 0 + 4, and the earlier element wins.
            // Glyph 9 belongs to "car" in the same way, 4 + 5, while glyph 10 is past both.
            std::optional<std::string> word;
        } cases[] = { { 0, "dog" }, { 3, "dog" }, { 4, "dog" }, { 5, "car" }, { 8, "car" }, { 9, "car" },
            { 10, std::nullopt } };
        for (auto& c : cases) {
            SCOPED_TRACE(c.glyph);
            auto found = label->elementAtPoint(local(c.glyph));
            ASSERT_EQ(found.has_value(), c.word.has_value());
            if (found) {
                EXPECT_EQ(found->element.text, *c.word);
            }
        }
    }

    TEST_F(TagLinkLabelTest, TapsGoToTheKindsHandlerElseToTheDelegate)
    {
        auto delegate = std::make_shared<RecordingLabelDelegate>();
        label->delegate = delegate;
        std::vector<std::string> hashtags;
        label->handleHashtagTap([&](const std::string& word) { hashtags.push_back(word); });
        auto custom = TagLinkType::custom("\\bcode\\d+");
        // The custom kind has to be enabled before the text is set, or "code42" would not be found
        // in this scan.
        label->enabledTypes.push_back(custom);
        label->setText("#love @joe code42 www.x.io");
        host->settle();
        host->tap(glyphPoint(2));
        EXPECT_EQ(hashtags, (std::vector<std::string> { "love" }));
        // The tapped element stays highlighted for a quarter second.
        ASSERT_TRUE(label->selectedElementForTesting());
        // Just over the highlight's duration, so the selection is gone by the next check.
        host->advance(0.3);
        EXPECT_FALSE(label->selectedElementForTesting());
        // No hashtag handler is involved here: these taps land on the mention and the custom word,
        // which have no handler yet. They come without a pause between them, and both must be
        // reported in order.
        host->tap(glyphPoint(8));
        host->tap(glyphPoint(13));
        ASSERT_EQ(delegate->taps.size(), 2u);
        EXPECT_EQ(delegate->taps[0].first, "joe");
        EXPECT_EQ(delegate->taps[0].second, TagLinkType::mention());
        EXPECT_EQ(delegate->taps[1].first, "code42");
        EXPECT_EQ(delegate->taps[1].second, custom);
        std::vector<std::string> codes;
        // A handler added after the text was scanned takes effect on the next tap, with no new
        // scan needed.
        label->setCustomTapHandler(custom, [&](const std::string& word) { codes.push_back(word); });
        host->advance(0.3);
        host->tap(glyphPoint(13));
        EXPECT_EQ(codes, (std::vector<std::string> { "code42" }));
        // A link with no URL handler goes to the delegate with its kind.
        host->advance(0.3);
        host->tap(glyphPoint(20));
        EXPECT_EQ(delegate->taps.back().second, TagLinkType::url());
        EXPECT_EQ(delegate->taps.back().first, "www.x.io");
    }

    TEST_F(TagLinkLabelTest, RemovedHandlersGiveTapsBackToTheDelegate)
    {
        auto delegate = std::make_shared<RecordingLabelDelegate>();
        label->delegate = delegate;
        auto custom = TagLinkType::custom("\\bcode\\d+");
        label->enabledTypes.push_back(custom);
        label->setText("#love @joe code42");
        host->settle();
        std::vector<std::string> handled;
        // One recorder serves all three kinds, so each case has to clear it before tapping.
        auto record = [&](const std::string& word) { handled.push_back(word); };
        label->handleMentionTap(record);
        label->handleHashtagTap(record);
        label->setCustomTapHandler(custom, record);
        struct Case {
            const char* name;
            TagLinkType kind;
            size_t glyph;
            std::string word;
        } cases[] = { { "mention", TagLinkType::mention(), 8, "joe" }, { "hashtag", TagLinkType::hashtag(), 2, "love" },
            { "custom", custom, 13, "code42" } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            handled.clear();
            host->tap(glyphPoint(c.glyph));
            host->advance(0.3);
            EXPECT_EQ(handled, std::vector<std::string> { c.word });
            // Removal is by kind, and the same glyph is tapped again. The count staying at 1 shows
            // the handler was not called a second time.
            label->removeTapHandler(c.kind);
            host->tap(glyphPoint(c.glyph));
            host->advance(0.3);
            EXPECT_EQ(handled.size(), 1u);
            ASSERT_FALSE(delegate->taps.empty());
            // The delegate's list is not cleared between cases. Comparing the last entry still
            // works, because each case has its own word and an entry left from an earlier case
            // would not match.
            EXPECT_EQ(delegate->taps.back().first, c.word);
            EXPECT_EQ(delegate->taps.back().second, c.kind);
        }
    }

    TEST_F(TagLinkLabelTest, FiltersDecideWhichWordsAreElements)
    {
        label->setText("#love #spam @joe @bot");
        // Set after the text, so the counts below hold only if setting a filter scans the current
        // text again. This differs from enabledTypes, which waits for the next text.
        label->setHashtagFilter([](const std::string& word) { return word != "spam"; });
        label->setMentionFilter([](const std::string& word) { return word == "joe"; });
        ASSERT_EQ(label->activeElementsForTesting(TagLinkType::hashtag()).size(), 1u);
        EXPECT_EQ(label->activeElementsForTesting(TagLinkType::hashtag())[0].element.text, "love");
        ASSERT_EQ(label->activeElementsForTesting(TagLinkType::mention()).size(), 1u);
        EXPECT_EQ(label->activeElementsForTesting(TagLinkType::mention())[0].element.text, "joe");
        // A filtered word is plain text.
        EXPECT_EQ(label->textStorageForTesting().attributesAt(7).foregroundColor, gfx::Color::black());
        // A null filter lets every hashtag through again, so "spam" returns without the text being
        // set anew.
        label->setHashtagFilter(nullptr);
        EXPECT_EQ(label->activeElementsForTesting(TagLinkType::hashtag()).size(), 2u);
    }

    TEST_F(TagLinkLabelTest, CustomKindsTakeTheirOwnColoursElseTheDefault)
    {
        auto code = TagLinkType::custom("\\bcode\\d+");
        auto ticket = TagLinkType::custom("\\bT-\\d+");
        label->enabledTypes.push_back(code);
        label->enabledTypes.push_back(ticket);
        label->setText("see code42 and T-7");
        auto colorAt = [&](size_t index) { return label->textStorageForTesting().attributesAt(index).foregroundColor; };
        // Index 5 is inside "code42", which starts at 4, and 16 is the hyphen of "T-7". Both kinds
        // begin with the shared default colour.
        EXPECT_EQ(colorAt(5), label->defaultCustomColor);
        EXPECT_EQ(colorAt(16), label->defaultCustomColor);

        const gfx::Color red(1, 0, 0), green(0, 1, 0);
        label->setCustomColor(code, red);
        EXPECT_EQ(colorAt(5), red) << "restyled at once";
        EXPECT_EQ(colorAt(16), label->defaultCustomColor) << "a kind without a colour";
        // The selected colour is stored apart from the normal one: replacing the normal colour on
        // the next line must not disturb it, as the tap below confirms.
        label->setCustomSelectedColorForTesting(code, green);
        label->setCustomColor(code, gfx::Color(0, 0, 1));
        EXPECT_EQ(colorAt(5), gfx::Color(0, 0, 1)) << "a second colour replaces the first";

        // The tap lands on index 6 while the colour is read at 5, so the whole element must be
        // highlighted and not just the glyph touched.
        host->tap(glyphPoint(6));
        EXPECT_EQ(colorAt(5), green) << "highlighted for a moment after the tap";
        host->advance(0.3);
        EXPECT_EQ(colorAt(5), gfx::Color(0, 0, 1));
        // Selected, a kind without a selected colour keeps its default one.
        host->tap(glyphPoint(16));
        EXPECT_EQ(colorAt(16), label->defaultCustomColor);
        host->advance(0.3);
    }

    TEST_F(TagLinkLabelTest, MovingOffElementsClearsTheSelection)
    {
        label->setHashtagSelectedColor(gfx::Color(1, 0, 0));
        label->setText("#one and #two");
        host->settle();
        // Changes the colour through a batch after the text is in place; the last check depends on
        // this blue having reached the element.
        label->batchConfigure([](TagLinkLabel& configured) { configured.setHashtagColor(gfx::Color(0, 0, 1)); });
        auto delegate = std::make_shared<RecordingLabelDelegate>();
        label->delegate = delegate;
        // Starts on "#one" and ends on the "n" of "and". Index 6 is clear of both hashtags: hits
        // on the first stop at 4, and the second's range starts at 8. Lifting the finger there
        // must report no tap and restore the normal blue in place of the selected red.
        host->drag(glyphPoint(1), glyphPoint(6), 0.3);
        EXPECT_TRUE(delegate->taps.empty());
        EXPECT_FALSE(label->selectedElementForTesting());
        EXPECT_EQ(label->textStorageForTesting().attributesAt(1).foregroundColor, gfx::Color(0, 0, 1));
    }

} // namespace
} // namespace controls::testing

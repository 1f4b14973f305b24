/*
 * Pins the exact text and data that image generation sends or shows: composed prompts, the JSON
 * request body, the mode chosen for an edition, the category lists with their tags, and the
 * guidelines message. The checks call static or free functions directly and need no screen,
 * network or order between tests. Most walk a table of cases and compare whole values, so changing
 * a word, a comma or the order of a list in the tested code means changing the expectation here
 * too.
 */
#include <gtest/gtest.h>

#include "cutout/LMAICategoryItem.h"
#include "cutout/LMAIGeneration.h"
#include "cutout/screens/LMAICustomAlertVC.h"
#include "platform/text/AttributedString.h"

namespace {

using services::LMAICreateMode;
using shell::OpenAI_SIZE_TYPE;

// Each mode places the style differently. Standard appends it to the untouched text, emoji puts it
// before the background phrase, and app icon adds it at the very end: "weather" with "Flat" ends
// in "background, in a Flat style". An empty style must leave no trace of the joining words.
TEST(LMAIGenerationTest, PromptPerModeAndStyle)
{
    struct Case {
        const char* name;
        LMAICreateMode mode;
        std::string text;
        std::string style;
        std::string prompt;
    };
    const Case cases[] = {
        { "standard keeps blanks and line breaks", LMAICreateMode::standard, " a dog\nin space ", "",
            " a dog\nin space " },
        { "standard with a style", LMAICreateMode::standard, "a dog", "Watercolor",
            "a dog in the style of Watercolor" },
        { "emoji wraps even a leading article", LMAICreateMode::emoji, "a cat", "",
            "a a cat emoticon with a white background" },
        { "emoji with a style", LMAICreateMode::emoji, "happy", "Pixel",
            "a happy emoticon in the style of Pixel with a white background" },
        { "app icon", LMAICreateMode::app_icon, "weather", "",
            "A weather app icon, square with rounded corners and equal sides, facing the camera, with a white "
            "background" },
        { "app icon style after the fixed phrase", LMAICreateMode::app_icon, "weather", "Flat",
            "A weather app icon, square with rounded corners and equal sides, facing the camera, with a white "
            "background, in a Flat style" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.prompt, cutout::composePrompt(c.mode, c.text, c.style));
    }
    // An empty style falls back to the word "sticker", so the joining phrase stays whole, unlike
    // in composePrompt, where it disappears.
    EXPECT_EQ("a dog in the style of sticker style, white background, no background decor",
        cutout::composeStickerPrompt("a dog", ""));
    EXPECT_EQ("a dog in the style of Cartoon style, white background, no background decor",
        cutout::composeStickerPrompt("a dog", "Cartoon"));
}

TEST(LMAIGenerationTest, BodyPerSize)
{
    struct Case {
        OpenAI_SIZE_TYPE size;
        const char* raw;
    };
    const Case cases[] = {
        { OpenAI_SIZE_TYPE::square, "1024x1024" },
        { OpenAI_SIZE_TYPE::landscape, "1792x1024" },
        { OpenAI_SIZE_TYPE::portrait, "1024x1792" },
    };
    for (const auto& c : cases) {
        auto body = cutout::generationBody("a cat", c.size);
        // The whole object is compared, so a field added to the request fails here just as a wrong
        // size does.
        EXPECT_EQ((base::Json { { "model", "dall-e-3" }, { "prompt", "a cat" }, { "n", 1 }, { "size", c.raw },
                      { "quality", "standard" }, { "response_format", "b64_json" } }),
            body);
    }
}

TEST(LMAIGenerationTest, ModeFollowsTheEdition)
{
    EXPECT_EQ(LMAICreateMode::emoji, cutout::createModeFor(shell::LM_APP_TARGET::_Facette));
    EXPECT_EQ(LMAICreateMode::app_icon, cutout::createModeFor(shell::LM_APP_TARGET::_Glyphor));
    EXPECT_EQ(LMAICreateMode::standard, cutout::createModeFor(shell::LM_APP_TARGET::_VANTOR));
}

TEST(LMAIGenerationTest, CategoryListsAndTags)
{
    struct Case {
        const char* name;
        // When true it wins over the mode: the first case passes emoji and still expects the
        // sticker tags.
        bool sticker;
        LMAICreateMode mode;
        std::vector<std::pair<std::string, std::string>> items;
    };
    const Case cases[] = {
        { "sticker mode ignores the mode", true, LMAICreateMode::emoji,
            { { "Featured", "aistickerfeatured" }, { "Cartoon & Anime", "aistickercartoon" },
                { "Art Styles", "aistickerartstyle" }, { "Logo Styles", "aistickerlogo" },
                { "Unique", "aistickerunique" } } },
        { "standard", false, LMAICreateMode::standard,
            { { "Featured", "aifeatured" }, { "Art Styles", "aiartstyle" }, { "Cartoon & Anime", "aicartoon" },
                { "Stylized", "aistylized" }, { "Photography", "aiphotography" }, { "Unique", "aiunique" } } },
        { "emoji", false, LMAICreateMode::emoji,
            { { "Featured", "aiemojifeatured" }, { "Classic", "aiemojiclassic" }, { "Animals", "aiemojianimals" },
                { "Characters", "aiemojicharacters" }, { "Objects", "aiemojiobjects" },
                { "Styles", "aiemojistyles" } } },
        { "app icon tag ends in style", false, LMAICreateMode::app_icon, { { "Featured", "aiappiconstyle" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept as an ordered list rather than a map, so that a category moved to another place
        // fails as well as a renamed one.
        std::vector<std::pair<std::string, std::string>> items;
        for (const auto& item : cutout::LMAICategoryItem::categoryList(c.sticker, c.mode)) {
            items.emplace_back(item.title, std::string(cutout::rawValue(item.tag)));
            // Each listed tag must survive the trip to its raw string and back; a tag the reverse
            // lookup does not know gives no value and fails.
            EXPECT_EQ(item.tag, cutout::styleTagFromRawValue(cutout::rawValue(item.tag)));
        }
        EXPECT_EQ(c.items, items);
    }
    // The lookup is case-sensitive, and a name built by the pattern of the other modes is not
    // accepted: the app icon list's Featured entry has the tag "aiappiconstyle".
    EXPECT_FALSE(cutout::styleTagFromRawValue("AIFEATURED"));
    EXPECT_FALSE(cutout::styleTagFromRawValue("aiappiconfeatured"));
}

TEST(LMAIGenerationTest, GuidelinesAreFourHeadingsThenTheClosingLine)
{
    auto message = LMAICustomAlertVC::guidelines();
    const auto& text = message.string();
    // Position 0 means that the message starts with the first bullet, with no blank line before
    // it.
    EXPECT_EQ(0u, text.find("• Inspired by Modern Artists: Love a certain artist’s style post-1912?"));
    // The fragment runs from the end of one paragraph into the next bullet, so it also checks that
    // a single line break parts them.
    EXPECT_NE(std::string::npos,
        text.find("instead of asking for an image \"in the style of Quorrin,\" try \"an abstract, cubist-inspired "
                  "painting with vibrant colors.\"\n• Reimagining Characters: Let’s"));
    EXPECT_NE(std::string::npos, text.find("\n• Original Takes on Public Figures & Celebrities: We value"));
    EXPECT_NE(std::string::npos, text.find("\n• Positive and Respectful Creations: Our community"));
    // The closing line must start exactly its own length before the end, so nothing can follow it.
    // Both sides count bytes, which keeps the curly apostrophe and the emoji from upsetting the
    // sum.
    EXPECT_EQ(text.size() - std::string("\n\nWe’re excited to see your creativity shine! 🎨").size(),
        text.rfind("\n\nWe’re excited"));
    EXPECT_EQ("🌟 Hey there! Unfortunately we can't create this image. Please follow these guidelines:",
        std::string(LMAICustomAlertVC::headerText()));
}

} // namespace

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/DesignBounds.h"

namespace {

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

const std::string kAccented = "e\xCC\x81"; // e and a combining acute: one character, two code points
const std::string kAcute = "\xCC\x81";
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // five

// A text is counted as a person counts it, and held both to its characters and to the code points they are made of;
// what is kept of it ends between two characters.
TEST(DesignBoundsTest, TextsAreCountedAndCutByCharacters)
{
    using namespace design_bounds;
    struct Case {
        const char* name;
        std::string text;
        std::size_t characters;
        // What the person is told when it is entered; empty when it is taken.
        std::string failure;
        // What is kept of it when a stored design holds it.
        std::string kept;
    };
    const std::string most = std::to_string(kMaxTextCharacters);
    const Case cases[] = {
        { "accented letters at the most", repeated(kAccented, kMaxTextCharacters), kMaxTextCharacters, "",
            repeated(kAccented, kMaxTextCharacters) },
        { "one accented letter past it", repeated(kAccented, kMaxTextCharacters + 1), kMaxTextCharacters + 1,
            "This text has 10,001 characters, more than the 10,000 a text can hold. Shorten it to add it.",
            repeated(kAccented, kMaxTextCharacters) },
        { "an accent is never cut from its letter", repeated("a", kMaxTextCharacters - 1) + kAccented + "b",
            kMaxTextCharacters + 1,
            "This text has 10,001 characters, more than the 10,000 a text can hold. Shorten it to add it.",
            repeated("a", kMaxTextCharacters - 1) + kAccented },
        { "family emoji within the code points", repeated(kFamily, kMaxTextCodePoints / 5), kMaxTextCodePoints / 5, "",
            repeated(kFamily, kMaxTextCodePoints / 5) },
        { "family emoji past the code points", repeated(kFamily, kMaxTextCodePoints / 5 + 1),
            kMaxTextCodePoints / 5 + 1,
            "This text has 40,005 letters, accents and emoji parts counted one by one, more than the 40,000 a text "
            "can hold. Shorten it to add it.",
            repeated(kFamily, kMaxTextCodePoints / 5) },
        { "one letter under more accents than a text holds", "e" + repeated(kAcute, kMaxTextCodePoints), 1,
            "This text has 40,001 letters, accents and emoji parts counted one by one, more than the 40,000 a text "
            "can hold. Shorten it to add it.",
            "e" + repeated(kAcute, kMaxTextCodePoints - 1) },
        { "empty", "", 0, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(characterCount(c.text), c.characters);
        EXPECT_EQ(textLengthFailure(c.text).value_or(""), c.failure);
        EXPECT_TRUE(textWithinBounds(c.text) == c.kept) << textWithinBounds(c.text).size() << " bytes kept";
        EXPECT_EQ(textLengthFailure(textWithinBounds(c.text)), std::nullopt);
    }
}

} // namespace

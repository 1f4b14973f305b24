/*
 * Pins how hex text and document values turn into colours and how colours are written back. The
 * reading tests walk tables, hand one input per row to the reader and compare the four byte
 * channels through expectBytes. Text shorter than eight digits, other than three or four, gets ff
 * appended, and the whole is read as one number whose low 32 bits are red, green, blue and alpha.
 * That is why odd lengths shift the channels.
 */
#include "shell/HexColor.h"

#include <gtest/gtest.h>

using shell::colorFromHexString;
using shell::colorFromJsonValue;

namespace {

struct Rgba {
    int r, g, b, a;
};

void expectBytes(const gfx::Color& color, Rgba expected)
{
    EXPECT_EQ(gfx::Color::fromRGBA8(expected.r, expected.g, expected.b, expected.a), color) << color.toString();
}

TEST(HexColorTest, ReadsHexText)
{
    struct Case {
        const char* name;
        std::optional<std::string_view> text;
        Rgba expected;
    };
    // Seven digits show the shift: 1234567 becomes 1234567ff, nine digits, and the low 32 bits are
    // 23 45 67 FF, so the leading 1 is lost. In 12G456 reading stops at the G, leaving the number
    // 0x12, which lands in alpha.
    const Case cases[] = {
        { "three digits", "#FFF", { 255, 255, 255, 255 } },
        { "three digits without #", "F00", { 255, 0, 0, 255 } },
        { "four digits carry alpha", "#0F08", { 0, 255, 0, 0x88 } },
        { "six digits", "#12ab9C", { 0x12, 0xAB, 0x9C, 255 } },
        { "eight digits", "#FF000080", { 255, 0, 0, 0x80 } },
        { "none is transparent black", std::nullopt, { 0, 0, 0, 0 } },
        { "empty text becomes ff: opaque black", "", { 0, 0, 0, 255 } },
        { "lone # becomes ff", "#", { 0, 0, 0, 255 } },
        { "one digit gets ff appended", "7", { 0, 0, 0x07, 0xFF } },
        { "two digits get ff appended", "AB", { 0, 0, 0xAB, 0xFF } },
        { "five digits get ff appended", "12345", { 0x01, 0x23, 0x45, 0xFF } },
        { "seven digits: the last eight of nine count", "1234567", { 0x23, 0x45, 0x67, 0xFF } },
        { "no leading digit", "zzzzzz", { 0, 0, 0, 0 } },
        { "leading digits only", "12G456", { 0, 0, 0, 0x12 } },
        { "more than eight digits keep the low 32 bits", "#AABBCCDD11", { 0xBB, 0xCC, 0xDD, 0x11 } },
        { "more digits than 64 bits saturate", "#123456789ABCDEF012", { 255, 255, 255, 255 } },
        { "a second # is skipped", "##FF000080", { 255, 0, 0, 0x80 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectBytes(colorFromHexString(c.text), c.expected);
    }
}

TEST(HexColorTest, ReadsProjectDocumentValues)
{
    struct Case {
        const char* name;
        std::optional<base::Json> value;
        Rgba expected;
    };
    // 16711680 is 0xFF0000, hence red; 255 is 0x0000FF, hence blue. An object or a boolean gives
    // transparent black, just as a missing value does.
    const Case cases[] = {
        { "integer becomes six hex digits", base::Json(16711680), { 255, 0, 0, 255 } },
        { "small integer is zero-padded", base::Json(255), { 0, 0, 255, 255 } },
        { "text", base::Json("#00FF0080"), { 0, 255, 0, 0x80 } },
        { "object", base::Json::object(), { 0, 0, 0, 0 } },
        { "boolean", base::Json(true), { 0, 0, 0, 0 } },
        { "none", std::nullopt, { 0, 0, 0, 0 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectBytes(colorFromJsonValue(c.value ? &*c.value : nullptr), c.expected);
    }
}

TEST(HexColorTest, WritesHexText)
{
    EXPECT_EQ("#FFFFFFFF", shell::hexString(gfx::Color::white()));
    // 0.5 × 255 is 127.5 and is written as 7F: channels are cut down, not rounded up to 80.
    EXPECT_EQ("#7F0000FF", shell::hexString(gfx::Color(0.5, 0, 0, 1)));
    EXPECT_EQ("#00000000", shell::hexString(gfx::Color::clear()));
    EXPECT_EQ("#7F7F7F", shell::hexStringRGB(gfx::Color::fromWhite(0.5)));
    EXPECT_EQ("#FF0000", shell::hexStringRGB(gfx::Color(1, 0, 0, 1)));
    // 0.5020 × 255 is just over 128, hence 80 for green; the alpha of 0.2 leaves no trace in the
    // integer.
    EXPECT_EQ(0xFF8000, shell::rgbIntValue(gfx::Color(1, 0.5020, 0, 0.2)));
}

TEST(HexColorTest, EightDigitTextRoundTrips)
{
    for (auto text : { "#00000000", "#12345678", "#FFFFFFFF", "#80FF00C0" })
        EXPECT_EQ(text, shell::hexString(colorFromHexString(text)));
}

} // namespace

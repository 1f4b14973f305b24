/*
 * Checks that parseSvgColor turns colour text into a Color, or into no value when the text is not
 * a usable colour. One table pairs inputs with expected results and a single loop compares them,
 * so covering another notation takes just one more row.
 */
#include "platform/gfx/SvgColor.h"

#include <gtest/gtest.h>

using namespace gfx;

TEST(SvgColorTest, EveryNotationAndWhatIsNotAColour)
{
    struct Case {
        const char* text;
        std::optional<Color> color;
    };
    // Short hex digits are doubled, so the 8 in #0f08 means 0x88, or 136. Out-of-range components
    // clamp: rgb(300,-5,0) is plain red.
    const Case cases[] = {
        { "#f00", Color(1, 0, 0) },
        { "#F00", Color(1, 0, 0) },
        { "#ff000080", Color::fromRGBA8(255, 0, 0, 128) },
        { "#0f08", Color::fromRGBA8(0, 255, 0, 136) },
        { "#123456", Color::fromRGBA8(0x12, 0x34, 0x56) },
        { " rgb(255, 0, 0) ", Color(1, 0, 0) },
        { "rgb(100%,0%,50%)", Color(1, 0, 0.5) },
        { "rgba(0,0,255,0.25)", Color(0, 0, 1, 0.25) },
        { "rgb(0 0 255 / 50%)", Color(0, 0, 1, 0.5) },
        { "rgb(300,-5,0)", Color(1, 0, 0) },
        { "red", Color(1, 0, 0) },
        { "RED", Color(1, 0, 0) },
        { "rebeccapurple", Color::fromRGBA8(0x66, 0x33, 0x99) },
        { "yellowgreen", Color::fromRGBA8(0x9A, 0xCD, 0x32) },
        { "aliceblue", Color::fromRGBA8(0xF0, 0xF8, 0xFF) },
        { "transparent", Color(0, 0, 0, 0) },
        { "", std::nullopt },
        { "none", std::nullopt },
        { "currentColor", std::nullopt },
        { "#ggg", std::nullopt },
        { "#12345", std::nullopt },
        { "rgb(1,2)", std::nullopt },
        { "rgb(1,2,3", std::nullopt },
        { "rgb(a,b,c)", std::nullopt },
        { "notacolour", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto color = parseSvgColor(c.text);
        // A mismatch ends the test here, so c.color is dereferenced below only when both sides
        // hold a colour.
        ASSERT_EQ(color.has_value(), c.color.has_value());
        if (color) {
            EXPECT_EQ(color->toString(), c.color->toString());
        }
    }
}

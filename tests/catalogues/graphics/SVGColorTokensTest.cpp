// Colours of an SVG text read and replaced as whole tokens.
#include <gtest/gtest.h>

#include "catalogues/screens/SVGColorTokens.h"

namespace {

TEST(SVGColorTokensTest, TokensAreWholeAndDistinctInOrder)
{
    struct Case {
        const char* svg;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        { R"(<path fill="#ff0000"/><path fill="#ff0000"/><path stroke="#00F"/>)", { "#ff0000", "#00F" } },
        { R"(<g fill="#ff0000" stroke="#FF0000"/>)", { "#ff0000", "#FF0000" } },
        { R"(<g fill="#FFF" stroke="#fff" color="#FFFFFF"/>)", { "#FFF", "#fff", "#FFFFFF" } },
        // Eight digits (with alpha) and four are read whole, never as their first six or three.
        { R"(<g fill="#FF000080" stroke="#0F08"/>)", { "#FF000080", "#0F08" } },
        // Five, seven or nine digits make no colour; nor do references, ids or a lone "#".
        { R"(<g a="#12345" b="#1234567" c="#123456789" d="&#123;" href="#clip" e="#"/>)", {} },
        { "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(svgcolors::colorTokens(c.svg), c.tokens);
    }
}

TEST(SVGColorTokensTest, ReplacingTouchesOnlyEqualWholeTokens)
{
    struct Case {
        const char* svg;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        { R"(<g fill="#fff" stroke="#ffffff"/>)", "#fff", "#123456", R"(<g fill="#123456" stroke="#ffffff"/>)" },
        { R"(<g fill="#ff0000" stroke="#FF0000"/>)", "#ff0000", "#00FF00", R"(<g fill="#00FF00" stroke="#FF0000"/>)" },
        { R"(<g fill="#FF000080"/><g fill="#FF0000"/>)", "#FF000080", "#0000FF",
            R"(<g fill="#0000FF"/><g fill="#FF0000"/>)" },
        { "#abc #abc;#abc", "#abc", "#000000", "#000000 #000000;#000000" },
        { "&#123; #123", "#123", "#FFFFFF", "&#123; #FFFFFF" },
        { "#abcd", "#abc", "#000000", "#abcd" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(svgcolors::replaceColorToken(c.svg, c.from, c.to), c.expected);
    }
}

} // namespace

#pragma once

#include <gtest/gtest.h>

#include "platform/gfx/Color.h"
#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "tests/support/TempHome.h"

namespace text::testing {

inline constexpr gfx::Color kRed { 1, 0, 0 };
inline constexpr gfx::Color kBlue { 0, 0, 1 };

// Registers the "Vantor Test" fixture fonts: every glyph a rectangle with a round advance (H 700, I 300,
// o 600, x 500, space 250, period 250, ellipsis 750 per 1000 em; bold H 800, I 350), ascender 800,
// descender 200, line gap 100, cap height 700, x-height 500.
inline void registerTestFonts()
{
    for (auto name : { "VantorTest-Regular.ttf", "VantorTest-Bold.ttf", "VantorTest-Italic.ttf" }) {
        auto result = FontRegistry::the().registerFontFile(testing_support::fixturePath(std::string("text/") + name));
        ASSERT_TRUE(result.hasValue()) << result.error().toString();
    }
}

inline Font testFont(double size, const char* name = "VantorTest-Regular")
{
    registerTestFonts();
    auto font = Font::named(name, size);
    EXPECT_TRUE(font.has_value());
    return font.value_or(Font::systemFont(size));
}

} // namespace text::testing

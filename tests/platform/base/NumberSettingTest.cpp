/*
 * Checks how a number given as text is turned into a setting: accepted, held to the nearest bound,
 * or ignored. readNumberSetting returns the value together with a note explaining any change, and
 * the table compares both. numberSetting returns only the value and logs the note, which a log
 * capture collects to show that repeated reads do not repeat it.
 */
#include "platform/base/NumberSetting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace {

TEST(NumberSettingTest, ANumberIsTakenHeldToItsBoundsOrIgnoredWithOneLineSaying)
{
    // The two numbers are the lowest and highest value allowed, and the last flag asks for a whole
    // number.
    const base::NumberSetting count { "THREADS", 1, 32, true };
    const base::NumberSetting scale { "SCALE", 0.5, 4, false };
    struct Case {
        const char* name;
        const base::NumberSetting& setting;
        // No value means that the setting was not given, which passes without a note; an empty
        // string was given and gets one.
        std::optional<std::string_view> text;
        std::optional<double> value;
        const char* note;
    };
    // Clamping applies to finite numbers above 0: 1e-9 is raised to 0.5 and 1e300 lowered to 4.
    // Zero is not raised to the lower bound of 1 but ignored like text, and so is 1e999, which no
    // double can hold. A whole number too big for a 64-bit signed integer is still lowered to 32.
    const Case cases[] = {
        { "not set", count, std::nullopt, std::nullopt, "" },
        { "within bounds", count, "8", 8, "" },
        { "the lowest bound", count, "1", 1, "" },
        { "the highest bound", count, "32", 32, "" },
        { "too many", count, "100000", 32, "THREADS=100000 is more than 32; using 32." },
        { "beyond any integer", count, "18446744073709551615", 32,
            "THREADS=18446744073709551615 is more than 32; using 32." },
        { "zero", count, "0", std::nullopt, "THREADS=0 is not a whole number above 0; it is ignored." },
        { "negative", count, "-1", std::nullopt, "THREADS=-1 is not a whole number above 0; it is ignored." },
        { "a fraction where a whole number is needed", count, "2.5", std::nullopt,
            "THREADS=2.5 is not a whole number above 0; it is ignored." },
        { "text", count, "abc", std::nullopt, "THREADS=abc is not a whole number above 0; it is ignored." },
        { "trailing text", count, "4x", std::nullopt, "THREADS=4x is not a whole number above 0; it is ignored." },
        { "empty", count, "", std::nullopt, "THREADS= is not a whole number above 0; it is ignored." },
        { "a fraction", scale, "1.5", 1.5, "" },
        { "too small", scale, "1e-9", 0.5, "SCALE=1e-9 is less than 0.5; using 0.5." },
        { "too large", scale, "1e300", 4, "SCALE=1e300 is more than 4; using 4." },
        { "not a number", scale, "nan", std::nullopt, "SCALE=nan is not a number above 0; it is ignored." },
        { "infinite", scale, "inf", std::nullopt, "SCALE=inf is not a number above 0; it is ignored." },
        { "overflowing", scale, "1e999", std::nullopt, "SCALE=1e999 is not a number above 0; it is ignored." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reading = base::readNumberSetting(c.setting, c.text);
        EXPECT_EQ(reading.value, c.value);
        EXPECT_EQ(reading.note, c.note);
    }
}

TEST(NumberSettingTest, TheNoteIsSaidOnceHoweverOftenTheSettingIsRead)
{
    std::vector<std::string> lines;
    // Declared after the list it writes to, so the capture ends before the list is destroyed.
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    const base::NumberSetting setting { "ONCE_ONLY", 1, 2, false };
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(base::numberSetting(setting, "7"), 2);
        EXPECT_EQ(base::numberSetting(setting, "1.5"), 1.5);
        EXPECT_EQ(base::numberSetting(setting, "zero"), std::nullopt);
    }
    // Nine reads leave two lines. Both concern the same setting, so one note does not silence a
    // different one, and 1.5 lies within the bounds and adds nothing.
    EXPECT_EQ(lines,
        (std::vector<std::string> {
            "ONCE_ONLY=7 is more than 2; using 2.", "ONCE_ONLY=zero is not a number above 0; it is ignored." }));
}

} // namespace

/*
 * Checks the conversion of single hex characters and of pairs to numbers. Anything but a digit
 * gives an empty result, and one bad character in either position of a pair spoils the whole byte.
 */
#include "platform/base/Hex.h"

#include <gtest/gtest.h>

namespace {

TEST(HexTest, DigitsOfEitherCaseAndNothingAroundThem)
{
    struct Case {
        char character;
        std::optional<int> value;
    };
    // The characters just outside each digit range ('/', ':', '@', 'G', '`', 'g') read as no digit.
    for (Case c : { Case { '0', 0 }, Case { '9', 9 }, Case { 'a', 10 }, Case { 'f', 15 }, Case { 'A', 10 },
             Case { 'F', 15 }, Case { '/', {} }, Case { ':', {} }, Case { '@', {} }, Case { 'G', {} }, Case { '`', {} },
             Case { 'g', {} }, Case { ' ', {} }, Case { '\xC3', {} } }) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(base::hexDigitValue(c.character), c.value);
    }
    // The first character is the high half: 7 * 16 + 15 = 127.
    EXPECT_EQ(base::hexByteValue('7', 'f'), 127);
    EXPECT_EQ(base::hexByteValue('F', 'F'), 255);
    EXPECT_EQ(base::hexByteValue('0', 'g'), std::nullopt);
    EXPECT_EQ(base::hexByteValue('x', '0'), std::nullopt);
}

} // namespace

/*
 * Checks that generated UUIDs have the version 4 text form and do not repeat over a thousand
 * draws, and that parsing accepts either case but only the exact hyphenated layout.
 */
#include "platform/base/Uuid.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(UuidTest, TextIsUpperCase8444_12AndUnique)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string text = base::Uuid::generate().toString();
        ASSERT_EQ(text.size(), 36u);
        for (size_t k = 0; k < text.size(); ++k) {
            // Hyphens at these places split the 32 hex digits into groups of 8, 4, 4, 4 and 12.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                ASSERT_EQ(text[k], '-') << text;
            else
                ASSERT_TRUE(std::isdigit(text[k]) || (text[k] >= 'A' && text[k] <= 'F')) << text;
        }
        EXPECT_EQ(text[14], '4') << "version 4: " << text;
        // The variant's top two bits are 1 and 0, which leaves 8, 9, A or B as the digit.
        EXPECT_TRUE(std::string("89AB").find(text[19]) != std::string::npos) << "variant: " << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(UuidTest, ParsesEitherCaseAndRejectsOtherText)
{
    auto uuid = base::Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->toString(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(base::Uuid::parse(uuid->toString()), uuid);
    // Hyphens missing, one digit short, one too many, a wrong separator, and a letter beyond F.
    for (const char* bad : { "", "0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4",
             "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4DD", "0A1B2C3D_4E5F-4A6B-8C7D-9E0F1A2B3C4D",
             "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(base::Uuid::parse(bad));
    }
}

} // namespace

/*
 * Checks how single members of a saved document record are read when they are absent, of the wrong
 * type or far too large. Each test parses a small JSON text and passes it to the readers, first
 * one member at a time, then through placement(), which gathers the members that place an object.
 * Bad input is expected to give a fallback or a bounded value, so callers need no checks of their
 * own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/DocumentFields.h"

namespace {

// A damaged record (missing members, members of another type) must read as the fallbacks, never throw.
TEST(DocumentFieldsTest, MembersOfAnotherTypeReadAsFallbacks)
{
    auto record = base::Json::parse(R"({"n": 2.5, "b": true, "s": "text", "wrong": [1]})");

    EXPECT_DOUBLE_EQ(document_fields::number(record, "n"), 2.5);
    EXPECT_EQ(document_fields::numberIfNumber(record, "n"), 2.5);
    EXPECT_TRUE(document_fields::flag(record, "b"));
    EXPECT_EQ(document_fields::optionalBool(record, "b"), true);
    EXPECT_EQ(document_fields::optionalString(record, "s"), "text");

    // One key holds an array, one is absent and one holds text, so none of them gives a number or
    // a bool.
    for (const char* key : { "wrong", "missing", "s" }) {
        SCOPED_TRACE(key);
        EXPECT_EQ(document_fields::numberIfNumber(record, key), std::nullopt);
        EXPECT_FALSE(document_fields::flag(record, key));
        EXPECT_EQ(document_fields::optionalBool(record, key), std::nullopt);
    }
    // A number is not turned into text.
    EXPECT_EQ(document_fields::optionalString(record, "n"), std::nullopt);
    EXPECT_EQ(document_fields::optionalString(record, "missing"), std::nullopt);
    // The record itself may be of the wrong kind: an array has no members by name and reads as
    // false.
    EXPECT_FALSE(document_fields::flag(base::Json::array(), "b"));
}

// The kinds differ only in what a record without "alpha" means; a damaged alpha reads as 0 for each.
TEST(DocumentFieldsTest, PlacementReadsTheSharedMembersWithTheKindsMissingAlpha)
{
    auto full = base::Json::parse(R"({"id": "a", "x": 1, "y": 2, "width": 3, "height": 4, "rotation": 0.5,
        "alpha": 0.25, "flipHorizontal": true, "flipVertical": false, "locked": true, "permLocked": true})");
    // The fallback of 1.0 differs from the stored 0.25, which shows that a stored alpha wins.
    auto placed = document_fields::placement(full, 1.0);
    EXPECT_EQ(placed.id, "a");
    // Comparing all six numbers exactly works because 0.5 and 0.25 have exact binary forms.
    EXPECT_EQ((std::vector<double> { placed.x, placed.y, placed.width, placed.height, placed.rotation, placed.alpha }),
        (std::vector<double> { 1, 2, 3, 4, 0.5, 0.25 }));
    EXPECT_TRUE(placed.flipHorizontal);
    EXPECT_FALSE(placed.flipVertical);
    EXPECT_TRUE(placed.locked);
    EXPECT_TRUE(placed.permLocked);

    struct Case {
        const char* name;
        const char* record;
        double missingAlpha;
        double alpha;
    };
    // The fallback counts only when alpha is absent. In the last case the member is there but is
    // not a number, so it reads as 0 although the fallback is 1.0.
    const Case cases[] = {
        { "text without alpha is opaque", "{}", 1.0, 1.0 },
        { "picture without alpha is not shown", "{}", 0.0, 0.0 },
        { "damaged alpha", R"({"alpha": "half"})", 1.0, 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = document_fields::placement(base::Json::parse(c.record), c.missingAlpha);
        EXPECT_DOUBLE_EQ(read.alpha, c.alpha);
        EXPECT_EQ(read.id, std::nullopt);
        EXPECT_FALSE(read.locked);
    }
}

// A document may declare any number; lengths, positions and sizes read within kLargestNumber and scales within
// kLargestScale, so that nothing drawn from them overflows a pixel count.
TEST(DocumentFieldsTest, HugeNumbersReadBounded)
{
    // The size is the largest signed 64-bit integer, 1e30 lies beyond that range, and the last
    // member is a number written as text.
    auto record = base::Json::parse(R"({"size": 9223372036854775807, "height": -9223372036854775807, "x": 1e30,
        "small": 12.5, "scale": 1e12, "text": "1e20"})");
    struct Case {
        const char* key;
        double number;
        double scale;
    };
    // Both limits work in either direction, so a huge negative height stops at the negative limit.
    // The value 12.5 lies within both and comes back unchanged, while the text "1e20" is parsed
    // first and then bounded.
    const Case cases[] = {
        { "size", document_fields::kLargestNumber, document_fields::kLargestScale },
        { "height", -document_fields::kLargestNumber, -document_fields::kLargestScale },
        { "x", document_fields::kLargestNumber, document_fields::kLargestScale },
        { "small", 12.5, 12.5 },
        { "scale", document_fields::kLargestNumber, document_fields::kLargestScale },
        { "text", document_fields::kLargestNumber, document_fields::kLargestScale },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(document_fields::number(record, c.key), c.number);
        EXPECT_EQ(document_fields::scale(record, c.key), c.scale);
    }
    EXPECT_EQ(document_fields::numberIfNumber(record, "size"), document_fields::kLargestNumber);
    // Reading through placement() bounds x and height too, so an object's frame cannot get round
    // the limit.
    auto placed = document_fields::placement(record, 1);
    EXPECT_EQ(placed.x, document_fields::kLargestNumber);
    EXPECT_EQ(placed.height, -document_fields::kLargestNumber);
}

}

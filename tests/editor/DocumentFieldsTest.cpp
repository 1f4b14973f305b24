#include <gtest/gtest.h>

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

    for (const char* key : { "wrong", "missing", "s" }) {
        SCOPED_TRACE(key);
        EXPECT_EQ(document_fields::numberIfNumber(record, key), std::nullopt);
        EXPECT_FALSE(document_fields::flag(record, key));
        EXPECT_EQ(document_fields::optionalBool(record, key), std::nullopt);
    }
    EXPECT_EQ(document_fields::optionalString(record, "n"), std::nullopt);
    EXPECT_EQ(document_fields::optionalString(record, "missing"), std::nullopt);
    EXPECT_FALSE(document_fields::flag(base::Json::array(), "b"));
}

}

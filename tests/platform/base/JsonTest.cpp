/*
 * Checks strict JSON reading, printing, typed access and file storage. Text goes through
 * parseJson, which answers with an optional, or parseJsonWithError, which answers with a result
 * that can carry an error, and the broken inputs must be refused by both. Parsed values are then
 * queried with type tests and with getters that take a fallback, or printed in pretty and compact
 * form. The last test sends a document through a file in a temporary home and tells a missing file
 * from a malformed one by the error code.
 */
#include "platform/base/Json.h"

#include <gtest/gtest.h>
#include <string>

#include "tests/support/TempHome.h"

namespace {

TEST(JsonTest, BrokenInputsGiveNone)
{
    struct Case {
        const char* name;
        // A std::string rather than a C string, because some inputs hold NUL bytes and a C string
        // would end at the first one.
        std::string text;
    };
    // The inputs with NULs pass their length explicitly: "{\"a\":1}" is 7 bytes, so a length of 8
    // keeps the NUL behind it and 13 also keeps the five bytes "{\"b\":". The 100000 brackets are
    // balanced, so that input can be refused for its depth alone, while the 100 open ones are
    // refused for never closing.
    const Case cases[] = {
        { "empty", "" },
        { "white space", "  \n" },
        { "truncated object", "{\"a\": 1" },
        { "truncated string", "[\"abc" },
        { "trailing comma", "[1, 2,]" },
        { "single quotes", "{'a': 1}" },
        { "bare word", "hello" },
        { "two documents", "{} {}" },
        { "comment", "{\"a\": 1 /* no */}" },
        { "bad escape", "\"\\x41\"" },
        { "lone surrogate escape", "\"\\ud800\"" },
        { "invalid UTF-8", "\"\xff\xfe\"" },
        { "NaN", "NaN" },
        { "leading zero", "012" },
        { "unclosed nesting", std::string(100, '[') },
        { "nesting beyond the limit", std::string(100000, '[') + std::string(100000, ']') },
        { "NUL inside", std::string("{\"a\":\0 1}", 9) },
        // The parser's own reading takes a NUL for the end of input; what follows must still count.
        { "NUL after the document", std::string("{\"a\":1}\0{\"b\":", 13) },
        { "NUL alone after the document", std::string("{\"a\":1}\0", 8) },
        { "NUL inside a string", std::string("[\"a\0b\"]", 7) },
        { "NUL before the document", std::string("\0{}", 3) },
        { "garbage after the document", "{\"a\":1}x" },
        { "second value after white space", "[1] \n 2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(base::parseJson(c.text).has_value());
        EXPECT_FALSE(base::parseJsonWithError(c.text).hasValue());
    }
}

TEST(JsonTest, ParsesDocumentsAndTopLevelScalars)
{
    EXPECT_EQ(base::parseJson("42"), base::Json(42));
    EXPECT_EQ(base::parseJson("\"text\""), base::Json("text"));
    EXPECT_EQ(base::parseJson(" true "), base::Json(true));
    // A parsed null is a value, so the optional is filled; an empty optional would mean that
    // parsing failed.
    EXPECT_EQ(base::parseJson("null"), base::Json(nullptr));
    EXPECT_EQ(base::parseJson("{\"a\":1} \r\n\t"), base::parseJson("{\"a\":1}"));
    // Deep but within the limit, and brackets inside strings do not count as nesting.
    std::string deep = std::string(base::kMaximumJsonDepth, '[') + std::string(base::kMaximumJsonDepth, ']');
    // The limit is inclusive: exactly kMaximumJsonDepth nested arrays still parse.
    EXPECT_TRUE(base::parseJson(deep).has_value());
    EXPECT_TRUE(base::parseJson("\"" + std::string(100000, '[') + "\"").has_value());
}

TEST(JsonTest, PrettyPrintingKeepsInsertionOrder)
{
    auto json = base::parseJson(R"({"zIndex": 2, "alpha": 1, "name": "x"})");
    ASSERT_TRUE(json);
    // A container sorted by key would print alpha first. Pretty form indents by two spaces and
    // ends without a newline.
    EXPECT_EQ(base::dumpPretty(*json), "{\n  \"zIndex\": 2,\n  \"alpha\": 1,\n  \"name\": \"x\"\n}");
    EXPECT_EQ(base::dumpCompact(*json), R"({"zIndex":2,"alpha":1,"name":"x"})");
    // Invalid UTF-8 smuggled into a value is replaced, not thrown.
    base::Json broken = std::string("a\xff");
    // The single byte 0xFF comes out as the three bytes EF BF BD, which is U+FFFD, the replacement
    // character.
    EXPECT_EQ(base::dumpCompact(broken), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonTest, TypeTestsKeepBooleansIntegersAndRealsApart)
{
    auto json = base::parseJson(R"({"alpha": 1, "transparent": true, "w": 1.0, "text": "1",
        "objects": [{}, {"a": 1}], "mixed": [{}, 1], "empty": [], "names": ["a", "b"]})");
    ASSERT_TRUE(json);
    const auto& j = *json;
    struct Case {
        const char* key;
        bool isString, isBool, isNumber, isInteger, isFloating, isArrayOfObjects;
    };
    // The type follows from how the value is written: 1 is an integer, 1.0 is floating though its
    // value is whole, and true is not a number. An empty array passes as an array of objects
    // because no element contradicts it, while mixed fails on its second element.
    const Case cases[] = {
        { "alpha", false, false, true, true, false, false },
        { "transparent", false, true, false, false, false, false },
        { "w", false, false, true, false, true, false },
        { "text", true, false, false, false, false, false },
        { "objects", false, false, false, false, false, true },
        { "mixed", false, false, false, false, false, false },
        { "empty", false, false, false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const base::Json& value = j[c.key];
        EXPECT_EQ(base::isString(value), c.isString);
        EXPECT_EQ(base::isBool(value), c.isBool);
        EXPECT_EQ(base::isNumber(value), c.isNumber);
        EXPECT_EQ(base::isInteger(value), c.isInteger);
        EXPECT_EQ(base::isFloating(value), c.isFloating);
        EXPECT_EQ(base::isArrayOfObjects(value), c.isArrayOfObjects);
    }
    EXPECT_TRUE(base::isArrayOfStrings(j["names"]));
    EXPECT_FALSE(base::isArrayOfStrings(j["mixed"]));
}

TEST(JsonTest, SafeGettersFallBackOnMissingKeysAndOtherTypes)
{
    auto json
        = base::parseJson(R"({"count": 3, "flag": true, "ratio": 0.5, "name": "n", "big": 18446744073709551615})");
    ASSERT_TRUE(json);
    EXPECT_EQ(base::intOr(*json, "count"), 3);
    // A fraction is not cut down to 0 and a boolean does not become 1; both give the fallback. The
    // other direction is allowed: doubleOr reads the integer 3 as 3.0.
    EXPECT_EQ(base::intOr(*json, "ratio", -1), -1);
    EXPECT_EQ(base::intOr(*json, "flag", -1), -1);
    EXPECT_EQ(base::intOr(*json, "big", -1), -1);
    EXPECT_DOUBLE_EQ(base::doubleOr(*json, "count"), 3);
    EXPECT_DOUBLE_EQ(base::doubleOr(*json, "ratio"), 0.5);
    EXPECT_DOUBLE_EQ(base::doubleOr(*json, "flag", 9), 9);
    EXPECT_TRUE(base::boolOr(*json, "flag"));
    // The number 3 is not taken as true.
    EXPECT_FALSE(base::boolOr(*json, "count"));
    EXPECT_EQ(base::stringOr(*json, "name"), "n");
    EXPECT_EQ(base::stringOr(*json, "count", "none"), "none");
    EXPECT_EQ(base::stringOr(*json, "missing", "none"), "none");
    EXPECT_EQ(base::member(*json, "missing"), nullptr);
    // Asking an array or a plain number for a key is no error: member gives a null pointer and
    // intOr its fallback.
    EXPECT_EQ(base::member(base::Json::array({ 1 }), "count"), nullptr);
    EXPECT_EQ(base::intOr(base::Json(5), "count", 7), 7);
}

TEST(JsonTest, FilesRoundTripAndReportFailures)
{
    testing_support::TempHome home;
    auto path = home.path() / "doc.json";
    base::Json doc = { { "b", 1 }, { "a", base::Json::array({ 1.5, "x" }) } };
    ASSERT_TRUE(base::writeJsonFileAtomically(path, doc).hasValue());
    auto read = base::readJsonFile(path);
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(read.value(), doc);
    // The order of the keys survives the file too: b was inserted first and is still first,
    // although a sorts before it.
    EXPECT_EQ(read.value().begin().key(), "b");

    auto missing = base::readJsonFile(home.path() / "missing.json");
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().code, base::ErrorCode::NotFound);

    // Cut-off text replaces the good document at the same path, so the file is found and the
    // failure comes from parsing. The error then carries the path as its context.
    ASSERT_TRUE(base::writeFile(path, "{\"a\":").hasValue());
    auto broken = base::readJsonFile(path);
    ASSERT_FALSE(broken.hasValue());
    EXPECT_EQ(broken.error().code, base::ErrorCode::Parse);
    EXPECT_EQ(broken.error().context, path.string());
}

} // namespace

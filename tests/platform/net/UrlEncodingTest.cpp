#include "platform/net/UrlEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncodingTest, EncodesEverythingButUnreservedCharacters)
{
    struct Case {
        const char* name;
        std::string text;
        const char* encoded;
    };
    const Case cases[] = {
        { "plain", "abcXYZ019-._~", "abcXYZ019-._~" },
        { "space and reserved", "a b&c=d/e?f#g+h", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh" },
        { "utf-8", "caf\xc3\xa9", "caf%C3%A9" },
        { "percent itself", "100%", "100%25" },
        { "empty", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(net::percentEncode(c.text), c.encoded);
        EXPECT_EQ(net::percentDecode(c.encoded), c.text);
    }
}

TEST(UrlEncodingTest, DecodingRejectsMalformedInput)
{
    EXPECT_EQ(net::percentDecode("hello%20world"), "hello world");
    EXPECT_EQ(net::percentDecode("a+b"), "a+b");
    EXPECT_EQ(net::percentDecode("a+b", net::PlusIsSpace::Yes), "a b");
    for (const char* malformed : { "%", "%2", "%zz", "abc%4", "%FF%FE" }) {
        SCOPED_TRACE(malformed);
        EXPECT_FALSE(net::percentDecode(malformed).has_value());
    }
}

TEST(UrlEncodingTest, QueryItemsRoundTripInOrder)
{
    net::QueryItems items { { "q", "cats & dogs" }, { "page", "2" }, { "empty", "" }, { "q", "second" } };
    std::string query = net::formEncode(items);
    EXPECT_EQ(query, "q=cats%20%26%20dogs&page=2&empty=&q=second");
    EXPECT_EQ(net::parseQuery(query), items);
    EXPECT_EQ(net::queryValue(items, "q"), "cats & dogs");
    EXPECT_FALSE(net::queryValue(items, "missing").has_value());

    auto parsed = net::parseQuery("a=1&&flag&bad=%zz&b=x+y");
    EXPECT_EQ(parsed, (net::QueryItems { { "a", "1" }, { "flag", "" }, { "b", "x y" } }));
}

} // namespace

/*
 * Checks that form encoding and query parsing undo each other, and how the parser treats damaged
 * input.
 */
#include "platform/net/UrlEncoding.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(UrlEncodingTest, FormItemsRoundTripInOrder)
{
    net::QueryItems items {
        { "q", "cats & dogs = +1 #best" },
        { "redirect_uri", "http://127.0.0.1:8080" },
        { "name", "caf\xc3\xa9" },
        { "empty", "" },
        { "q", "second" },
    };
    std::string body = net::formEncode(items);
    EXPECT_EQ(body.find(' '), std::string::npos) << body;
    EXPECT_EQ(body.find('#'), std::string::npos) << body;
    // Five items need four separators; an unescaped ampersand in "cats & dogs" would make five.
    EXPECT_EQ(std::count(body.begin(), body.end(), '&'), 4) << body;
    EXPECT_EQ(net::parseQuery(body), items);
    // With a repeated key, the first value wins.
    EXPECT_EQ(net::queryValue(items, "q"), "cats & dogs = +1 #best");
    EXPECT_FALSE(net::queryValue(items, "missing").has_value());
}

TEST(UrlEncodingTest, ParsingSkipsWhatCannotBeRead)
{
    // The pairs with %zz, which is not hex, and %E9, which is not valid UTF-8 alone, are dropped
    // whole.
    auto parsed = net::parseQuery("a=1&&flag&bad=%zz&latin=%E9&b=x+y&c=x%2By");
    EXPECT_EQ(parsed, (net::QueryItems { { "a", "1" }, { "flag", "" }, { "b", "x y" }, { "c", "x+y" } }));
    EXPECT_TRUE(net::parseQuery("").empty());
}

} // namespace

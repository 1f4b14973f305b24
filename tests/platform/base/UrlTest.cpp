/*
 * Checks URL parsing, reference resolution, percent-encoding and the building of URLs from
 * components, mostly through tables of input and expected text. Parsing is strict: text that would
 * need escaping is rejected, not repaired, while the component setters and path helpers take plain
 * text and escape it themselves. Accessors hand back decoded values and absoluteString keeps the
 * encoded form, so many cases compare both sides. SCOPED_TRACE names the table row in a failure
 * message.
 */
#include "platform/base/Url.h"

#include <gtest/gtest.h>

#include "platform/base/PercentEncoding.h"

namespace {

TEST(UrlTest, BrokenTextIsNotAUrl)
{
    // Groups of faults: raw spaces, controls and non-ASCII bytes; escapes without two hex digits;
    // a second "#"; brackets outside a host literal, or an unclosed one; ports with a letter or
    // above 65535; and ASCII characters that a URL may hold only in escaped form.
    const char* cases[] = {
        "",
        "http://example.com/a b",
        "http://example.com/caf\xC3\xA9",
        "http://example.com/%",
        "http://example.com/%4",
        "http://example.com/%zz",
        "http://example.com/#a#b",
        "http://exa[mple.com/",
        "http://[::1/",
        "http://[::1]x/",
        "http://example.com/[x]",
        "http://example.com/?q=[1]",
        "http://example.com:80a/",
        "http://example.com:99999/",
        "http://example.com:1234567/",
        "http://example.com/\x01",
        "http://example.com/\"quoted\"",
        "http://example.com/a<b>",
        "http://example.com/back\\slash",
        "http://example.com/{}",
        "http://example.com/a|b",
        "http://example.com/^`",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base::Url::parse(text));
    }
    EXPECT_FALSE(base::Url::parse(std::string_view("http://a/\0b", 11)));
}

TEST(UrlTest, ComponentsOfValidUrls)
{
    struct Case {
        const char* text;
        std::optional<std::string> scheme;
        std::optional<std::string> host;
        std::optional<int> port;
        std::string path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    const Case cases[] = {
        { "https://www.example.com/search?q=cat&type=gif#top", "https", "www.example.com", std::nullopt, "/search",
            "q=cat&type=gif", "top" },
        { "http://user:pw@host:8080/a/b/", "http", "host", 8080, "/a/b", std::nullopt, std::nullopt },
        { "http://[::1]:99/x", "http", "[::1]", 99, "/x", std::nullopt, std::nullopt },
        { "vantorphotoeditor://edit?url=a&type=svg", "vantorphotoeditor", "edit", std::nullopt, "", "url=a&type=svg",
            std::nullopt },
        { "file:///tmp/My%20File.svg", "file", "", std::nullopt, "/tmp/My File.svg", std::nullopt, std::nullopt },
        { "mailto:someone@example.com", "mailto", std::nullopt, std::nullopt, "someone@example.com", std::nullopt,
            std::nullopt },
        { "data/images/a.png", std::nullopt, std::nullopt, std::nullopt, "data/images/a.png", std::nullopt,
            std::nullopt },
        { "/", std::nullopt, std::nullopt, std::nullopt, "/", std::nullopt, std::nullopt },
        { "?", std::nullopt, std::nullopt, std::nullopt, "", "", std::nullopt },
        { "http://h:/p", "http", "h", std::nullopt, "/p", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = base::Url::parse(c.text);
        ASSERT_TRUE(url);
        // The text must survive unchanged, including what the accessors drop or decode, such as
        // the trailing slash, the "%20" and the bare ":" after a host.
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
    }
}

TEST(UrlTest, ResolvesReferencesAgainstABase)
{
    // The reference resolution examples of the URI standard.
    auto base = base::Url::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    struct Case {
        const char* reference;
        const char* expected;
    };
    // A relative path replaces what follows the last slash of the base path, so "g" joins "/b/c/"
    // and the base query is dropped. "?y" keeps the path, "#s" and the empty reference keep the
    // query too. Dot segments are then removed: "g;x=1/../y" becomes "/b/c/g;x=1/../y" and then
    // "/b/c/y". Surplus ".." stops at the root, and names such as "g." or "..g" are ordinary
    // segments.
    const Case cases[] = {
        { "g:h", "g:h" },
        { "g", "http://a/b/c/g" },
        { "./g", "http://a/b/c/g" },
        { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" },
        { "//g", "http://g" },
        { "?y", "http://a/b/c/d;p?y" },
        { "g?y", "http://a/b/c/g?y" },
        { "#s", "http://a/b/c/d;p?q#s" },
        { "g?y#s", "http://a/b/c/g?y#s" },
        { ";x", "http://a/b/c/;x" },
        { "", "http://a/b/c/d;p?q" },
        { ".", "http://a/b/c/" },
        { "./", "http://a/b/c/" },
        { "..", "http://a/b/" },
        { "../", "http://a/b/" },
        { "../g", "http://a/b/g" },
        { "../..", "http://a/" },
        { "../../g", "http://a/g" },
        { "../../../g", "http://a/g" },
        { "../../../../g", "http://a/g" },
        { "/./g", "http://a/g" },
        { "/../g", "http://a/g" },
        { "g.", "http://a/b/c/g." },
        { ".g", "http://a/b/c/.g" },
        { "g..", "http://a/b/c/g.." },
        { "..g", "http://a/b/c/..g" },
        { "./../g", "http://a/b/g" },
        { "./g/.", "http://a/b/c/g/" },
        { "g/./h", "http://a/b/c/g/h" },
        { "g/../h", "http://a/b/c/h" },
        { "g;x=1/./y", "http://a/b/c/g;x=1/y" },
        { "g;x=1/../y", "http://a/b/c/y" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        auto resolved = base->resolved(c.reference);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->absoluteString(), c.expected);
    }
    // A reference must be valid by itself; the raw space is not escaped on the caller's behalf.
    EXPECT_FALSE(base->resolved("a b"));
    auto hostOnly = base::Url::parse("https://example.com");
    // The base has an empty path, so a slash has to be put in, or the name would run into the
    // host.
    EXPECT_EQ(hostOnly->resolved("x.svg")->absoluteString(), "https://example.com/x.svg");
}

TEST(UrlTest, PercentEncodingPerComponent)
{
    struct Case {
        const char* text;
        base::UrlAllowed set;
        const char* expected;
    };
    // The set decides which delimiters stay: "/" is kept in a path while "?" is escaped, and a
    // query item also escapes "&", "=" and "+", which could otherwise be read as separators or a
    // space. "%" is escaped even if the text looks encoded already, which keeps the round trip
    // exact. Other characters are escaped byte by byte in UTF-8 with upper-case digits, so "ü"
    // gives "%C3%BC".
    const Case cases[] = {
        // The whole-address use: "#" is not allowed in a query, so it is escaped too.
        { "https://x.com/a b?q=ü&r=1#f", base::UrlAllowed::Query, "https://x.com/a%20b?q=%C3%BC&r=1%23f" },
        { "a/b?c#d", base::UrlAllowed::Path, "a/b%3Fc%23d" },
        { "100% [ok]", base::UrlAllowed::Query, "100%25%20%5Bok%5D" },
        { "[::1]", base::UrlAllowed::Host, "[::1]" },
        { "a@b:c", base::UrlAllowed::User, "a%40b%3Ac" },
        { "a&b=c+d", base::UrlAllowed::QueryItem, "a%26b%3Dc%2Bd" },
        { "-._~AZaz09", base::UrlAllowed::Password, "-._~AZaz09" },
        { "😀", base::UrlAllowed::Path, "%F0%9F%98%80" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string encoded = base::percentEncode(c.text, c.set);
        EXPECT_EQ(encoded, c.expected);
        EXPECT_EQ(base::percentDecode(encoded), c.text);
    }
}

TEST(UrlTest, DecodingCanFail)
{
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    // Two things can fail: an escape without two hex digits, and decoded bytes that are not UTF-8.
    // "%C3" is a lead byte with nothing after it, "%C0%AF" an overlong form of "/", and
    // "%ED%A0%80" an encoded surrogate. Lower-case digits are accepted, and "+" stays a plus
    // instead of turning into a space.
    const Case cases[] = {
        { "a%20b", "a b" },
        { "%e2%82%ac", "€" },
        { "plain+plus", "plain+plus" },
        { "", "" },
        { "%", std::nullopt },
        { "%2", std::nullopt },
        { "abc%", std::nullopt },
        { "%g0", std::nullopt },
        { "%FF", std::nullopt },
        { "%C3", std::nullopt },
        { "%C0%AF", std::nullopt },
        { "%ED%A0%80", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::percentDecode(c.text), c.expected);
    }
}

TEST(UrlTest, Utf8PrefixNeverEndsInsideACharacter)
{
    struct Case {
        const char* name;
        std::string text;
        size_t maxBytes;
        std::string expected;
    };
    // With "a", C3 A9, "b" a limit of 3 ends after the whole character, while a limit of 2 falls
    // between its bytes and backs up to 1. The four-byte emoji does not fit into 3, so nothing is
    // left. The literals are split before "b" because a hex escape would otherwise take it as a
    // further digit.
    const Case cases[] = {
        { "shorter than the limit", "abc", 8, "abc" },
        { "exactly the limit", "abcd", 4, "abcd" },
        { "cut between ASCII", "abcdef", 3, "abc" },
        { "cut after a whole character",
            "a\xC3\xA9"
            "b",
            3, "a\xC3\xA9" },
        { "cut inside a two-byte character",
            "a\xC3\xA9"
            "b",
            2, "a" },
        { "cut inside a four-byte character", "\xF0\x9F\x98\x80z", 3, "" },
        { "zero bytes", "abc", 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::utf8Prefix(c.text, c.maxBytes), c.expected);
    }
}

TEST(UrlTest, QueryItemsReadAndWriteInOrder)
{
    auto components = base::UrlComponents::parse("https://x.com/p?utm_source=app&flag&url=a%26b&empty=&url=second");
    ASSERT_TRUE(components);
    // Splitting comes before decoding, so the "%26" in "a%26b" ends up as data and does not start
    // a new item.
    auto items = components->queryItems();
    ASSERT_TRUE(items);
    // "flag" has no "=" and so no value, while "empty=" has an empty one. Repeated names are kept
    // in order. The extra parentheses stop the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(*items,
        (std::vector<base::QueryItem> { { "utm_source", "app" }, { "flag", std::nullopt }, { "url", "a&b" },
            { "empty", "" }, { "url", "second" } }));
    EXPECT_EQ(components->firstQueryValue("url"), "a&b");
    // A name without a value and a missing name both give nullopt here; queryItems() is needed to
    // tell them apart.
    EXPECT_EQ(components->firstQueryValue("flag"), std::nullopt);
    EXPECT_EQ(components->firstQueryValue("missing"), std::nullopt);

    base::UrlComponents built;
    built.setScheme("vantorphotoeditor");
    built.setHost("edit");
    built.setQueryItems(std::vector<base::QueryItem> { { "url", "https://h/a b.svg?x=1&y=2" }, { "type", "svg" } });
    auto url = built.url();
    ASSERT_TRUE(url);
    // Only "&", "=" and the space are escaped in the value. ":", "/" and "?" may stand in a query
    // as they are, and the outer split still finds two items.
    EXPECT_EQ(url->absoluteString(), "vantorphotoeditor://edit?url=https://h/a%20b.svg?x%3D1%26y%3D2&type=svg");
    EXPECT_EQ(url->components().firstQueryValue("url"), "https://h/a b.svg?x=1&y=2");

    // Without a "?" there is no list at all; a bare "?" gives an empty list, not one item with an
    // empty name.
    EXPECT_FALSE(base::UrlComponents::parse("https://x.com")->queryItems());
    EXPECT_TRUE(base::UrlComponents::parse("https://x.com?")->queryItems()->empty());
}

TEST(UrlTest, ComponentsBuildOnlyValidUrls)
{
    base::UrlComponents components;
    components.setScheme("https");
    components.setHost("example.com");
    // With a host, a path must be empty or start with a slash; otherwise it would read as part of
    // the host, "example.comrelative". The setter accepts it and url() refuses.
    components.setPath("relative");
    EXPECT_FALSE(components.url());
    components.setPath("/a b/ü");
    components.setFragment("sec tion");
    EXPECT_EQ(components.url()->absoluteString(), "https://example.com/a%20b/%C3%BC#sec%20tion");
    EXPECT_EQ(components.path(), "/a b/ü");

    base::UrlComponents noHost;
    // Without a host, a leading "//" would be parsed back as an authority, making "looks" the
    // host.
    noHost.setPercentEncodedPath("//looks/like/authority");
    EXPECT_FALSE(noHost.url());
}

TEST(UrlTest, PathComponentsAndExtensions)
{
    struct Case {
        const char* text;
        const char* lastPathComponent;
        const char* pathExtension;
        const char* withoutExtension;
    };
    // The extension is what follows the last dot of the last component, unless that dot is the
    // first or last character, as in ".hidden" and "trailing.". A trailing slash is skipped when
    // finding the component but kept on deletion, so "dir.d/" becomes "dir/". The query is left
    // alone, and the root path has "/" as its last component.
    const Case cases[] = {
        { "https://h/a/b.svg", "b.svg", "svg", "https://h/a/b" },
        { "https://h/a/b.SVG?x=1", "b.SVG", "SVG", "https://h/a/b?x=1" },
        { "https://h/a/archive.tar.gz", "archive.tar.gz", "gz", "https://h/a/archive.tar" },
        { "https://h/a/dir.d/", "dir.d", "d", "https://h/a/dir/" },
        { "https://h/a/.hidden", ".hidden", "", "https://h/a/.hidden" },
        { "https://h/a/noext", "noext", "", "https://h/a/noext" },
        { "https://h/a/trailing.", "trailing.", "", "https://h/a/trailing." },
        { "https://h/", "/", "", "https://h/" },
        { "file:///tmp/My%20Pic.gif", "My Pic.gif", "gif", "file:///tmp/My%20Pic" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = base::Url::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->lastPathComponent(), c.lastPathComponent);
        EXPECT_EQ(url->pathExtension(), c.pathExtension);
        EXPECT_EQ(url->deletingPathExtension().absoluteString(), c.withoutExtension);
    }
}

TEST(UrlTest, AppendingPathComponents)
{
    auto base = base::Url::parse("https://cdn.example.com/memes?v=2");
    ASSERT_TRUE(base);
    // The component is escaped and goes into the path, ahead of the query.
    EXPECT_EQ(base->appendingPathComponent("thumb 1.png").absoluteString(),
        "https://cdn.example.com/memes/thumb%201.png?v=2");
    EXPECT_EQ(
        base->appendingPathComponent("folder", true).absoluteString(), "https://cdn.example.com/memes/folder/?v=2");
    EXPECT_EQ(base::Url::parse("https://h")->appendingPathComponent("a").absoluteString(), "https://h/a");
    // Exactly one slash joins the two, though both sides bring one.
    EXPECT_EQ(base::Url::parse("https://h/dir/")->appendingPathComponent("/a").absoluteString(), "https://h/dir/a");
    EXPECT_EQ(base::Url::parse("https://h/a")->appendingPathExtension("png").absoluteString(), "https://h/a.png");
}

TEST(UrlTest, FileUrls)
{
    // Takes a plain file path, not URL text: "#" and "%" belong to the name and must be escaped,
    // or they would start a fragment or an escape.
    auto url = base::Url::fileUrl("/tmp/projects/My #1 100%.json");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/projects/My%20%231%20100%25.json");
    EXPECT_TRUE(url.isFileUrl());
    EXPECT_EQ(url.path(), "/tmp/projects/My #1 100%.json");
    EXPECT_EQ(url.pathExtension(), "json");
    auto folder = base::Url::fileUrl("/tmp/projects", true);
    EXPECT_EQ(folder.absoluteString(), "file:///tmp/projects/");
    // The folder's trailing slash is not doubled when a name is appended.
    EXPECT_EQ(folder.appendingPathComponent("1700000000000").path(), "/tmp/projects/1700000000000");
    EXPECT_EQ(base::Url::parse(url.absoluteString()), url);
    EXPECT_FALSE(base::Url::parse("https://h/x")->isFileUrl());
}

} // namespace

/*
 * Checks that http and https links are accepted and come back as the same URL, while a custom
 * scheme and plain text are refused.
 */
#include "platform/cloud/DynamicLinks.h"

#include <gtest/gtest.h>

#include "tests/support/HomeAndLoop.h"

namespace {

TEST(DynamicLinksTest, WebLinksResolveToThemselves)
{
    testing_support::ManualMainLoop main;
    cloud::DynamicLinks links;

    EXPECT_FALSE(links.dynamicLinkFromCustomSchemeUrl("vantorphotoeditor://search?q=cats").has_value());

    std::vector<std::string> resolved;
    // A callback without a link is recorded as "none", so one made for a refused link would show
    // up in the list.
    auto record = [&](std::optional<cloud::DynamicLink> link, std::optional<base::Error>) {
        resolved.push_back(link ? link->url : "none");
    };
    EXPECT_TRUE(links.handleUniversalLink("https://www.example.com/?search=dogs", record));
    EXPECT_TRUE(links.handleUniversalLink("http://example.com/x", record));
    EXPECT_FALSE(links.handleUniversalLink("vantorphotoeditor://search?q=cats", record));
    EXPECT_FALSE(links.handleUniversalLink("not a link", record));
    // Acceptance is returned at once, but the callbacks wait for the loop and then run in call
    // order.
    EXPECT_TRUE(resolved.empty());
    main.loop.runUntilIdle();
    EXPECT_EQ(resolved, (std::vector<std::string> { "https://www.example.com/?search=dogs", "http://example.com/x" }));
}

} // namespace

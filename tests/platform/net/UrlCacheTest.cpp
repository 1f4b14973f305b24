/*
 * Pins down which HTTP answers a size-limited cache keeps, for how long, and which entry leaves
 * first when space runs out. The cache reads time from a clock moved by hand, so expiry is tested
 * without sleeping. Tests that store something build their own clock and cache, and judge the
 * outcome through later lookups and the byte count.
 */
#include "platform/net/UrlCache.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"

namespace {

using net::Request;
using net::Response;
using net::UrlCache;

// An empty cacheControl leaves the header out altogether instead of sending it empty, which the
// "no header" case depends on.
Response answer(std::string cacheControl, std::string body = "body", int status = 200)
{
    Response response;
    response.statusCode = status;
    response.body = std::move(body);
    if (!cacheControl.empty())
        response.headers.set("Cache-Control", cacheControl);
    return response;
}

TEST(UrlCacheTest, FreshLifetimeFollowsCacheControl)
{
    struct Case {
        const char* name;
        Response response;
        // Empty means the answer must not be kept, so an age of zero yields no lifetime rather
        // than 0.
        std::optional<double> lifetime;
    };
    Response varying = answer("max-age=60");
    varying.headers.set("Vary", "Accept-Language");
    const Case cases[] = {
        { "max-age", answer("public, max-age=60"), 60 },
        { "upper case directive", answer("Max-Age=30"), 30 },
        { "no header", answer(""), std::nullopt },
        { "no-store wins", answer("max-age=60, no-store"), std::nullopt },
        { "no-cache", answer("no-cache, max-age=60"), std::nullopt },
        { "zero age", answer("max-age=0"), std::nullopt },
        { "garbage age", answer("max-age=soon"), std::nullopt },
        { "not found", answer("max-age=60", "missing", 404), std::nullopt },
        { "varies by request", varying, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UrlCache::freshLifetime(c.response), c.lifetime);
    }
}

TEST(UrlCacheTest, ServesUntilStaleOnTheClock)
{
    base::ManualClock clock(100);
    UrlCache cache(clock, 1024 * 1024);
    auto request = Request::get("https://cdn.example/a.png");
    cache.store(request, answer("max-age=10", "png"));

    ASSERT_TRUE(cache.cachedResponse(request).has_value());
    EXPECT_EQ(cache.cachedResponse(request)->body, "png");
    clock.advance(9.9);
    EXPECT_TRUE(cache.cachedResponse(request).has_value());
    // Stored at 100 with a lifetime of 10, the entry is still served at 109.9. This step reaches
    // 110, where an age equal to the lifetime already counts as stale.
    clock.advance(0.1);
    EXPECT_FALSE(cache.cachedResponse(request).has_value());
    // By the time the stale lookup has returned, the entry's bytes must no longer be counted.
    EXPECT_EQ(cache.currentBytes(), 0u);
}

TEST(UrlCacheTest, KeepsOnlyPlainGetAnswers)
{
    base::ManualClock clock;
    UrlCache cache(clock, 1024 * 1024);
    auto post = Request::post("https://api.example/x", "{}", "application/json");
    cache.store(post, answer("max-age=60"));
    // Asking with a GET for the same URL shows that the POST answer was not filed under the
    // address alone.
    EXPECT_FALSE(cache.cachedResponse(Request::get("https://api.example/x")).has_value());

    auto signedRequest = Request::get("https://api.example/me");
    signedRequest.headers.set("Authorization", "Bearer secret");
    cache.store(signedRequest, answer("max-age=60"));
    // The lookup carries no Authorization header, so a hit here would hand one user's answer to an
    // unsigned request.
    EXPECT_FALSE(cache.cachedResponse(Request::get("https://api.example/me")).has_value());

    // A newer answer that may not be kept also drops the older one.
    auto request = Request::get("https://api.example/list");
    cache.store(request, answer("max-age=60", "old"));
    cache.store(request, answer("no-store", "new"));
    EXPECT_FALSE(cache.cachedResponse(request).has_value());
}

TEST(UrlCacheTest, EvictsLeastRecentlyUsedAndSkipsHugeAnswers)
{
    base::ManualClock clock;
    // A twentieth of 4000 is 200 bytes. The 190-byte body below stays under that by itself, so its
    // refusal relies on the cache counting more than the body.
    UrlCache cache(clock, 4000);
    auto a = Request::get("https://x/a");
    auto b = Request::get("https://x/b");
    cache.store(a, answer("max-age=60", std::string(90, 'a')));
    cache.store(b, answer("max-age=60", std::string(90, 'b')));
    // More than a twentieth of the capacity: never kept.
    auto huge = Request::get("https://x/huge");
    cache.store(huge, answer("max-age=60", std::string(190, 'h')));
    EXPECT_FALSE(cache.cachedResponse(huge).has_value());

    // Reading a makes b the least recently used, so b goes first when space runs out.
    ASSERT_TRUE(cache.cachedResponse(a).has_value());
    // Smaller entries than a and b, so the total shrinks at the first eviction.
    int fills = 0;
    // Each fill has its own URL and so adds an entry. Bodies alone would reach 6000 bytes after
    // 100 fills, so eviction has to start before the bound.
    for (; fills < 100; ++fills) {
        std::size_t before = cache.currentBytes();
        cache.store(Request::get("https://x/fill" + std::to_string(fills)), answer("max-age=60", std::string(60, 'f')));
        if (cache.currentBytes() < before)
            break;
    }
    EXPECT_LT(fills, 100);
    EXPECT_FALSE(cache.cachedResponse(b).has_value());
    // The read of a came before every fill, which makes a next in line after b. It survives only
    // because the loop stops at the first eviction.
    EXPECT_TRUE(cache.cachedResponse(a).has_value());
    EXPECT_LE(cache.currentBytes(), cache.capacityBytes());

    cache.removeAllCachedResponses();
    EXPECT_FALSE(cache.cachedResponse(a).has_value());
    EXPECT_EQ(cache.currentBytes(), 0u);
}

} // namespace

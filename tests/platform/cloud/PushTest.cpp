/*
 * Checks the two ways a push payload gets in: launch arguments and inject(). Both accept a JSON
 * object and turn down other input. An injected payload also needs a handler to be set, and is
 * delivered when the main loop runs, not inside the call.
 */
#include "platform/cloud/Push.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

namespace {

using cloud::Push;

TEST(PushTest, LaunchPayloadComesFromTheCommandLine)
{
    base::ScopedLogCapture quiet([](std::string_view) {});
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // An empty optional means that the arguments yield no payload, whether the option is
        // absent or its value unusable.
        std::optional<base::Json> payload;
    };
    const Case cases[] = {
        { "separate value", { "vantor", "--push-payload", R"({"searchTag":"cats"})" },
            base::Json { { "searchTag", "cats" } } },
        { "joined value", { "vantor", R"(--push-payload={"search_tag":"a%20b"})" },
            base::Json { { "search_tag", "a%20b" } } },
        { "none", { "vantor", "--headless" }, std::nullopt },
        { "missing value", { "vantor", "--push-payload" }, std::nullopt },
        { "not JSON", { "vantor", "--push-payload", "cats" }, std::nullopt },
        { "not an object", { "vantor", "--push-payload", R"(["cats"])" }, std::nullopt },
    };
    // In the joined case "a%20b" must come through unchanged: percent escapes are not decoded at
    // this stage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Push::launchPayload(c.arguments), c.payload);
    }
}

TEST(PushTest, InjectedPayloadReachesTheHandlerOnTheMainQueue)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    // Makes this loop the main one for the scope of the test, so that deliveries queue here until
    // runUntilIdle().
    base::ScopedMainRunLoop mainLoop(loop);
    Push push;
    // With no handler the payload is refused and not kept for later: of the two valid injections
    // in this test, one is delivered.
    EXPECT_FALSE(push.inject(R"({"searchTag":"cats"})").hasValue());

    std::vector<base::Json> delivered;
    push.setPayloadHandler([&](const base::Json& payload) { delivered.push_back(payload); });
    ASSERT_TRUE(push.inject(R"({"searchTag":"cats"})").hasValue());
    EXPECT_FALSE(push.inject("searchTag=cats").hasValue());
    // The text 42 is valid JSON, but it is not an object.
    EXPECT_FALSE(push.inject("42").hasValue());
    EXPECT_TRUE(delivered.empty());
    loop.runUntilIdle();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0]["searchTag"], "cats");
}

} // namespace

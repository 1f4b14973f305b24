/*
 * Checks how a list of command line words becomes start settings, or an error that says which word
 * was wrong. Options take the word after them as their value, and a bare word is the URL. The
 * tests cover a full line, an empty one, a push payload and the lines that are refused.
 */
#include "platform/host/LaunchArguments.h"

#include <gtest/gtest.h>

namespace host {
namespace {

    TEST(LaunchArgumentsTest, ParsesTheCommandLine)
    {
        auto parsed = LaunchArguments::parse(
            { "--device", "ipad", "--screenshots", "out", "--script", "demo.vui", "vantorphotoeditor://edit?url=a" });
        ASSERT_TRUE(parsed.hasValue()) << parsed.error().toString();
        const LaunchArguments& arguments = parsed.value();
        EXPECT_TRUE(arguments.headless) << "a script runs headless";
        EXPECT_EQ(arguments.script, std::filesystem::path("demo.vui"));
        EXPECT_EQ(arguments.screenshots, std::filesystem::path("out"));
        EXPECT_EQ(arguments.device.idiom, ui::UserInterfaceIdiom::Pad);
        EXPECT_EQ(arguments.device.size, gfx::Size(820, 1180));
        EXPECT_EQ(arguments.device.scale, 2);
        EXPECT_EQ(arguments.url, "vantorphotoeditor://edit?url=a");

        // No arguments at all is a valid start: not headless, a screen of 390 by 844 at scale 3,
        // and neither URL nor payload.
        auto defaults = LaunchArguments::parse(std::vector<std::string_view> {});
        ASSERT_TRUE(defaults.hasValue());
        EXPECT_FALSE(defaults.value().headless);
        EXPECT_EQ(defaults.value().device.size, gfx::Size(390, 844));
        EXPECT_EQ(defaults.value().device.scale, 3);
        EXPECT_FALSE(defaults.value().url);
        EXPECT_FALSE(defaults.value().pushPayload);
    }

    TEST(LaunchArgumentsTest, PushPayloadIsAJsonObject)
    {
        auto parsed = LaunchArguments::parse({ "--push-payload", R"({"searchTag": "cats"})", "--headless" });
        ASSERT_TRUE(parsed.hasValue()) << parsed.error().toString();
        // The payload is compared as parsed JSON, so the space after the colon in the argument
        // makes no difference.
        EXPECT_EQ(parsed.value().pushPayload, (base::Json { { "searchTag", "cats" } }));
        EXPECT_TRUE(parsed.value().headless);
        EXPECT_FALSE(parsed.value().url);
    }

    TEST(LaunchArgumentsTest, RejectsWhatItDoesNotKnow)
    {
        struct Case {
            std::vector<std::string_view> arguments;
            const char* message;
        };
        // Being valid JSON is not enough for a payload: the array ["cats"] gets the same error as
        // the bare word cats, which does not parse.
        const Case cases[] = {
            { { "--verbose" }, "unknown option --verbose" },
            { { "--script" }, "--script needs a value" },
            { { "--device", "watch" }, "--device is phone or ipad" },
            { { "https://a", "https://b" }, "only one URL" },
            { { "--push-payload" }, "--push-payload needs a value" },
            { { "--push-payload", "cats" }, "--push-payload needs a JSON object" },
            { { "--push-payload", R"(["cats"])" }, "--push-payload needs a JSON object" },
        };
        for (const auto& c : cases) {
            auto parsed = LaunchArguments::parse(c.arguments);
            ASSERT_FALSE(parsed.hasValue());
            // Looks for the expected words inside the message, which may say more around them.
            EXPECT_NE(parsed.error().message.find(c.message), std::string::npos) << parsed.error().message;
        }
    }

} // namespace
} // namespace host

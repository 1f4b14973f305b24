/*
 * Checks that logged events reach their sinks in three setups: an in-memory recorder, the default
 * log file set up by configuration, and a log path that cannot be written. The first two go
 * through logEvent(), while the last hands events straight to the file sink and captures the log
 * lines it produces. The tests that touch files run under a temporary home folder.
 */
#include "platform/cloud/Analytics.h"

#include <gtest/gtest.h>
#include <sstream>

#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/cloud/JsonLinesAnalyticsSink.h"
#include "platform/cloud/RecordingAnalyticsSink.h"
#include "tests/support/TempHome.h"

namespace {

using cloud::Analytics;

TEST(AnalyticsTest, RecorderSeesEventsWithTheirParameters)
{
    Analytics analytics;
    auto recorder = std::make_shared<cloud::RecordingAnalyticsSink>();
    analytics.addSinkForTesting(recorder);

    analytics.logEvent("screen_view", { { "screen_name", "MNHomeVC" } });
    analytics.logEvent("content_gif", { { "content_type", "tenor" }, { "is_sticker", true } });
    // An array holds no named parameters. The event itself must survive, but with an empty object
    // in place of [1, 2].
    analytics.logEvent("odd", base::Json::array({ 1, 2 }));

    auto events = recorder->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "screen_view");
    EXPECT_EQ(events[0].parameters["screen_name"], "MNHomeVC");
    EXPECT_EQ(events[1].parameters["is_sticker"], true);
    EXPECT_TRUE(events[2].parameters.is_object());
    EXPECT_TRUE(events[2].parameters.empty());

    // The event logged after the removal must not reach the recorder, so its count stays at 3.
    analytics.removeSinkForTesting(recorder);
    analytics.logEvent("screen_view");
    EXPECT_EQ(recorder->events().size(), 3u);
}

TEST(AnalyticsTest, ConfigureWritesOneJsonLinePerEvent)
{
    testing_support::TempHome home;
    Analytics analytics;
    analytics.configure();
    // A second configure() must not add a second file sink. With one, the two events below would
    // give four lines instead of two.
    analytics.configure();
    EXPECT_TRUE(analytics.isConfigured());
    analytics.logEvent(
        "content_search_query", { { "content_name", "cats \"and\" dogs" }, { "content_category", "Start" } });
    analytics.logEvent("content_font", { { "font_name", "Anton-Regular" }, { "font_category", "" } });

    auto file = home.path() / "Library" / "Logs" / "analytics.jsonl";
    EXPECT_EQ(Analytics::defaultLogFile(), file);
    std::istringstream lines(base::readFile(file).value());
    std::vector<base::Json> events;
    // Parsing line by line proves that an event never spans lines and that the quotes in its text
    // are escaped.
    for (std::string line; std::getline(lines, line);)
        events.push_back(base::parseJson(line).value());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "content_search_query");
    EXPECT_EQ(events[0]["parameters"]["content_name"], "cats \"and\" dogs");
    EXPECT_TRUE(events[0]["time"].is_number());
    EXPECT_EQ(events[1]["parameters"]["font_name"], "Anton-Regular");
}

TEST(AnalyticsTest, UnwritableLogDropsEventsWithoutFailing)
{
    testing_support::TempHome home;
    // A file where the log folder should be.
    ASSERT_TRUE(base::writeFile(home.path() / "blocked", "x").hasValue());
    cloud::JsonLinesAnalyticsSink sink(home.path() / "blocked" / "analytics.jsonl");
    std::string log;
    base::ScopedLogCapture capture([&](std::string_view line) { log += line; });
    sink.record({ "screen_view", base::Json::object() });
    sink.record({ "screen_view", base::Json::object() });
    EXPECT_NE(log.find("events are dropped"), std::string::npos);
    // Two events were dropped, but the message may appear once. The first and last match are then
    // at the same position; the check above rules out that both searches simply found nothing.
    EXPECT_EQ(log.find("events are dropped"), log.rfind("events are dropped"));
}

} // namespace

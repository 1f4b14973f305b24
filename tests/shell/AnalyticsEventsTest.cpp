/*
 * Checks what the logging helpers hand to the shared analytics object: the event name and the
 * complete parameter object. The fixture plugs a recording sink into the process-wide
 * cloud::Analytics, a test calls a helper, and the events in the sink are compared with the
 * expected ones. Since the shared object outlives a test, the sink is taken out again when the
 * fixture is destroyed.
 */
#include "shell/AnalyticsEvents.h"

#include <gtest/gtest.h>

#include "platform/cloud/Analytics.h"
#include "platform/cloud/RecordingAnalyticsSink.h"
#include "shell/LMTemplate.h"

namespace {

using namespace shell;

class AnalyticsEventsTest : public testing::Test {
protected:
    // Member initializers run before this body, so sink already points at a recorder although it
    // is declared further down. The destructor passes the same pointer; without that, later tests
    // would run with this sink still registered.
    AnalyticsEventsTest() { cloud::Analytics::shared().addSinkForTesting(sink); }
    ~AnalyticsEventsTest() override { cloud::Analytics::shared().removeSinkForTesting(sink); }

    std::shared_ptr<cloud::RecordingAnalyticsSink> sink = std::make_shared<cloud::RecordingAnalyticsSink>();
};

TEST_F(AnalyticsEventsTest, EventsAndTheirParameters)
{
    // One template has two tags, the other none. The row for tagged expects "funny" alone, so the
    // first tag is sent and "cat" is dropped.
    LMTemplate tagged;
    tagged.templateID = "t-7";
    tagged.src = "https://x/t.json";
    tagged.caption = "Cats";
    tagged.tags = { "funny", "cat" };
    LMTemplate untagged;
    untagged.templateID = "t-8";
    untagged.caption = "Plain";
    // The call is held back in log, because the recorder has to be emptied before it runs.
    struct Case {
        const char* name;
        std::function<void()> log;
        const char* event;
        base::Json parameters;
    };
    // A missing category or tag is expected as an empty string under its key, not as an absent
    // key, since whole parameter objects are compared. The template rows capture by reference, so
    // both templates must live until the loop has ended.
    const Case cases[] = {
        { "screen", [] { logScreenView("MNHomeVC"); }, "screen_view", { { "screen_name", "MNHomeVC" } } },
        { "one-character search", [] { logContentSearch(std::string("a"), "Start"); }, "content_search_query",
            { { "content_name", "a" }, { "content_category", "Start" } } },
        { "local GIF", [] { logLocalGIF(); }, "content_gif", { { "content_type", "local" }, { "is_sticker", false } } },
        { "second GIF service sticker", [] { logGIFSelection(false, true); }, "content_gif",
            { { "content_type", "tenor" }, { "is_sticker", true } } },
        { "first GIF service", [] { logGIFSelection(true, false); }, "content_gif",
            { { "content_type", "giphy" }, { "is_sticker", false } } },
        { "AI image", [] { logAIImage("a cat", "", OpenAI_SIZE_TYPE::landscape); }, "content_ai_image",
            { { "content_ai_prompt", "a cat" }, { "content_ai_size", "landscape" }, { "content_ai_style", "" } } },
        { "sticker without category", [] { logStickerSource("lumetto", std::nullopt); }, "content_sticker",
            { { "content_source", "lumetto" }, { "content_category", "" } } },
        { "stock image", [] { logStockImage("bing", std::string("Search")); }, "content_stock_image",
            { { "content_source", "bing" }, { "content_category", "Search" } } },
        { "canvas", [] { logCanvas("Square", std::string("Start Screen")); }, "content_canvas",
            { { "content_name", "Square" }, { "content_category", "Start Screen" } } },
        { "collage", [] { logCollage("grid_2.svg", std::nullopt); }, "content_collage",
            { { "content_name", "grid_2.svg" }, { "content_category", "" } } },
        { "template with tags", [&] { logTemplate(tagged, std::string("Memes")); }, "content_template",
            { { "content_id", "t-7" }, { "content_name", "Cats" }, { "content_tag", "funny" },
                { "content_category", "Memes" } } },
        { "template without tags or category", [&] { logTemplate(untagged, std::nullopt); }, "content_template",
            { { "content_id", "t-8" }, { "content_name", "Plain" }, { "content_tag", "" },
                { "content_category", "" } } },
        { "font", [] { logFontSelection("Anton-Regular", std::nullopt); }, "content_font",
            { { "font_name", "Anton-Regular" }, { "font_category", "" } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        c.log();
        auto events = sink->events();
        // Stops the test when the count is wrong, because the next lines index events[0].
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(c.event, events[0].name);
        EXPECT_EQ(c.parameters, events[0].parameters) << events[0].parameters.dump();
    }
}

TEST_F(AnalyticsEventsTest, EmptySearchSendsNothing)
{
    // Covers both an empty string and no value at all. A single character is enough to send, as
    // the row for "a" in the test above shows.
    logContentSearch(std::string(), "Start");
    logContentSearch(std::nullopt, "Start");
    EXPECT_TRUE(sink->events().empty());
}

} // namespace

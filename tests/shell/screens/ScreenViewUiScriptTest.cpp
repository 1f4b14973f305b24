// The screen views analytics hear as a person reaches screens of the whole app: the screens that report
// themselves do so under their own names, and the others report nothing.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cloud/Analytics.h"
#include "platform/cloud/RecordingAnalyticsSink.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

// Listens to the shared analytics for the length of one test. The sink goes in before any script
// runs and comes out afterwards, because the shared object outlives the fixture.
class ScreenViewUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    ScreenViewUiScriptTest() { cloud::Analytics::shared().addSinkForTesting(sink); }
    ~ScreenViewUiScriptTest() override { cloud::Analytics::shared().removeSinkForTesting(sink); }

    // Keeps the order of arrival and any repeats, so a screen that reports twice fails the
    // comparison. A screen_view without a screen_name still adds an empty string, which also fails
    // a case that expects nothing.
    std::vector<std::string> screenViews() const
    {
        std::vector<std::string> names;
        for (auto& event : sink->events()) {
            if (event.name == "screen_view")
                names.push_back(event.parameters.value("screen_name", std::string()));
        }
        return names;
    }

    std::shared_ptr<cloud::RecordingAnalyticsSink> sink = std::make_shared<cloud::RecordingAnalyticsSink>();
};

TEST_P(ScreenViewUiScriptTest, ScreensReportTheirOwnNamesOrNothing)
{
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> views;
    };
    // An empty list means that no screen_view at all may arrive, not that its name is left
    // unchecked. Scripts starting with a tap on a home tool need the home on screen, which the pop
    // at the end of each pass restores.
    const Case cases[] = {
        { "template chooser from the home search", testing_support::roads::homeSearch("cats") + "wait 1.0\n", {} },
        { "AI image from the home", "tap #homeTool.home_tool_magic_ai\nwait 1.0\nexpect #txtPrompt\n", {} },
        { "AI sticker", "open MagicAI LMAICreateStickerVC\nwait 1.0\n", {} },
        { "AI styles", "open MagicAI LMAIStyleListVC\nwait 1.0\n", {} },
        { "AI result", "open MagicAI LMAIResultVC\nwait 1.0\n", {} },
        { "graphic list", "open PhotoEdit LMGraphicListVC\nwait 1.0\n", {} },
        { "meme styles", "open MemeLayout LMMemeStyleListVC\nwait 1.0\n", {} },
        { "older template browser", "open Template LMTemplatesOldVC\nwait 1.0\n", {} },
        { "cut-out from the home", "tap #homeTool.home_tool_background_eraser\nwait 1.0\n", {} },
        { "cut-out intro", "open Cutout LMCutoutIntroVC\nwait 1.0\n", { "LMCutoutIntroVC" } },
        { "cut-out tool", "open Cutout LMCutoutToolVC\nwait 1.0\n", { "LMCutoutToolVC" } },
    };
    run("wait 1.5", "home");
    auto* navigation = homeNavigation();
    ASSERT_TRUE(navigation);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what was heard while the home loaded or while the previous case was popped, so
        // only this script's views are compared.
        sink->clear();
        run(c.script, c.name);
        EXPECT_EQ(screenViews(), c.views);
        navigation->popToRootViewController(false);
        // Gives the return to the home time to settle before the next clear, or a late report
        // could be counted for the next case.
        pause(0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenViewUiScriptTest, ::testing::Values("iphone"));

} // namespace

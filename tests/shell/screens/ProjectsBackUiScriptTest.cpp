// The projects tab of the start screen, as the app builds it: its back chevron returns to the home tab.
#include <gtest/gtest.h>

#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class ProjectsBackUiScriptTest : public shell_ui_script_test::AppUiScriptTest { };

TEST_P(ProjectsBackUiScriptTest, BackChevronOfTheProjectsPageShowsTheHomeAgain)
{
    run(R"(
wait 1.5
tap #viewTabProjects
wait 0.8
expect #projectsCollectionView
expect-not #homeTool.home_tool_blank_canvas
screenshot 81-projects
tap #btnBack
wait 0.8
expect #homeTool.home_tool_blank_canvas
expect-not #projectsCollectionView
screenshot 82-back-home
)",
        "projects-back");
}

INSTANTIATE_TEST_SUITE_P(Phone, ProjectsBackUiScriptTest, ::testing::Values("iphone"));
INSTANTIATE_TEST_SUITE_P(Pad, ProjectsBackUiScriptTest, ::testing::Values("ipad"));

} // namespace

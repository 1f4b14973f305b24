/*
 * Shows the start screen in a key window, opens a project from its projects tab in three ways, and
 * checks that an editor carrying the right project id lands on the outer navigation. A recording
 * controller is registered under the editing screen's scene name, so the path from tap to push
 * runs without an editor. Two navigation controllers are involved: the fixture's own, which
 * receives the editor, and one embedded in the start screen, which holds the projects page. A
 * further test leaves the projects page by its back button.
 */
#include <gtest/gtest.h>

#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/screens/LMProjectListVC.h"
#include "projects/screens/LMProjectsContainerVC.h"
#include "shell/EditorInputs.h"
#include "shell/screens/LMStartBaseVC.h"
#include "shell/screens/ShellScenes.h"
#include "tests/projects/screens/ProjectScreensTest.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/ViewById.h"

// The projects tab inside the start screen as the app builds it: each way of opening a project there pushes
// the editing screen on the start screen's navigation, as the home's recent row does.

namespace projects_test {
namespace {

    // Takes the place of the editing screen and keeps a copy of the inputs it is given, so a test
    // can read them after the opening code has finished.
    class RecordingEditor final : public ui::ViewController, public shell::LMEditorInputReceiver {
    public:
        void applyEditorInputs(const shell::LMEditorInputs& given) override { inputs = given; }
        shell::LMEditorInputs inputs;
    };

    // The order matters: wayName uses the numeric value of a way as an index into its list of
    // names.
    enum class Way { ThumbnailTap, MenuOpen, SheetOpen };

    class StartScreenProjectsPageTest : public ProjectScreensTest {
    protected:
        // Scenes have to be registered before the storyboard is asked for the start screen. The
        // second registration makes a request for the editing screen produce the recorder.
        StartScreenProjectsPageTest()
        {
            shell::screens::registerShellScenes();
            ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingEditor>(); });
            startScreen = ui::Storyboard::named("Main")->instantiate<shell::screens::MNStartVC>("MNStartVC");
            testing_support::showInKeyWindow(startScreen, navigation, window, host, m_loop, m_clock);
            settle();
        }
        // Runs before the base class is destroyed, so the screen is taken out of the window while
        // the base's loop and clock still exist. The window lets go of its root before the fixture
        // drops its own reference.
        ~StartScreenProjectsPageTest() override
        {
            host = nullptr;
            window->setRootViewController(nullptr);
            startScreen = nullptr;
        }

        // The projects page's navigation, the start screen's embedded navigation controller.
        ui::NavigationController* projectsNavigation() const
        {
            // The local navigation hides the fixture's member of the same name: the member is the
            // outer controller, while this one is a child of the start screen.
            for (const auto& page : startScreen->children()) {
                if (auto* navigation = dynamic_cast<ui::NavigationController*>(page.get()))
                    return navigation;
            }
            return nullptr;
        }

        // Walks from the embedded navigation to its first page and on to the grid inside it.
        // Returns null when a step is absent, so the caller can assert once. The pointer does not
        // own the grid and is good only while the page lives.
        LMProjectListVC* projectList() const
        {
            auto* pages = projectsNavigation();
            if (!pages || pages->viewControllers().empty())
                return nullptr;
            auto* container = dynamic_cast<LMProjectsContainerVC*>(pages->viewControllers().front().get());
            return container ? container->mProjectsVC.get() : nullptr;
        }

        Ref<shell::screens::MNStartVC> startScreen;
    };

    // Kept apart from the page fixture so that the back button test can use the same setup without
    // a parameter.
    class StartScreenProjectsTest : public StartScreenProjectsPageTest, public ::testing::WithParamInterface<Way> { };

    TEST_P(StartScreenProjectsTest, OpensTheProjectInTheEditor)
    {
        auto id = addProject(60, 90, 0.4);
        startScreen->selectTab(1);
        settle();
        auto* list = projectList();
        ASSERT_TRUE(list) << "the projects tab holds the project grid";
        // The project was added before the tab was opened. An explicit reload makes the count
        // below independent of when the page first loaded.
        list->reloadProjectList();
        settle();
        ASSERT_EQ(list->projectList.size(), 1u);
        auto grid = list->projectsCollectionView.lock();
        ASSERT_TRUE(grid);
        m_log.clear();

        switch (GetParam()) {
        case Way::ThumbnailTap:
            tapItem(*grid, 0);
            break;
        case Way::MenuOpen:
            // The first menu action has to be the opening one. With an empty menu, at() throws and
            // the test fails there.
            list->projectMenu(list->projectList[0]).actions.at(0).perform();
            break;
        case Way::SheetOpen: {
            auto* cell = dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, 0 }));
            ASSERT_TRUE(cell);
            tapView(*cell->btnMore.lock());
            ASSERT_TRUE(chooseAlertAction("Open"));
            break;
        }
        }
        settle();

        // The editor is looked for on the outer navigation, so one pushed inside the projects page
        // would not be found.
        auto* editor = dynamic_cast<RecordingEditor*>(navigation->topViewController());
        ASSERT_TRUE(editor) << "the editing screen is pushed on the start screen's navigation";
        EXPECT_EQ(editor->inputs.localProjectId, std::optional<std::string>(id));
        // The opener writes that line when it has no editing screen to push, so its absence shows
        // that the push was the route taken.
        EXPECT_NE(log().find("Open Local Project: "), std::string::npos);
    }

    // The projects page's back chevron inside the start screen as the app builds it (not a stand-in host).
    TEST_F(StartScreenProjectsPageTest, BackChevronReturnsToTheHomeTab)
    {
        startScreen->selectTab(1);
        settle();
        // Both states are confirmed first; otherwise the checks at the end could hold without the
        // button having done anything.
        ASSERT_TRUE(testing_support::viewById(*startScreen, "viewHome").isHidden());
        ASSERT_FALSE(testing_support::viewById(*startScreen, "viewProjects").isHidden());
        auto* pages = projectsNavigation();
        ASSERT_TRUE(pages && !pages->viewControllers().empty());
        auto* container = dynamic_cast<LMProjectsContainerVC*>(pages->viewControllers().front().get());
        ASSERT_TRUE(container);
        auto* back = host->findView("#btnBack");
        ASSERT_TRUE(back) << "the projects page shows its back chevron";

        tapView(*back);
        settle();

        EXPECT_FALSE(testing_support::viewById(*startScreen, "viewHome").isHidden());
        EXPECT_TRUE(testing_support::viewById(*startScreen, "viewProjects").isHidden());
    }

    // Gives the parameterized tests readable names, ending for instance in
    // OpensTheProjectInTheEditor/MenuOpen. googletest requires the names to be unique and free of
    // spaces.
    std::string wayName(const ::testing::TestParamInfo<Way>& info)
    {
        const char* names[] = { "ThumbnailTap", "MenuOpen", "SheetOpen" };
        return names[int(info.param)];
    }

    INSTANTIATE_TEST_SUITE_P(
        Ways, StartScreenProjectsTest, ::testing::Values(Way::ThumbnailTap, Way::MenuOpen, Way::SheetOpen), wayName);

} // namespace
} // namespace projects_test

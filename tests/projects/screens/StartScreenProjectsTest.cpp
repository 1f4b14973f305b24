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

// The projects tab inside the start screen as the app builds it: each way of opening a project there pushes
// the editing screen on the start screen's navigation, as the home's recent row does.

namespace projects_test {
namespace {

    class RecordingEditor final : public ui::ViewController, public shell::LMEditorInputReceiver {
    public:
        void applyEditorInputs(const shell::LMEditorInputs& given) override { inputs = given; }
        shell::LMEditorInputs inputs;
    };

    enum class Way { ThumbnailTap, MenuOpen, SheetOpen };

    class StartScreenProjectsPageTest : public ProjectScreensTest {
    protected:
        StartScreenProjectsPageTest()
        {
            shell::screens::registerShellScenes();
            ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingEditor>(); });
            startScreen = ui::Storyboard::named("Main")->instantiate<shell::screens::MNStartVC>("MNStartVC");
            testing_support::showInKeyWindow(startScreen, navigation, window, host, m_loop, m_clock);
            settle();
        }
        ~StartScreenProjectsPageTest() override
        {
            host = nullptr;
            window->setRootViewController(nullptr);
            startScreen = nullptr;
        }

        LMProjectListVC* projectList() const
        {
            auto* pages = dynamic_cast<ui::NavigationController*>(startScreen->projectsNavigation.get());
            if (!pages || pages->viewControllers().empty())
                return nullptr;
            auto* container = dynamic_cast<LMProjectsContainerVC*>(pages->viewControllers().front().get());
            return container ? container->mProjectsVC.get() : nullptr;
        }

        Ref<shell::screens::MNStartVC> startScreen;
    };

    class StartScreenProjectsTest : public StartScreenProjectsPageTest, public ::testing::WithParamInterface<Way> { };

    TEST_P(StartScreenProjectsTest, OpensTheProjectInTheEditor)
    {
        auto id = addProject(60, 90, 0.4);
        startScreen->selectTab(1);
        settle();
        auto* list = projectList();
        ASSERT_TRUE(list) << "the projects tab holds the project grid";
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
            list->projectMenu(list->projectList[0]).actions.at(0).handler();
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

        auto* editor = dynamic_cast<RecordingEditor*>(navigation->topViewController());
        ASSERT_TRUE(editor) << "the editing screen is pushed on the start screen's navigation";
        EXPECT_EQ(editor->inputs.localProjectId, std::optional<std::string>(id));
        EXPECT_NE(log().find("Open Local Project: "), std::string::npos);
    }

    // The projects page's back chevron inside the start screen as the app builds it (not a stand-in host).
    TEST_F(StartScreenProjectsPageTest, BackChevronReturnsToTheHomeTab)
    {
        startScreen->selectTab(1);
        settle();
        ASSERT_EQ(startScreen->selectedTabIndex, 1);
        ASSERT_TRUE(startScreen->viewHome->isHidden());
        auto* pages = dynamic_cast<ui::NavigationController*>(startScreen->projectsNavigation.get());
        ASSERT_TRUE(pages && !pages->viewControllers().empty());
        auto* container = dynamic_cast<LMProjectsContainerVC*>(pages->viewControllers().front().get());
        ASSERT_TRUE(container);
        auto* back = host->findView("#btnBack");
        ASSERT_TRUE(back) << "the projects page shows its back chevron";

        tapView(*back);
        settle();

        EXPECT_EQ(startScreen->selectedTabIndex, 0);
        EXPECT_FALSE(startScreen->viewHome->isHidden());
        EXPECT_TRUE(startScreen->viewProjects->isHidden());
    }

    std::string wayName(const ::testing::TestParamInfo<Way>& info)
    {
        const char* names[] = { "ThumbnailTap", "MenuOpen", "SheetOpen" };
        return names[int(info.param)];
    }

    INSTANTIATE_TEST_SUITE_P(
        Ways, StartScreenProjectsTest, ::testing::Values(Way::ThumbnailTap, Way::MenuOpen, Way::SheetOpen), wayName);

} // namespace
} // namespace projects_test

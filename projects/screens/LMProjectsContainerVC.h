#pragma once

#include <string_view>

#include "projects/screens/LMProjectListVC.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "shell/LMStartScreenLinks.h"

namespace ui {
class Button;
class SegmentedControl;
}
class LMFolderListVC;

// The projects tab: a two-segment switch between the project grid and the folder grid, a select button and
// a selection header that counts and deletes the selected projects. The start screen that embeds it hands
// itself over; its pages open projects on that screen's navigation.
class LMProjectsContainerVC : public LMProjectsBaseVC, public LMProjectListVCDelegate, public shell::LMProjectsPage {
public:
    static constexpr std::string_view kClassName = "LMProjectsContainerVC";

    projectscreens::SelectBars bars;
    Ref<LMProjectListVC> mProjectsVC;
    Ref<LMFolderListVC> mFoldersVC;

    void loadView() override;
    void viewDidLoad() override;

    void showSelectedPage();
    void onBack();
    void enterSelectMode();
    void onCancelProjectSelection();
    void onDeleteProjects();
    void scrollProjectsToTop() override;
    void setStartScreen(std::weak_ptr<shell::LMStartScreenHost>) override;
    void updateSelectionHeader(const std::vector<Ref<LMLocalProject>>& selected, bool isSelectMode) override;

private:
    WeakRef<ui::SegmentedControl> segmentControl;
    WeakRef<ui::View> viewProjectsContainer;
    WeakRef<ui::View> viewFoldersContainer;
    WeakRef<ui::Button> btnProjectsSelect;

    // The embedding of the two pages ("gotoProjects", "gotoFolders").
    void embedPages();
};

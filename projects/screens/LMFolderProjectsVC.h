#pragma once

#include <string_view>
#include <vector>

#include "projects/screens/LMProjectGridVC.h"
#include "projects/screens/ProjectScreenSupport.h"

namespace ui {
class Button;
class Label;
}

// The projects of one folder, or of the favourites: open, favourite, take out, delete, upload, take out
// several in select mode, and add more through the project picker. For the favourites, taking out and
// adding change the favourite flag instead of memberships.
class LMFolderProjectsVC : public LMProjectGridVC {
public:
    static constexpr std::string_view kClassName = "LMFolderProjectsVC";

    bool isFavoriteFolder { false };
    Ref<LMFolder> projectFolder;
    projectscreens::SelectBars bars;

    void loadView() override;
    void viewDidLoad() override;

    void setupUI();
    void setupMoreMenu();
    void reloadProjectList();
    void setSelectMode(bool on);
    void exitSelectMode();
    void updateSelectUI();
    void showProjectPicker();
    void confirmRemoveSelected();
    void removeProjects(const std::vector<Ref<LMLocalProject>>&);
    void removeProject(const Ref<LMLocalProject>&, bool reload);
    void openProject(const Ref<LMLocalProject>&) override;
    void onBack();

    void didTapMore(LMProjectCell&, const Ref<LMLocalProject>&, ui::View& sender) override;

private:
    WeakRef<ui::Label> lblFolderTitle;
    WeakRef<ui::Button> btnMore;
    WeakRef<ui::View> viewEmpty;

    // Takes the project out of the favourites or the folder; true when the store did.
    bool takeOut(const Ref<LMLocalProject>&);
    void updateFavoriteFlags(const base::Notification&);
    void clearSelection();
    void showHeaders();
    void reloadGrid() override;
    void didToggleSelection() override;
};

#pragma once

#include <string_view>
#include <vector>

#include "projects/screens/LMProjectGridVC.h"
#include "projects/store/Forward.h"

namespace ui {
class Button;
class Label;
}
class LMProjectSelectVC;

class LMProjectSelectVCDelegate {
public:
    virtual ~LMProjectSelectVCDelegate() = default;
    virtual void didAddProjects(LMProjectSelectVC&, const std::vector<Ref<LMLocalProject>>&) = 0;
};

// The project picker of a folder: offers the projects the folder does not list yet (for the favourites, the
// projects that are not favourites) and adds the selected ones.
class LMProjectSelectVC : public LMProjectGridVC {
public:
    static constexpr std::string_view kClassName = "LMProjectSelectVC";

    bool isFavoriteFolder { false };
    Ref<LMFolder> folder;
    std::vector<Ref<LMLocalProject>> folderProjects;
    WeakRef<LMProjectSelectVCDelegate> delegate;

    void loadView() override;
    void viewDidLoad() override;
    void setupCollectionView();
    void updateSelectUI();
    void onCancel();
    void addSelectedProjects();
    std::vector<Ref<LMLocalProject>> excludeFolderProjects(const std::vector<Ref<LMLocalProject>>& all) const;

    // Nothing opens from the picker, and its cells show no "more" button.
    void openProject(const Ref<LMLocalProject>&) override { }
    void didTapMore(LMProjectCell&, const Ref<LMLocalProject>&, ui::View&) override { }

private:
    WeakRef<ui::Label> lblTitle;
    WeakRef<ui::Button> btnAdd;

    void didToggleSelection() override;
};

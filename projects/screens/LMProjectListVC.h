#pragma once

#include <string_view>
#include <vector>

#include "projects/screens/LMProjectGridVC.h"

class LMProjectListVCDelegate {
public:
    virtual ~LMProjectListVCDelegate() = default;
    virtual void updateSelectionHeader(const std::vector<Ref<LMLocalProject>>& selected, bool isSelectMode) = 0;
};

// The grid of every stored project, newest save first: open, copy, favourite, delete, upload, and a select
// mode for deleting several at once, driven by the projects screen.
class LMProjectListVC : public LMProjectGridVC {
public:
    static constexpr std::string_view kClassName = "LMProjectListVC";

    // Must outlive the grid or clear itself (the projects screen owns the grid).
    LMProjectListVCDelegate* delegate { nullptr };
    bool isFirstAppeared { false };

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void setSelectMode(bool on);
    void confirmDeleteSelected();
    void openProject(const Ref<LMLocalProject>&) override;
    void duplicateProject(const Ref<LMLocalProject>&);
    void deleteProjects(const std::vector<Ref<LMLocalProject>>&);
    ui::Menu projectMenu(const Ref<LMLocalProject>&);
    std::vector<Ref<LMLocalProject>> selectedProjects() const;
    void reloadProjectList();

    std::optional<ui::Menu> collectionViewContextMenuForItems(
        ui::CollectionView&, const std::vector<ui::IndexPath>&, gfx::Point) override;
    void didTapMore(LMProjectCell&, const Ref<LMLocalProject>&, ui::View& sender) override;

private:
    void setupCollectionView();
    void didToggleSelection() override;
    void didUpdateFavorite(const base::Notification&);
};

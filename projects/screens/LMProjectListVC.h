#pragma once

#include <string_view>
#include <vector>

#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/screens/LMProjectsBaseVC.h"

namespace ui {
class CollectionView;
}

class LMProjectListVCDelegate {
public:
    virtual ~LMProjectListVCDelegate() = default;
    virtual void updateSelectionHeader(const std::vector<Ref<LMLocalProject>>& selected, bool isSelectMode) = 0;
};

// The grid of every stored project, newest save first: open, copy, favourite, delete, upload, and a select
// mode for deleting several at once, driven by the projects screen.
class LMProjectListVC : public LMProjectsBaseVC,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegate,
                        public kit::WaterfallLayoutDelegate,
                        public LMProjectCellDelegate {
public:
    static constexpr std::string_view kClassName = "LMProjectListVC";
    ~LMProjectListVC() override;

    // Must outlive the grid or clear itself (the projects screen owns the grid).
    LMProjectListVCDelegate* delegate { nullptr };
    WeakRef<ui::CollectionView> projectsCollectionView;
    std::vector<Ref<LMLocalProject>> projectList;
    bool isFirstAppeared { false };
    bool isSelectMode { false };

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void setSelectMode(bool on);
    void confirmDeleteSelected();
    void openProject(const Ref<LMLocalProject>&);
    void duplicateProject(const Ref<LMLocalProject>&);
    void toggleFavorite(const Ref<LMLocalProject>&);
    void uploadProject(const Ref<LMLocalProject>&);
    void deleteProject(const Ref<LMLocalProject>&, bool reload);
    void deleteProjects(const std::vector<Ref<LMLocalProject>>&);
    ui::Menu projectMenu(const Ref<LMLocalProject>&);
    std::vector<Ref<LMLocalProject>> selectedProjects() const;
    void reloadProjectList();

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<ui::Menu> collectionViewContextMenuForItems(
        ui::CollectionView&, const std::vector<ui::IndexPath>&, gfx::Point) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;
    void didTapMore(LMProjectCell&, const Ref<LMLocalProject>&, ui::View& sender) override;

private:
    void setupCollectionView();
    void reloadGrid();
    void didUpdateFavorite(const base::Notification&);
    Ref<ui::CollectionView> m_collectionView;
};

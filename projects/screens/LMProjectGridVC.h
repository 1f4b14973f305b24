#pragma once

#include <vector>

#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/screens/LMProjectsBaseVC.h"

namespace ui {
class AlertAction;
class CollectionView;
}

// What the screens listing projects in a waterfall grid share: the list and its grid, select mode, opening a
// project with a tap (a tap in select mode toggles it), and the project's own actions. Main thread.
class LMProjectGridVC : public LMProjectsBaseVC,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegate,
                        public kit::WaterfallLayoutDelegate,
                        public LMProjectCellDelegate {
public:
    ~LMProjectGridVC() override;

    WeakRef<ui::CollectionView> projectsCollectionView;
    std::vector<Ref<LMLocalProject>> projectList;
    bool isSelectMode { false };

    virtual void openProject(const Ref<LMLocalProject>&) = 0;
    void toggleFavorite(const Ref<LMLocalProject>&);
    void uploadProject(const Ref<LMLocalProject>&);
    // Deletes the project's files and record, then drops it from the list.
    void deleteProject(const Ref<LMLocalProject>&, bool reload);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

protected:
    // The grid at `frame`, kept as the screen's; wire it with connectGrid() once the view is loaded.
    Ref<ui::CollectionView> makeGrid(const gfx::Rect& frame);
    void connectGrid();
    ui::CollectionView& grid() const { return *m_collectionView; }
    virtual void reloadGrid();
    // A project's selection changed in select mode.
    virtual void didToggleSelection() = 0;
    // Drops the project from the list (the grid is not reloaded).
    void forget(const std::string& projectId);
    // The action sheet of the cell's "more" button: open, `middle` actions, upload where it can, delete.
    void presentProjectSheet(const Ref<LMLocalProject>&, ui::View& sender, std::vector<Ref<ui::AlertAction>> middle);

private:
    Ref<ui::CollectionView> m_collectionView;
};

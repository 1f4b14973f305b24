#pragma once

#include <string_view>
#include <vector>

#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/store/Forward.h"

namespace ui {
class Button;
class CollectionView;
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
class LMProjectSelectVC : public LMProjectsBaseVC,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate,
                          public kit::WaterfallLayoutDelegate {
public:
    static constexpr std::string_view kClassName = "LMProjectSelectVC";
    ~LMProjectSelectVC() override;

    bool isFavoriteFolder { false };
    Ref<LMFolder> folder;
    std::vector<Ref<LMLocalProject>> folderProjects;
    WeakRef<LMProjectSelectVCDelegate> delegate;
    WeakRef<ui::Label> lblTitle;
    WeakRef<ui::Button> btnAdd;
    WeakRef<ui::CollectionView> projectsCollectionView;
    std::vector<Ref<LMLocalProject>> projectList;

    void loadView() override;
    void viewDidLoad() override;
    void setupCollectionView();
    void updateSelectUI();
    void onCancel();
    void addSelectedProjects();
    std::vector<Ref<LMLocalProject>> excludeFolderProjects(const std::vector<Ref<LMLocalProject>>& all) const;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

private:
    Ref<ui::CollectionView> m_collectionView;
};

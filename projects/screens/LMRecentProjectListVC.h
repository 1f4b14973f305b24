/*
 * Shows all recent projects as a grid of thumbnails and supplies the thumbnail loader that the
 * home row's items use as well. The screen is its own data source, layout delegate and cell
 * delegate: a cell reports a tap on its more button through LMRecentProjectCellDelegate, and the
 * screen answers with a menu. Select mode and the record flags drive the header, the check marks
 * and the batch delete together.
 */
#pragma once

#include <string_view>
#include <vector>

#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/screens/ProjectThumbViews.h"
#include "projects/store/Forward.h"

namespace ui {
class Button;
class CollectionView;
class ImageView;
}
namespace kit {
class ImageLoadToken;
}

// How a cell hands its more button's tap to the grid; `sender` is the view the menu points at.
class LMRecentProjectCellDelegate {
public:
    virtual ~LMRecentProjectCellDelegate() = default;
    virtual void didTapMore(const Ref<LMRecentProject>&, ui::View& sender) = 0;
};

// The thumbnail cell of the recent projects grid ("cell").
class LMRecentProjectCell : public projectscreens::ProjectThumbCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    LMRecentProjectCell();
    ~LMRecentProjectCell() override;

    // The record last given to configure(), null before that; onMore() does nothing without it.
    Ref<LMRecentProject> recentProject;
    // Must outlive the cell or clear itself (the grid owns its cells).
    LMRecentProjectCellDelegate* delegate { nullptr };

    // Can be called repeatedly on a reused cell: it cancels the previous record's download before
    // starting another.
    void configure(const Ref<LMRecentProject>&, bool isSelectMode);
    void onMore() override;

private:
    // The token of this cell's thumbnail download, null for a local project. The next configure()
    // replaces it and the destructor cancels it.
    Ref<kit::ImageLoadToken> m_load;
};

// The thumbnail of a recent project: the local project's thumbnail, or its web thumbnail.
void loadRecentProjectThumbnail(const LMRecentProject&, ui::ImageView&, Ref<kit::ImageLoadToken>& load);

// Every recent project, newest first: open, copy, remove from the recent list, and a select mode for
// removing several.
class LMRecentProjectListVC : public LMProjectsBaseVC,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate,
                              public kit::WaterfallLayoutDelegate,
                              public LMRecentProjectCellDelegate {
public:
    static constexpr std::string_view kClassName = "LMRecentProjectListVC";
    ~LMRecentProjectListVC() override;

    projectscreens::SelectModeHeader header;
    // Item numbers in the grid are indexes into this list, so a change to it needs a reloadData()
    // after it.
    std::vector<Ref<LMRecentProject>> projectList;
    // After a change, call updateSelectUI() for the header and reload the grid for the cells.
    bool isSelectMode { false };

    void loadView() override;
    void viewDidLoad() override;
    void reloadProjects();
    void setupCollectionView();
    void updateSelectUI();
    void toggleSelectMode(ui::Button&);
    void confirmDeleteSelected();
    // Works on the records passed in and doesn't look at their flags, so the caller decides what
    // goes.
    void deleteProjects(const std::vector<Ref<LMRecentProject>>&);
    void makeCopy(const Ref<LMRecentProject>&);
    void didTapMore(const Ref<LMRecentProject>&, ui::View& sender) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

private:
    // A weak handle to the same grid that m_collectionView owns.
    WeakRef<ui::CollectionView> projectsCollectionView;

    size_t selectedCount() const;
    // Null until loadView() has run; reloading and the select mode methods use it unchecked.
    Ref<ui::CollectionView> m_collectionView;
};

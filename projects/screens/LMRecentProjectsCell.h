#pragma once

#include <vector>

#include "projects/screens/LMRecentRowCell.h"
#include "projects/store/Forward.h"

// The home row of the 20 newest recent projects ("lmRecentProjectsCell"), with "See all" to the grid. The
// home shows it only while the store holds a recent project (hasRecentProjects()).
class LMRecentProjectsCell : public LMRecentSizedItemsRowCell {
public:
    static constexpr const char* kReuseIdentifier = "lmRecentProjectsCell";
    static constexpr const char* kItemReuseIdentifier = "lmImageCell";
    static constexpr std::int64_t kRowLimit = 20;

    LMRecentProjectsCell();
    // The host's flag: whether the row has anything to show.
    static bool hasRecentProjects();
    // The strip height by edition: 75 for "emoji", 90 for "icon", else 150.
    static double collectionHeight();

    std::vector<Ref<LMRecentProject>> projectList;
    double layoutHeightCollection { 150 };

    void loadItems() override;
    void onSeeAll() override;
    gfx::Size itemSize(size_t item) const override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
};

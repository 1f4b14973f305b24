#pragma once

#include <string>
#include <vector>

#include "online/LMOnlineListCell.h"
#include "platform/base/NotificationCenter.h"

#include "shell/CutoutInputs.h"

using shell::LMCutoutListCellDelegate;

// The row of the 20 newest saved cut-outs ("lmCutoutListCell"), reloaded on every change of the store; "See
// all" opens the full grid on the host's navigation controller. Main thread only.
class LMCutoutListCell final : public LMOnlineListCell {
public:
    static constexpr const char* kReuseIdentifier = "lmCutoutListCell";
    static constexpr size_t kMaximumItems = 20;
    static constexpr double kItemSide = 100;
    // The title above a strip of items.
    static constexpr double kRowHeight = 190;

    static Ref<LMCutoutListCell> create();
    LMCutoutListCell();
    ~LMCutoutListCell() override;

    bool isFromGraphics { false };
    std::vector<std::string> cutoutList;
    size_t itemCount { 0 };
    WeakRef<LMCutoutListCellDelegate> delegate;

    void loadItems() override;
    void refreshCutouts() { loadItems(); }
    void onSeeAll() override;

    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

private:
    void didLoadCutout(const Ref<gfx::Image>&, const WeakRef<LMCutoutListCellDelegate>& chooser);

    base::ObserverId m_observer { 0 };
};

// Registers the row for the lists that show saved cut-outs.
void registerCutoutListRow();

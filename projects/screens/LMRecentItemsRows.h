#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls/ChooserRowDelegates.h"
#include "projects/screens/LMRecentImageListVC.h"
#include "projects/screens/LMRecentRowCell.h"
#include "projects/store/Forward.h"

// The catalogue row of the 20 newest recent stickers ("lmRecentStickersCell"). It loads on the next turn of
// the main loop, and again on every recent-stickers notification.
class LMRecentStickersCell : public LMRecentRowCell {
public:
    static constexpr const char* kReuseIdentifier = "lmRecentStickersCell";
    LMRecentStickersCell();
    static bool hasRecentStickers();
    static double collectionHeight() { return 100; }

    std::vector<Ref<LMRecentSticker>> imageList;
    // Held weakly: a host that went away receives nothing.
    WeakRef<LMRecentStickersCellDelegate> delegate;

    void loadItems() override;
    void onSeeAll() override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    std::shared_ptr<int> m_alive { std::make_shared<int>(0) };
};

// The photo chooser's row of the 20 newest recent images ("lmRecentImagesCell").
class LMRecentImagesCell : public LMRecentSizedItemsRowCell {
public:
    static constexpr const char* kReuseIdentifier = "lmRecentImagesCell";
    LMRecentImagesCell();
    static bool hasRecentImages();
    static double collectionHeight() { return 100; }

    std::vector<Ref<LMRecentImage>> imageList;
    // Held weakly: a host that went away receives nothing.
    WeakRef<LMRecentImagesCellDelegate> delegate;

    void loadItems() override;
    void onSeeAll() override;
    gfx::Size itemSize(size_t item) const override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
};

// Registers the two rows with the chooser row registry for the program's life: the recent images row for the
// photo chooser, the recent stickers row for the sticker catalogue, each with its host as delegate.
void registerRecentItemRows();

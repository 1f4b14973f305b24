#pragma once

#include <optional>
#include <string>
#include <vector>

#include "projects/screens/LMRecentImageListVC.h"
#include "projects/screens/LMRecentRowCell.h"
#include "projects/store/Forward.h"

// The sticker catalogue as the recent-stickers row reaches it: it takes the chosen item (posts it to the
// canvas and closes itself).
class LMRecentStickersCellDelegate {
public:
    virtual ~LMRecentStickersCellDelegate() = default;
    virtual void selectGraphicItem(const Ref<LMRecentSticker>&) = 0;
};

// The catalogue row of the 20 newest recent stickers ("lmRecentStickersCell"). It loads on the next turn of
// the main loop, and again on every recent-stickers notification.
class LMRecentStickersCell : public LMRecentRowCell {
public:
    static constexpr const char* kReuseIdentifier = "lmRecentStickersCell";
    LMRecentStickersCell();
    static bool hasRecentStickers();
    static double collectionHeight() { return 100; }

    std::vector<Ref<LMRecentSticker>> imageList;
    // Must outlive the row or clear itself (the host owns the row through its table).
    LMRecentStickersCellDelegate* delegate { nullptr };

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
    // Must outlive the row or clear itself (the host owns the row through its table).
    LMRecentImagesCellDelegate* delegate { nullptr };

    void loadItems() override;
    void onSeeAll() override;
    gfx::Size itemSize(size_t item) const override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
};

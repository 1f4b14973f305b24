#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/LMToolBaseVC.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class CollectionView;
class PageControl;
}

// The meme sticker page of the editor: the bundle's meme images ten to a page with a page control; a tapped
// one is added to the current canvas as an image object and the page stays open. Main thread.
class LMLocalStickerVC final : public controls::LMToolBaseVC,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMLocalStickerVC";
    static constexpr std::int64_t kMemeCount = 29;
    static constexpr size_t kCellsPerPage = 10;
    static void registerScene();

    ~LMLocalStickerVC() override;

    std::int64_t memeCount { 0 };

    // The bundle images of sticker `number` (from 1).
    static std::string thumbnailName(std::int64_t number);
    static std::string imageName(std::int64_t number);
    // The page a grid of that width shows at the offset.
    static long pageForOffset(double offsetX, double width);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void clickOnOKButton();
    void pageControlChanged();
    void scrollToCurrentPage();
    void updateCurrentPage();
    void pickMeme(size_t index);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

private:
    Ref<ui::CollectionView> emojiCollectionView;
    Ref<ui::PageControl> pageControl;
};

#pragma once

#include <optional>
#include <string>

#include "controls/LMToolBaseVC.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class Button;
class CollectionView;
class PageControl;
} // namespace ui

// What the border screens and the sticker category pager share: a bar of buttons over a horizontally paged grid of ten
// cells a page
// ("BorderCollectionCell": 100 thumbnail, 101 title, 102 rounded holder) and a page control. The last page
// is filled with blank cells that ignore taps. Main thread.
class LMBorderGridPanel : public controls::LMToolBaseVC,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "BorderCollectionCell";

    // The number of entries the grid shows (the rest of the last page is blank).
    virtual size_t entryCount() const = 0;
    virtual void configureCell(ui::CollectionViewCell&, size_t index) = 0;
    virtual void didSelectEntry(size_t index) = 0;

    void loadView() override;
    void viewDidLayoutSubviews() override;
    // After the entries are known: paging on, page count and page 0.
    void resetPages();
    void pageControlChanged();

    // The entry a cell shows: pages fill row by row, five to a row.
    static size_t entryForItem(size_t item);
    static constexpr size_t kColumns = 5;
    static constexpr size_t kCellsPerPage = 10;
    static size_t pageCount(size_t entries);
    // The page a deceleration ends on: floor((x - width / 2) / width) + 1, within the pages.
    static size_t pageForOffset(double offsetX, double width, size_t pages);

    // Loads the address into the cell's thumbnail under a grey spinner; a reused cell drops its older load.
    static void loadThumbnail(ui::CollectionViewCell&, const std::optional<std::string>& url);

    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

protected:
    Ref<ui::CollectionView> borderCollectionView;
    Ref<ui::PageControl> pageControl;

    // The bar above the grid, for the screen's buttons.
    Ref<ui::View> barView;
    Ref<ui::Button> makeBarButton(const char* identifier, const char* title, gfx::Rect frame);
};

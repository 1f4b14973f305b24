#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/LMPhotoEditBaseVC.h"
#include "platform/base/Json.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class CollectionView;
class Label;
}

// Sticker pictures found on the web for a typed word (the word with "transparent png" added, through the
// maker's web service), added to the open canvas when picked. The last answered search is remembered for the
// run, so the screen reopens with it. Main thread.
class LMStickerSearchVC final : public LMPhotoEditBaseVC,
                                public ui::SearchBarDelegate,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMStickerSearchVC";
    static constexpr const char* kCellIdentifier = "StickerThumbCell";

    LMStickerSearchVC();
    ~LMStickerSearchVC() override;

    // The word (without the added words) and the items of the last answered search, shared by every screen.
    static std::string& lastSearchText();
    static std::optional<base::Json>& lastStickers();
    // The request address for a typed text: the text and the added words as one encoded query value, so the
    // text cannot add parameters or path; "" without a configured service.
    static std::string searchURL(std::string_view text);

    // The items shown: an array whose elements carry the picture's address under "link".
    std::optional<base::Json> mStickers;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void clickOnBackButton();
    void search(const std::string& text);
    void onSearchLoaded(bool success, const base::Json& value, const std::string& searchedText);

    bool searchBarShouldBeginEditing(ui::SearchBar&) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;
    void searchBarSearchButtonClicked(ui::SearchBar&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    WeakRef<ui::SearchBar> searchBar;
    WeakRef<ui::Label> lblSearchText;
    WeakRef<ui::CollectionView> stickerCollectionView;
};

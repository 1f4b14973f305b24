#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls/LMToolBaseVC.h"
#include "platform/base/Json.h"
#include "platform/text/Font.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class CollectionView;
}

// The font picker over the editing screen: a strip of font categories above a grid of fonts, each drawn in
// its own face. A tap on a font announces its face name with "LM_updateTextFontNameNotification" and keeps
// it among the favourites; the picker stays open until closed. One instance serves an editing screen
// (shared()), so its category and scroll position survive between openings. Main thread.
class LMFontPickerVC : public controls::LMToolBaseVC,
                       public ui::CollectionViewDataSource,
                       public ui::CollectionViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMFontPickerVC";
    static void registerScene();
    // The picker of the editing screen: made on first use, released with the screen (releaseShared).
    static Ref<LMFontPickerVC> shared();
    static void releaseShared();
    // Opens the shared picker over `presenter` for a text in `font`. All fonts are local, so no network test
    // stands in the way.
    static void open(ui::ViewController& presenter, const std::optional<text::Font>& font);
    // Opened from a tool panel: presented by the screen that hosts the panel's navigation.
    static void openFromPanel(ui::ViewController& panel, const std::optional<text::Font>& font);

    LMFontPickerVC();
    ~LMFontPickerVC() override;

    void setOriginalFont(const std::optional<text::Font>&);
    void selectCategory(size_t index);
    void onClose();
    // The grid's item size for the screen: 2 columns on a phone, 4 on a pad.
    static gfx::Size fontItemSize(bool isPad, double shorterScreenSide);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    std::optional<text::Font> orgTextFont;
    WeakRef<ui::ViewController> mEditMainVC;
    std::vector<base::Json> arrayFontCategories;
    int mSelectedCategoryIndex { -1 };
    std::optional<std::string> mSelectedCategoryName;
    std::vector<base::Json> mFontList;
    std::optional<std::string> mSelectedFontName;
    const std::string kAppFavoriteFonts { "AppFavoriteFonts" };
    bool mIsSelectedFavoriteCategory { false };
    std::vector<base::Json> mFavoriteFontList;
    Ref<ui::View> viewBottom;
    Ref<ui::CollectionView> categoryCollectionView;
    Ref<ui::CollectionView> fontsCollectionView;
};

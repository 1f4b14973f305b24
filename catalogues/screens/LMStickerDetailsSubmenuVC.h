#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogues/screens/LMStickerSubmenuCell.h"
#include "controls/LMToolBaseVC.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/TableViewDelegate.h"

namespace ui {
class Button;
class Label;
class PageControl;
class TableView;
} // namespace ui

// The sticker pack panel, the last level of the editor's sticker set menu: one vertical page per part of a
// sticker set, and in each part horizontal pages of ten thumbnails. A tap adds the full sticker to the current
// canvas at once (an SVG sticker through the canvas's SVG path, any other file as a downloaded image); the
// panel stays until OK or back. The creator gives the set (one entry of the catalogue's "Categories") and its
// base path through setStickerSet before the view loads. Scene "LMStickerDetailsSubmenuVC" of "EditorTool".
// Main thread only.
class LMStickerDetailsSubmenuVC final : public controls::LMToolBaseVC,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::CollectionViewDataSource,
                                        public ui::CollectionViewDelegate,
                                        private LMStickerSubmenuCellDelegate {
public:
    static constexpr const char* kClassName = "LMStickerDetailsSubmenuVC";
    static constexpr const char* kRowIdentifier = "StickerPageTableCell";
    static constexpr const char* kThumbIdentifier = "StickerThumbCell";
    static constexpr int kThumbImageTag = 100;
    static constexpr std::int64_t kStickersPerPage = 10;

    // Before the view loads.
    void setStickerSet(base::Json stickerInfo, std::optional<std::string> basePath);

    // The description of part p: the set itself for 0, else entry p - 1 of "Pages" (empty when that is no
    // dictionary).
    base::Json partDescription(std::int64_t part) const;
    // The part's "ItemCount"; 0 for a part past the end and, when "Pages" holds anything but dictionaries, for
    // every part from 1 on.
    std::int64_t itemCount(std::int64_t part) const;
    // A part's sticker file and thumbnail addresses for item i (sticker number i + 1); none without baseURL.
    std::optional<base::Url> thumbnailURL(std::int64_t part, std::int64_t item) const;
    std::optional<base::Url> stickerURL(std::int64_t part, std::int64_t item) const;
    // prefix, the number zero-padded to at least `digits` digits, ".", extension.
    static std::string catalogueFileName(
        const std::string& prefix, std::int64_t digits, std::int64_t number, const std::string& extension);

    ~LMStickerDetailsSubmenuVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    size_t numberOfRows(ui::TableView&, size_t section) override;
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override;
    std::optional<double> tableViewHeightForRow(ui::TableView&, ui::IndexPath) override;
    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

private:
    void clickOnBackButton();
    void clickOnOKButton();
    // A row's page control moved to another page.
    void pageControlChanged(ui::PageControl&);
    void stickerSubmenuCellPageDidChange(LMStickerSubmenuCell&, ui::PageControl& control) override
    {
        pageControlChanged(control);
    }
    // Adds sticker `item` of `part` to the current canvas; filler items and a missing canvas do nothing.
    void addSticker(std::int64_t part, std::int64_t item);

    base::Json dicStickerInfo = base::Json::object();
    std::optional<std::string> strBasePath;
    std::optional<base::Url> baseURL;
    std::int64_t nPages { 0 };
    std::vector<std::int64_t> arrayPageNums;

    Ref<ui::Label> lblTitle;
    Ref<ui::Button> btnBack;
    Ref<ui::Button> btnOK;
    Ref<ui::TableView> tblStickerPages;
    Ref<ui::PageControl> pageControl;

    // The rows whose strips this panel feeds, told to let go of it when it goes (a row's views may outlive it).
    std::vector<std::weak_ptr<ui::TableViewCell>> m_rows;
};

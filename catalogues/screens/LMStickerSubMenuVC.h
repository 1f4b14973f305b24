#pragma once

#include <optional>
#include <vector>

#include "controls/LMBorderGridPanel.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"

// Pages through the categories of the bundle's SVG sticker catalogue, ten to a page. The top level starts
// with a search cell; a category with sub-categories opens another pager for them, a leaf category its
// sticker pack panel. Scene "LMStickerSubMenuVC" of "EditorTool". Main thread.
class LMStickerSubMenuVC : public LMBorderGridPanel {
public:
    static constexpr const char* kClassName = "LMStickerSubMenuVC";
    static constexpr const char* kSearchClassName = "LMStickerSearchVC";
    static constexpr const char* kDetailsClassName = "LMStickerDetailsSubmenuVC";

    bool mIsRootMenu { false };
    // Set by the pager that opens a nested one; empty for the top level.
    std::vector<base::Json> arrayStickerInfos;
    std::optional<base::Url> baseURL;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setupStickerPager();
    void selectStickerCategory(size_t index);
    void clickOnBackButton();

    size_t entryCount() const override { return arrayStickerInfos.size() + (mIsRootMenu ? 1 : 0); }
    void configureCell(ui::CollectionViewCell&, size_t index) override;
    void didSelectEntry(size_t index) override { selectStickerCategory(index); }

private:
    void openStickerSearch();
    Ref<ui::Button> m_backButton;
};

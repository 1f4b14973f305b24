#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "controls/WheelPickerView.h"
#include "cutout/LMAICategoryItem.h"
#include "cutout/screens/LMAIBaseVC.h"
#include "cutout/screens/LMAIStyleListVCDelegate.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/LMTemplate.h"
#include "shell/LMTemplateList.h"

namespace ui {
class CollectionView;
}

// Every style of the AI screens, category by category: the category titles on top, a grid of previews below.
// Each tap changes the selection and tells the opener at once; the screen closes only by its close action.
class LMAIStyleListVC final : public LMAIBaseVC,
                              public controls::WheelPickerViewDataSource,
                              public controls::WheelPickerViewDelegate,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr std::string_view kClassName = "LMAIStyleListVC";

    ~LMAIStyleListVC() override;

    bool isStickerMode { false };
    std::optional<shell::LMTemplate> selectedStyle;
    WeakRef<LMAIStyleListVCDelegate> delegate;

    std::vector<cutout::LMAICategoryItem> mAICategories;
    std::optional<shell::LMTemplateList> mAIStyles;

    void loadView() override;
    void viewDidLoad() override;
    void onClose();
    void loadStyles(cutout::LM_AI_STYLE_TAG);
    // The grid's item side for a screen width and column count.
    static gfx::Size itemSize(double shorterScreenSide, int columns);

    size_t numberOfItemsInPickerView(controls::WheelPickerView&) override;
    std::optional<std::string> titleForItem(controls::WheelPickerView&, size_t) override;
    void pickerViewDidSelectItem(controls::WheelPickerView&, size_t) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    WeakRef<controls::WheelPickerView> categoryPickerView;
    WeakRef<ui::CollectionView> styleCollectionView;

    void applyStyles(const std::optional<shell::LMTemplateList>&);
};

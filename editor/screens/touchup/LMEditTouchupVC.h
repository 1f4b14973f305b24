#pragma once

#include <vector>

#include "controls/LMToolBaseVC.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

class LMTouchupItem;
namespace ui {
class CollectionView;
}

// The touch-up menu: the six touch-up tools. Choosing one starts it on the canvas photo and opens its panel.
// In touch-up editing mode, where no photo editing screen takes the result, the menu puts an accepted result
// in place of the canvas photo itself. Main thread.
class LMEditTouchupVC : public controls::LMToolBaseVC,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegate {
public:
    static constexpr const char* kClassName = "LMEditTouchupVC";
    static constexpr int kIconTag = 100;
    static constexpr int kTitleTag = 101;
    ~LMEditTouchupVC() override;

    Ref<LMTouchupItem> mSelectedItem;
    std::vector<Ref<LMTouchupItem>> touchupItems;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void clickOnBackButton();

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    Ref<ui::CollectionView> subMenuCollectionView;

    std::optional<base::ObserverId> m_resultObserver;
};

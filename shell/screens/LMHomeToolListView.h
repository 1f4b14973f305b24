#pragma once

#include <vector>

#include "platform/base/Ref.h"
#include "platform/ui/View.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class CollectionView;
class ViewController;
} // namespace ui

namespace shell::screens {

class LMHomeToolItem;

// The side of the square design "Blank Canvas" opens when the design chooser is not registered.
inline constexpr double kBlankDesignSide = 1800;

// The home's strip of large tool buttons; its tools follow AppData's edition when it is made.
class LMHomeToolListView final : public ui::View,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
public:
    static constexpr double kToolWidth = 75;
    static constexpr double kHeight = 112;

    static Ref<LMHomeToolListView> create();
    LMHomeToolListView();
    ~LMHomeToolListView() override;

    // The strip's width; count × 75 + 10.
    double toolCollectionWidth { 0 };
    WeakRef<ui::ViewController> homeBaseVC;
    std::vector<Ref<LMHomeToolItem>> toolList;

    void setupToolList();
    void buildToolList();
    void didSelectTool(ui::IndexPath);
    void openMagicAI();
    void openBackgroundEraser();

    void layoutSubviews() override;

    size_t numberOfItems(ui::CollectionView&, size_t) override { return toolList.size(); }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path) override { didSelectTool(path); }

private:
    Ref<ui::CollectionView> toolCollectionView;
};

} // namespace shell::screens

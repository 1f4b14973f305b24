#pragma once

#include <optional>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/CustomCanvasSize.h"
#include "shell/LMCanvasSizeChooser.h"

namespace ui {
class CollectionView;
}

// The design canvas chooser: a grid of the named canvas formats of the asset catalogue. A pick opens the
// editing screen on a blank design of that size, or, opened from the editor to resize the design, the
// design preview; a format that allows a custom size asks for one first. Scene "LMDesignTemplateListVC" of
// "Design" (whose initial scene carries it in a navigation controller). Main thread.
class LMDesignTemplateListVC : public ui::ViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate,
                               public LMCustomeCanvasSizeVCDelegate,
                               public LMCanvasSizeChooser {
public:
    static constexpr const char* kStoryboardName = "Design";
    static constexpr const char* kClassName = "LMDesignTemplateListVC";
    static constexpr const char* kNavigationClassName = "LMDesignNavigationVC";
    static constexpr const char* kCellIdentifier = "CanvasCell";

    std::vector<base::Json> mCanvasList;
    std::optional<base::Url> baseURL;
    bool fromEditMode { false };

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadDesignList();
    void setupDesignGrid();
    void selectDesign(size_t row);
    void onBack();
    void closeDesignChooser();
    void openDesign(const base::Json& designItem, gfx::Size size);
    void didSetCustomCanvasSize(gfx::Size) override;
    void setFromEditMode(bool on) override { fromEditMode = on; }

    // The grid's cell size for a screen whose shorter side is `shorterSide`.
    static gfx::Size cellSize(double shorterSide, bool phone);

    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    WeakRef<ui::CollectionView> designCollectionView;
};

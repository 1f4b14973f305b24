#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "cutout/screens/LMCutoutPhotoVC.h"
#include "platform/gfx/Size.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/EditorInputs.h"

class LMShapeCutoutView;
namespace ui {
class Button;
class CollectionView;
class PageControl;
}

// The shape cut-out: the user picks one of the shapes, moves, scales and turns it over the photo, and OK
// clips the photo to it, trims, stores it as a cut-out and hands it back (or, from the home screen, opens it
// as a new design). Main thread only.
class LMCutoutShapVC final : public LMCutoutFittedPhotoVC,
                             private ui::CollectionViewDataSource,
                             private ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kClassName = "LMCutoutShapVC";
    // Analytics know the screen by this name.
    static constexpr const char* kScreenName = "LMCutoutShapeVC";
    static constexpr const char* kCellIdentifier = "itemCell";
    static constexpr double kThumbnailSide = 100;

    ~LMCutoutShapVC() override;

    std::string mBasePath;
    int64_t itemCount;
    gfx::Size imageMaxSize { 1000, 1000 };

    LMCutoutShapVC();

    void clickOnOKButton() { finishCutout(); }
    void clickOnCancelButton();
    // Loads the shape of list item `item` and puts it over the photo when it arrives.
    void selectShape(size_t item);
    void finishCutout();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

private:
    Ref<ui::View> contentView;
    Ref<LMShapeCutoutView> shapeCutoutView;
    Ref<ui::CollectionView> shapeCollectionView;
    Ref<ui::PageControl> pageControl;

    // Pops when in a navigation, else dismisses.
    void close();

    Ref<ui::Button> m_cancelButton;
    Ref<ui::Button> m_okButton;
    std::map<size_t, Ref<gfx::Image>> m_thumbnails;
};

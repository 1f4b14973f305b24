#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/LMColorPanelVC.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class CollectionView;
}

namespace controls {

// The preset colour panel: a grid of 60 colours, an opacity slider, the canvas eyedropper, a button for
// more colours (the colour dialog) and Cancel and Apply. Every change goes at once to `completion`; Cancel
// reports the opening colour again, Apply only closes. Main thread only.
class LMMainColorPicker : public LMColorGridPanelVC,
                          private kit::RangeSliderDelegate,
                          private ui::CollectionViewDataSource,
                          private ui::CollectionViewDelegate {
public:
    static constexpr const char* kIdentifier = "LMMainColorPicker";

    LMMainColorPicker()
        : LMColorGridPanelVC(kIdentifier)
    {
    }

    gfx::Color orgColor { gfx::Color::white() };
    gfx::Color currentColor { gfx::Color::white() };
    Ref<ui::ViewController> mViewController;

    // The opening colour (white when none), the calling panel and the closure every change is reported to.
    void configure(std::optional<gfx::Color>, Ref<ui::ViewController> presenting, std::function<void(gfx::Color)>);
    // Told when Cancel is pressed, just before the opening colour is reported again: a pick of that same colour
    // is reported alike, and only this tells the two apart.
    void setCancelHandler(std::function<void()> handler) { cancelled = std::move(handler); }

    void loadView() override;
    void viewDidLoad() override;

    void onCancel();
    void onApply();
    void onEyeDropper();
    void onMoreColors(ui::View& sender);
    void eyeDropperDidPickColor(gfx::Color) override;

private:
    std::function<void(gfx::Color)> completion;
    std::function<void()> cancelled;

    void setupColorPanel();
    void refreshOpacitySlider();
    // Reports the opening colour again and closes the panel.
    void cancel();
    void startEyeDropper();
    // The desktop's colour dialog, anchored at the sender, reporting the colour at once and at every change.
    void showSystemColorPicker(ui::View& sender);
    void report(gfx::Color);
    void popSelf();

    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
};

// Registers the panels and dialogs of this module under their storyboards and class names.
void registerControlsScenes();

} // namespace controls

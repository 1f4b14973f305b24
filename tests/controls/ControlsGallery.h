#pragma once

#include "controls/LMPopover.h"
#include "controls/LMToolBaseVC.h"
#include "controls/LMToolPanelHost.h"
#include "controls/WheelPickerView.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/screens/NavigationController.h"

namespace controls::testing {

// A test-only screen that shows every control of the module and stands in for the editing screen: a canvas
// area on top, the tool navigation controller at the bottom whose first panel opens the colour panels, and
// the small controls in between. UI scripts drive it by the identifiers and titles of its views.
class ControlsGallery : public ui::ViewController,
                        public LMToolPanelHost,
                        private WheelPickerViewDataSource,
                        private WheelPickerViewDelegate,
                        private ui::CollectionViewDataSource {
public:
    ControlsGallery();

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void fitEditorAbovePanel(double, bool) override { }
    void setDefaultToolAreaHeight() override { setToolAreaHeight(188); }
    void setTallToolAreaHeight() override { setToolAreaHeight(300); }
    void restoreEditorPosition(bool) override { setToolAreaHeight(188); }
    ui::ViewController* presentingScreen() override { return this; }

    ui::NavigationController& tools() const { return *m_tools; }
    std::string lastEvent;
    // Pictures for the row of image item cells, loaded from the web when the gallery loads.
    std::vector<std::string> imageUrls;

private:
    void setToolAreaHeight(double);
    void showPopover(PopoverType);
    size_t numberOfItemsInPickerView(WheelPickerView&) override;
    std::optional<std::string> titleForItem(WheelPickerView&, size_t) override;
    void pickerViewDidSelectItem(WheelPickerView&, size_t) override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;

    Ref<ui::NavigationController> m_tools;
    Ref<ui::View> m_popoverTarget;
    Ref<LMPopover> m_popover;
    Ref<ui::Label> m_status;
    double m_toolAreaHeight { 188 };
};

} // namespace controls::testing

#pragma once

#include <optional>
#include <vector>

#include "controls/LMBorderGridPanel.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"

class LMEditorView;

// The border tool's pack list: the "Borders" packs of the bundle's asset catalogue, after a "Custom" entry
// on canvases that take a custom border, and a button that removes the canvas's border. A pack opens its
// borders; the custom entry opens the custom border panel. Main thread.
class LMBordersSubMenuVC : public LMBorderGridPanel {
public:
    static constexpr const char* kClassName = "LMBordersSubMenuVC";

    std::vector<base::Json> arrayBorderInfos;
    std::optional<base::Url> baseURL;
    std::optional<ui::IndexPath> selectedIndexPath;
    bool maHasCustomBorderMode { false };

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void onRemoveBorder();
    void clickOnBackButton();
    // "GoToBorderDetail" and "GoToCutomBorder": the next screen, prepared and pushed.
    void performSegue(const std::string& identifier);

    size_t entryCount() const override { return arrayBorderInfos.size(); }
    void configureCell(ui::CollectionViewCell&, size_t index) override;
    void didSelectEntry(size_t index) override;

private:
    Ref<ui::Button> btnDelete;
};

#pragma once

#include <optional>
#include <string>

#include "controls/LMBorderGridPanel.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"

// The borders of one pack: a tap puts the border's frame image on the canvas; Cancel takes it off again and
// Apply keeps it and goes back to the tool grid. Main thread.
class LMBorderDetailsSubmenuVC : public LMBorderGridPanel {
public:
    static constexpr const char* kClassName = "LMBorderDetailsSubmenuVC";

    int count { 0 };
    base::Json dicBorderInfo = base::Json::object();
    std::optional<std::string> strBasePath;
    std::optional<base::Url> baseURL;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Whichever of Back and Cancel shows answers Escape, before the editor's header would take it.
    bool accessibilityPerformEscape() override;

    void clickOnCancelButton();
    void clickOnOKButton();
    void clickOnBackButton();

    size_t entryCount() const override { return size_t(count); }
    void configureCell(ui::CollectionViewCell&, size_t index) override;
    void didSelectEntry(size_t index) override;

private:
    Ref<ui::Button> btnBack;
    Ref<ui::Button> btnCancel;
    Ref<ui::Button> btnApply;
};

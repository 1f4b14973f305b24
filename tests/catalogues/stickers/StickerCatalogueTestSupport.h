#pragma once

#include <any>
#include <vector>

#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/LMGraphicCategoryCellDelegate.h"
#include "shell/LMGraphicListInputs.h"
#include "tests/services/screens/OnlineScreensTestSupport.h"

namespace sticker_testing {

// A category row as the catalogue's table gets it from the row registry: it keeps the category and the screen
// it was made for, so a test can tap its items and its see-all through the delegate.
struct MadeCategoryRow {
    shell::LMAssetCategory category;
    shell::LMGraphicCategoryCellDelegate* delegate { nullptr };
};

// The editor's world around the sticker screens: the screens fixture with a phone window whose root screen
// presents what the test shows, recording stand-ins
// for the graphic list and the image wizard, a recorded graphic category row, the analytics events, the
// alerts, and every "LM_selectedGraphicItemNotification" object posted.
class StickerScreensTest : public services_testing::WindowedServicesTest {
protected:
    StickerScreensTest();
    ~StickerScreensTest() override;

    // Presents the screen inside a navigation controller over the root, as the editor presents the sticker
    // navigation.
    Ref<ui::NavigationController> presentInNavigation(const Ref<ui::ViewController>&);
    ui::ViewController* presented() const;

    Ref<ui::ViewController> root;
    std::vector<std::any> posted;
    std::vector<shell::LMGraphicListInputs> graphicListsOpened;
    std::vector<Ref<gfx::Image>> wizardImages;
    std::vector<MadeCategoryRow> categoryRows;
    base::HookRegistrations hooks;

private:
    base::ObserverId m_postObserver {};
};

} // namespace sticker_testing

#pragma once

#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class View;
} // namespace ui

namespace shell::screens {

// The side menu: share, rate, feedback, picture credits, the app's appearance and the maker's other apps. The
// other-apps list is fetched (and the offline alert shown) only when the menu is opened. Main thread only.
class MNSideMenuVC final : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    MNSideMenuVC();
    ~MNSideMenuVC() override;

    void setupMenu();
    void loadOtherApps();
    void showOtherApps(const std::vector<base::Json>&);
    void rateApp();
    void updateAppearanceRadios();
    void onShareApp();
    void clickOnSendFeedBack();
    void showPictureCredits();
    // 0 automatic, 1 light, 2 dark.
    void onAppearance(int style);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    size_t numberOfRows(ui::TableView&, size_t) override { return otherAppList.size(); }
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override;
    std::optional<double> tableViewHeightForRow(ui::TableView&, ui::IndexPath) override { return 64; }
    void tableViewDidSelectRow(ui::TableView&, ui::IndexPath) override;

private:
    Ref<ui::Button> btnGuide;
    Ref<ui::Button> btnShareApp;
    Ref<ui::Button> btnRate;
    Ref<ui::Button> btnFeedback;
    // Shown when the bundle has pictures to credit.
    Ref<ui::Button> btnCredits;
    Ref<ui::TableView> tblOtherApps;
    // The "MORE APPS" heading, shown only over a list with rows.
    Ref<ui::Label> lblMoreApps;
    // Credit for the bundled sticker art and icons, as their licences ask; absent when the bundle has only
    // its own placeholders.
    Ref<ui::Label> lblCredits;
    Ref<ui::View> viewAppearance;
    Ref<ui::ImageView> igvRadioboxAuto;
    Ref<ui::ImageView> igvRadioboxLight;
    Ref<ui::ImageView> igvRadioboxDark;
    std::vector<base::Json> otherAppList;
    std::string pictureCredits;
    base::ObserverId m_styleObserver { 0 };
    bool m_otherAppsRequested { false };
    std::vector<Ref<ui::View>> m_rows;
};

} // namespace shell::screens

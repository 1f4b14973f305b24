#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RecordingAnalyticsSink.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/Reachability.h"
#include "platform/net/Session.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "shell/InterfaceStyleHost.h"
#include "shell/LMGraphicCategoryCellDelegate.h"
#include "shell/LMGraphicListInputs.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace sticker_testing {

class NoWindows final : public shell::InterfaceStyleHost {
public:
    size_t windowCount() const override { return 0; }
    int firstWindowStyle() const override { return 1; }
    int systemStyle() const override { return 1; }
    void setOverrideStyleOfAllWindows(int) override { }
};

// A category row as the catalogue's table gets it from the row registry: it keeps the category and the screen
// it was made for, so a test can tap its items and its see-all through the delegate.
struct MadeCategoryRow {
    shell::LMAssetCategory category;
    shell::LMGraphicCategoryCellDelegate* delegate { nullptr };
};

// The editor's world around the sticker screens: a temporary home with the project store, the fake web API on
// a manual-clock main loop, a phone window whose root screen presents what the test shows, recording stand-ins
// for the graphic list and the image wizard, a recorded graphic category row, the analytics events, the
// alerts, and every "LM_selectedGraphicItemNotification" object posted.
class StickerScreensTest : public testing::Test {
protected:
    StickerScreensTest();
    ~StickerScreensTest() override;

    void setOnline(bool online) { reachability.setForcedStatus(online); }
    // Runs the loop (real time for the fake service) until done(); false after ten seconds.
    bool waitFor(const std::function<bool()>& done, double seconds = 10);
    // Gives the web clients a time-out beyond any wait of a test, so that a request the fake service holds
    // stays on its way until it is released, however slow the machine.
    void holdPatiently();
    // Runs the loop, the clock standing still, until every answer on its way has arrived and been handled.
    void settle();
    // Settles, then lets animations end and settles what they started.
    void drain();
    // Presents the screen inside a navigation controller over the root, as the editor presents the sticker
    // navigation.
    Ref<ui::NavigationController> presentInNavigation(const Ref<ui::ViewController>&);
    ui::ViewController* presented() const;
    std::vector<std::string> eventNames() const;

    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::TempHome home;
    testing_support::FakeWebService service;
    cloud::Credentials credentials { home.path() / "credentials.json" };
    std::unique_ptr<cloud::RemoteConfig> remoteConfig;
    net::Reachability reachability { [] { return true; } };
    std::unique_ptr<net::Session> session;
    NoWindows windows;
    std::unique_ptr<shell::AppData> appData;
    std::vector<shell::AlertRequest> alerts;
    services::WebServiceEnvironment environment;
    services::WebServiceEnvironment::Registration installedEnvironment;
    base::HookRegistrations projectStores;
    std::shared_ptr<cloud::RecordingAnalyticsSink> analytics = std::make_shared<cloud::RecordingAnalyticsSink>();

    Ref<ui::ViewController> root;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;

    std::vector<std::any> posted;
    std::vector<shell::LMGraphicListInputs> graphicListsOpened;
    std::vector<Ref<gfx::Image>> wizardImages;
    std::vector<MadeCategoryRow> categoryRows;
    base::HookRegistrations hooks;

private:
    base::ObserverId m_postObserver {};
};

} // namespace sticker_testing

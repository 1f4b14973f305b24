#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/Reachability.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AlertRequest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace graphics_testing {

// The sticker screens against the ready fake web API (every service host is the fake's): a window whose root
// is a navigation stack on a plain screen, the screens of this group registered, the alerts presented and the
// graphic-selected notifications posted, in order.
class GraphicsScreenTest : public testing::Test {
protected:
    GraphicsScreenTest();
    ~GraphicsScreenTest() override;

    void setOnline(bool online) { reachability.setForcedStatus(online); }
    // Runs the app (real time) until done() or five seconds; then lets the screen settle.
    bool runUntil(const std::function<bool()>& done, double seconds = 5);
    // Lets every answer on its way arrive and be handled (answers that are not expected too), then lets the
    // screen settle.
    void pause();
    ui::NavigationController& navigation() const { return *m_navigation; }
    std::vector<std::string> alertTitles() const;

    testing_support::TempHome home;
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::FakeWebService service;
    std::unique_ptr<cloud::RemoteConfig> remoteConfig;
    net::Reachability reachability { [] { return true; } };
    services::WebServiceEnvironment::Registration installedEnvironment;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
    std::vector<shell::AlertRequest> alerts;
    std::vector<std::any> posted;

private:
    Ref<ui::NavigationController> m_navigation;
    base::ObserverId m_observer {};
};

} // namespace graphics_testing

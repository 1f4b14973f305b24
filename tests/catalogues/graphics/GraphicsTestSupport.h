#pragma once

#include <any>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/services/screens/OnlineScreensTestSupport.h"

namespace graphics_testing {

// The sticker screens against the ready fake web API (every service host is the fake's): the screens fixture
// with a navigation stack on a plain screen, the screens of this group registered, the alerts presented and
// the graphic-selected notifications posted, in order.
class GraphicsScreenTest : public services_testing::WindowedServicesTest {
protected:
    GraphicsScreenTest();
    ~GraphicsScreenTest() override;

    ui::NavigationController& navigation() const { return *m_navigation; }
    std::vector<std::string> alertTitles() const;

    std::vector<std::any> posted;

private:
    Ref<ui::NavigationController> m_navigation;
    base::ObserverId m_observer {};
};

} // namespace graphics_testing

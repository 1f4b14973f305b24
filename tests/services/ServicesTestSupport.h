#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/net/Reachability.h"
#include "platform/net/Session.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "shell/InterfaceStyleHost.h"
#include "tests/services/WebClientParts.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/TempHome.h"

namespace services_testing {

class NoWindows final : public shell::InterfaceStyleHost {
public:
    size_t windowCount() const override { return 0; }
    int firstWindowStyle() const override { return 1; }
    int systemStyle() const override { return 1; }
    void setOverrideStyleOfAllWindows(int) override { }
};

// Each named query item of the request has the value given (the failure names the item).
inline void expectQueryItems(
    const testing_support::RecordedRequest& request, std::initializer_list<std::pair<const char*, const char*>> items)
{
    for (const auto& [name, value] : items)
        EXPECT_EQ(std::optional<std::string>(value), request.queryItem(name)) << name;
}

// A temporary home, the ready fake web API on every configured host (and no content service inside the app for
// a host left empty), a manual clock on the main loop, its
// own session, credentials, reachability and app state, and the alerts that were presented.
class ServicesTest : public testing::Test, protected testing_support::ManualMainLoop, protected WebClientParts {
protected:
    ServicesTest();
    ~ServicesTest() override;

    // Rewrites the configuration (values over the fake's hosts) and installs the environment again.
    void configure(const base::Json& overrides);
    void setOnline(bool online) { reachability.setForcedStatus(online); }
    // Gives the web clients a time-out beyond any wait of a test, so that a request the fake service holds
    // stays on its way until it is released, however slow the machine.
    void holdPatiently();
    // Holds each request to the ready web API's GET endpoint from now on, until released, and forgets the requests
    // recorded so far.
    void holdEndpoint(const std::string& path);
    // Runs the main loop until done() or ten seconds of real time.
    bool runUntil(const std::function<bool()>& done);
    // Runs the main loop until no request is in flight and no worker task unfinished, and what they sent back
    // has run: answers that are not expected have had every chance to arrive.
    void settle();

    NoWindows windows;
    std::unique_ptr<shell::AppData> appData;
    std::vector<shell::AlertRequest> alerts;
};

} // namespace services_testing

#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/Json.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "shell/AlertRequest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace shell {
class AppData;
}

namespace shell_testing {

// A bundle folder of the test's own, with an Info.json, removed with the test's temporary home.
std::filesystem::path makeBundle(const std::filesystem::path& home);
// AppData over the given bundle and stores, with no fonts and a legacy token exchange that does nothing.
// Alerts go to `presentAlert` when one is given, else to the toolkit.
std::unique_ptr<shell::AppData> makeAppData(const std::filesystem::path& bundle, cloud::Credentials&,
    cloud::RemoteConfig&, shell::AlertPresenter presentAlert = {});

// A temporary home holding the app's own bundle, with the stores AppData reads; makeAppData(bundle,
// credentials, remoteConfig) makes the app's data over them.
struct AppFiles {
    testing_support::TempHome home;
    std::filesystem::path bundle = makeBundle(home.path());
    cloud::Credentials credentials { home.path() / "credentials.json" };
    cloud::RemoteConfig remoteConfig { { bundle / "remote-config-defaults.json", home.path() / "remote-config.json" } };
};

void writeText(const std::filesystem::path&, const std::string& text);
void writeJson(const std::filesystem::path&, const base::Json&);
// The route with "Connection: close", so the shared session keeps no connection that would hold the
// service's shutdown until the connection times out.
testing_support::FakeRoute closing(testing_support::FakeRoute);

} // namespace shell_testing

#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/Json.h"
#include "shell/AlertRequest.h"
#include "tests/support/FakeWebService.h"

namespace cloud {
class Credentials;
class RemoteConfig;
}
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
void writeText(const std::filesystem::path&, const std::string& text);
void writeJson(const std::filesystem::path&, const base::Json&);
// The route with "Connection: close", so the shared session keeps no connection that would hold the
// service's shutdown until the connection times out.
testing_support::FakeRoute closing(testing_support::FakeRoute);

} // namespace shell_testing

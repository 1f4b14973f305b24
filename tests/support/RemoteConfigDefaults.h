#pragma once

// Header only: the support library does not link the cloud module, the tests that include this do.

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/base/Json.h"
#include "platform/cloud/RemoteConfig.h"

namespace testing_support {

// The remote configuration the app would read with these values as its bundled defaults, written into the
// home's "config" folder (fetched values would go next to them).
inline std::unique_ptr<cloud::RemoteConfig> remoteConfigWithDefaults(
    const std::filesystem::path& home, const base::Json& values)
{
    auto defaults = home / "config" / "remote-config-defaults.json";
    std::filesystem::create_directories(defaults.parent_path());
    std::ofstream(defaults) << values.dump();
    return std::make_unique<cloud::RemoteConfig>(
        cloud::RemoteConfig::Configuration { defaults, home / "config" / "remote-config.json" });
}

} // namespace testing_support

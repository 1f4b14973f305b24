/*
 * Builds a real AppData over the built bundle, with credentials and remote configuration in a
 * temporary home and a token exchanger that does nothing.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "shell/AppData.h"
#include "tests/support/TempHome.h"

namespace shell_testing {

// AppData over the app bundle as the build lays it out, with the catalogues and fonts the app ships.
class BundleAppTest : public testing::Test {
protected:
    BundleAppTest()
    {
        shell::AppData::Environment environment;
        environment.bundlePath = bundle;
        environment.credentials = &credentials;
        environment.remoteConfig = &remoteConfig;
        struct NoExchange final : shell::AppData::LegacyTokenExchanger {
            void exchangeLegacyToken(const std::string&) override { }
        };
        environment.legacyTokenExchanger = std::make_shared<NoExchange>();
        appData = std::make_unique<shell::AppData>(std::move(environment));
    }

    // Declaration order is required: the paths below are made from home and bundle, so those come
    // first. AppData is given pointers to credentials and remoteConfig, so it comes last and is
    // destroyed before them. The constructor body runs after all of these exist.
    testing_support::TempHome home;
    std::filesystem::path bundle = testing_support::bundlePath();
    cloud::Credentials credentials { home.path() / "credentials.json" };
    cloud::RemoteConfig remoteConfig { { bundle / "remote-config-defaults.json", home.path() / "remote-config.json" } };
    std::unique_ptr<shell::AppData> appData;
};

} // namespace shell_testing

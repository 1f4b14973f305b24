#include "ShellTestSupport.h"

#include <fstream>
#include <vector>

#include "shell/AppData.h"

namespace shell_testing {

std::filesystem::path makeBundle(const std::filesystem::path& home)
{
    auto bundle = home / "bundle";
    std::filesystem::create_directories(bundle);
    writeJson(bundle / "Info.json",
        { { "CFBundleIdentifier", "com.orvane.vantor" }, { "CFBundleShortVersionString", "2.0" },
            { "CFBundleVersion", "15" } });
    return bundle;
}

std::unique_ptr<shell::AppData> makeAppData(const std::filesystem::path& bundle, cloud::Credentials& credentials,
    cloud::RemoteConfig& remoteConfig, shell::AlertPresenter presentAlert)
{
    shell::AppData::Environment environment;
    environment.presentAlert = std::move(presentAlert);
    environment.bundlePath = bundle;
    // The stores are passed as plain pointers, so the caller keeps ownership and must keep both
    // alive while the AppData uses them.
    environment.credentials = &credentials;
    environment.remoteConfig = &remoteConfig;
    struct NoExchange final : shell::AppData::LegacyTokenExchanger {
        void exchangeLegacyToken(const std::string&) override { }
    };
    // The bundle's fonts are registered; none is listed as installed.
    struct NoInstalledFonts final : shell::AppData::Fonts {
        std::vector<std::string> fontFamilyNames() override { return {}; }
        std::vector<std::string> fontNames(const std::string&) override { return {}; }
    };
    environment.legacyTokenExchanger = std::make_shared<NoExchange>();
    environment.fonts = std::make_shared<NoInstalledFonts>();
    return std::make_unique<shell::AppData>(std::move(environment));
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

void writeJson(const std::filesystem::path& path, const base::Json& json)
{
    writeText(path, json.dump());
}

testing_support::FakeRoute closing(testing_support::FakeRoute route)
{
    route.headers.emplace_back("Connection", "close");
    return route;
}

} // namespace shell_testing

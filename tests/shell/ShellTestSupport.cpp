#include "ShellTestSupport.h"

#include <fstream>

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

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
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

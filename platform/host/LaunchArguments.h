#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/host/WindowScale.h"
#include "platform/ui/window/Screen.h"

namespace host {

// What the `vantor` command line asks for:
//   vantor [--headless] [--script FILE] [--screenshots DIR] [--device phone|ipad] [--push-payload JSON] [URL]
// A script implies headless. Unknown options, missing values, a push payload that is no JSON object and a second
// URL are errors.
struct LaunchArguments {
    // The program's name, for its usage and the prefix of its messages.
    std::string program { "vantor" };
    // Where its window opens; set by the program, not its command line.
    WindowPlace windowPlace { WindowPlace::Centred };
    // Its window's title, which tells it from the other programs' windows; set by the program.
    std::string windowTitle { "Vantor" };
    bool headless { false };
    bool help { false };
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshots;
    ui::Screen::Configuration device { ui::Screen::Configuration::phone() };
    std::optional<std::string> url;
    // A push message the app is launched by, as the push service would deliver it.
    std::optional<base::Json> pushPayload;

    static base::Expected<LaunchArguments> parse(const std::vector<std::string_view>& arguments);
    static base::Expected<LaunchArguments> parse(int argc, char** argv);
    static std::string usage(std::string_view program = "vantor");
};

} // namespace host

// Launches the program headless as app/vantor/main.cpp does, running a UI script, then says whether the media
// libraries are mapped, opens a video and says it again: "launched: libavcodec mapped|unmapped" and
// "video opened: libavcodec mapped|unmapped". For a test that needs a process of its own.
// Usage: launch_maps_probe SCRIPT VIDEO

#include <fstream>
#include <iostream>
#include <string>

#include "app/screens/AppScreens.h"
#include "platform/av/Asset.h"
#include "platform/base/Ref.h"
#include "platform/host/AppMain.h"
#include "shell/AppDelegate.h"

namespace {

const char* mediaLibraryState()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libavcodec.so") != std::string::npos)
            return "mapped";
    return "unmapped";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: launch_maps_probe SCRIPT VIDEO" << std::endl;
        return 2;
    }
    base::HookRegistrations hooks = registerAppScreens();
    std::string program = "vantor", headless = "--headless", script = "--script";
    char* arguments[] = { program.data(), headless.data(), script.data(), argv[1], nullptr };
    int status = host::appMain(4, arguments, [] { return base::makeRef<shell::AppDelegate>(); });
    if (status != 0)
        return status;
    std::cout << "launched: libavcodec " << mediaLibraryState() << std::endl;
    auto asset = av::Asset::open(argv[2]);
    if (!asset.hasValue()) {
        std::cerr << asset.error().toString() << std::endl;
        return 1;
    }
    std::cout << "video opened: libavcodec " << mediaLibraryState() << std::endl;
    return 0;
}

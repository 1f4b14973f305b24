// Launches the program headless as app/vantor/main.cpp does, running a UI script, then says which of the libraries
// loaded on first use are mapped, opens a video and says it again, a line each: "launched: libavcodec unmapped",
// "video opened: libSDL2 unmapped" and so on, and whether the cut-out's subject model was loaded. For a test that
// needs a process of its own.
// Usage: launch_maps_probe SCRIPT VIDEO

#include <fstream>
#include <iostream>
#include <string>

#include "app/screens/AppScreens.h"
#include "cutout/SubjectLifter.h"
#include "platform/av/Asset.h"
#include "platform/base/Ref.h"
#include "platform/host/AppMain.h"
#include "shell/AppDelegate.h"

namespace {

void printMapped(const char* moment)
{
    for (const char* library : { "libavcodec", "libSDL2", "libopencv_core", "libcurl", "libcrypto" }) {
        bool mapped = false;
        std::ifstream maps("/proc/self/maps");
        for (std::string line; !mapped && std::getline(maps, line);)
            mapped = line.find(std::string("/") + library) != std::string::npos;
        std::cout << moment << ": " << library << (mapped ? " mapped" : " unmapped") << std::endl;
    }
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
    int status = host::appMain(4, arguments, "vantor", [] { return base::makeRef<shell::AppDelegate>(); });
    if (status != 0)
        return status;
    printMapped("launched");
    auto& lifter = cutout::SubjectLifter::shared();
    std::cout << "launched: subject model "
              << (lifter.isPreparing() || lifter.isModelLoadedForTesting() ? "loaded" : "not loaded") << std::endl;
    auto asset = av::Asset::open(argv[2]);
    if (!asset.hasValue()) {
        std::cerr << asset.error().toString() << std::endl;
        return 1;
    }
    printMapped("video opened");
    return 0;
}

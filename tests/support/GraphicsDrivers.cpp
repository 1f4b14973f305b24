#include "tests/support/GraphicsDrivers.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace testing_support {

void keepGraphicsDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string::npos)
                static_cast<std::vector<std::string>*>(found)->push_back(path);
            return 0;
        },
        &drivers);
    // Loaded already: this only takes a reference that is never given back.
    for (const auto& path : drivers)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace testing_support

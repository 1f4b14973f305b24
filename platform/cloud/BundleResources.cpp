/*
 * Builds the path without checking that the file exists. An empty VANTOR_BUNDLE counts as unset,
 * and /proc/self/exe links to the running executable.
 */
#include "platform/cloud/BundleResources.h"

#include <cstdlib>

namespace cloud {

std::filesystem::path bundleResource(std::string_view name)
{
    if (const char* bundle = std::getenv("VANTOR_BUNDLE"); bundle && *bundle)
        return std::filesystem::path(bundle) / name;
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return executable.parent_path() / "resources" / name;
}

} // namespace cloud

#include "editor/BundleAddresses.h"

#include <system_error>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"

namespace {

bool isRegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The file at `relative` inside the bundle, when it is one; a path leading out of the bundle names none.
std::optional<std::filesystem::path> bundleFile(
    const std::filesystem::path& bundle, const std::filesystem::path& relative)
{
    if (relative.empty() || relative.is_absolute())
        return std::nullopt;
    auto inside = base::Paths::resolveInside(bundle, relative);
    if (!inside || !isRegularFile(*inside))
        return std::nullopt;
    return inside;
}

} // namespace

std::string storedBundleAddress(std::string_view address, const std::filesystem::path& bundle)
{
    auto url = base::Url::parse(address);
    if (!url || !url->isFileUrl() || bundle.empty())
        return std::string(address);
    auto relative = std::filesystem::path(url->path()).lexically_normal().lexically_relative(bundle.lexically_normal());
    if (relative.empty() || *relative.begin() == ".." || !bundleFile(bundle, relative))
        return std::string(address);
    return std::string(kBundleAddressPrefix) + relative.generic_string();
}

std::string storedBundleAddress(std::string_view address)
{
    return storedBundleAddress(address, base::Bundle::mainResourcePath());
}

std::string currentBundleAddress(std::string_view stored, const std::filesystem::path& bundle)
{
    if (stored.starts_with(kBundleAddressPrefix)) {
        auto file = bundleFile(bundle, std::filesystem::path(stored.substr(kBundleAddressPrefix.size())));
        return file ? base::Url::fileUrl(*file).absoluteString() : std::string();
    }
    auto url = base::Url::parse(stored);
    if (!url || !url->isFileUrl())
        return std::string(stored);
    std::filesystem::path path = std::filesystem::path(url->path()).lexically_normal();
    if (bundleFile(bundle, path.lexically_relative(bundle.lexically_normal())))
        return std::string(stored);
    // Where the other bundle ended is not written down: the longest tail of the path, a folder and more, that
    // this bundle holds as a file is taken for the same content.
    std::vector<std::filesystem::path> parts(path.begin(), path.end());
    for (size_t first = 1; first + 2 <= parts.size(); ++first) {
        std::filesystem::path tail;
        for (size_t i = first; i < parts.size(); ++i)
            tail /= parts[i];
        if (auto file = bundleFile(bundle, tail))
            return base::Url::fileUrl(*file).absoluteString();
    }
    return std::string(stored);
}

std::string currentBundleAddress(std::string_view stored)
{
    return currentBundleAddress(stored, base::Bundle::mainResourcePath());
}

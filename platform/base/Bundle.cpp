/*
 * Looks up resource files beneath one folder and values in that folder's Info.json. The JSON is
 * read once, on construction, while file lookups go to the disk on each call. Absent files, keys
 * and values of the wrong type come back as empty results rather than errors.
 */
#include "platform/base/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"

namespace base {

namespace {

    // Asked for every bundle look-up (each object of a design names a dozen icons): read once, as the program's
    // place does not change while it runs.
    const std::filesystem::path& executableFolder()
    {
        static const std::filesystem::path folder = [] {
            std::error_code error;
            std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
            // Without the link, the working directory stands in; if that fails too, the path is
            // empty.
            if (error)
                return std::filesystem::current_path(error);
            return executable.parent_path();
        }();
        return folder;
    }

} // namespace

Bundle::Bundle(std::filesystem::path resourcePath)
    : m_resourcePath(std::move(resourcePath))
    , m_info(Json::object())
{
    // A missing Info.json is accepted silently, while a malformed one is logged. Either way m_info
    // stays an empty object, so later lookups find nothing.
    std::error_code error;
    if (!std::filesystem::exists(m_resourcePath / "Info.json", error))
        return;
    auto info = readJsonFile(m_resourcePath / "Info.json");
    if (info.hasValue() && info.value().is_object())
        m_info = std::move(info).value();
    else
        log("Bundle: Info.json is unreadable or not an object");
}

Bundle Bundle::main()
{
    return Bundle(mainResourcePath());
}

std::filesystem::path Bundle::mainResourcePath()
{
    const char* override = std::getenv("VANTOR_BUNDLE");
    // A variable set to an empty string counts as unset.
    if (override && *override)
        return override;
    return executableFolder() / "resources";
}

std::optional<std::filesystem::path> Bundle::pathForResource(
    std::string_view name, std::string_view extension, std::string_view subdirectory) const
{
    if (name.empty())
        return std::nullopt;
    std::string fileName(name);
    // The extension is given without its dot: "icon" and "png" in "images" become images/icon.png.
    if (!extension.empty())
        fileName += "." + std::string(extension);
    std::filesystem::path relative = std::filesystem::path(std::string(subdirectory)) / fileName;
    auto path = Paths::resolveInside(m_resourcePath, relative);
    std::error_code error;
    // A folder of that name does not count as a resource.
    if (!path || !std::filesystem::is_regular_file(*path, error))
        return std::nullopt;
    return path;
}

std::optional<Url> Bundle::urlForResource(
    std::string_view name, std::string_view extension, std::string_view subdirectory) const
{
    auto path = pathForResource(name, extension, subdirectory);
    if (!path)
        return std::nullopt;
    return Url::fileUrl(*path);
}

std::vector<std::filesystem::path> Bundle::pathsForResources(
    std::string_view extension, std::string_view subdirectory) const
{
    std::vector<std::filesystem::path> paths;
    std::filesystem::path folder = m_resourcePath;
    if (!subdirectory.empty()) {
        auto inside = Paths::resolveInside(m_resourcePath, std::string(subdirectory));
        if (!inside)
            return paths;
        folder = *inside;
    }
    std::error_code error;
    // Lists this folder only, not its subfolders. The error-code overloads keep a missing folder
    // from throwing, so it gives an empty list; an error midway ends the loop with the paths found
    // so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::string fileExtension = it->path().extension().string();
        // The path's extension includes its dot, hence the one added here. An empty extension
        // accepts every regular file.
        if (extension.empty() || fileExtension == "." + std::string(extension))
            paths.push_back(it->path());
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<Json> Bundle::infoValue(std::string_view key) const
{
    if (const Json* value = member(m_info, key))
        return *value;
    return std::nullopt;
}

std::optional<std::string> Bundle::infoString(std::string_view key) const
{
    const Json* value = member(m_info, key);
    // No conversion is made: a version written as the number 12 instead of "12" yields nothing.
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::string> Bundle::shortVersion() const
{
    return infoString("CFBundleShortVersionString");
}

std::optional<std::string> Bundle::buildVersion() const
{
    return infoString("CFBundleVersion");
}

std::optional<std::string> Bundle::bundleIdentifier() const
{
    return infoString("CFBundleIdentifier");
}

std::optional<std::string> Bundle::displayName() const
{
    // The fallback applies when the key is absent or not a string; an empty string is still
    // returned as the name.
    if (auto name = infoString("CFBundleDisplayName"))
        return name;
    return infoString("CFBundleName");
}

} // namespace base

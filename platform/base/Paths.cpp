#include "platform/base/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

    std::optional<std::filesystem::path> environmentPath(const char* name)
    {
        const char* value = std::getenv(name);
        // Relative values are ignored, as the XDG rules require, so data never lands in the working folder.
        if (!value || !*value || value[0] != '/')
            return std::nullopt;
        return std::filesystem::path(value);
    }

    // The app's own path settings are named on purpose, often from a shell in a project's folder: a relative one
    // means the folder under the working folder. Ignoring it would put the run's work into the default home, another
    // run's or another person's.
    std::optional<std::filesystem::path> settingPath(const char* name)
    {
        const char* value = std::getenv(name);
        if (!value || !*value)
            return std::nullopt;
        std::error_code error;
        auto absolute = std::filesystem::absolute(value, error);
        if (error)
            return std::nullopt;
        return absolute.lexically_normal();
    }

    std::filesystem::path userHome()
    {
        if (auto home = environmentPath("HOME"))
            return *home;
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            return entry->pw_dir;
        return std::filesystem::temp_directory_path();
    }

    std::filesystem::path ensureFolder(std::filesystem::path path)
    {
        // Failure shows up at the first file operation inside, where the caller gets the reason.
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
        return path;
    }

} // namespace

std::filesystem::path Paths::home()
{
    if (auto home = settingPath("VANTOR_HOME"))
        return ensureFolder(*home);
    if (auto data = environmentPath("XDG_DATA_HOME"))
        return ensureFolder(*data / "vantor");
    return ensureFolder(userHome() / ".local" / "share" / "vantor");
}

std::filesystem::path Paths::documents()
{
    return ensureFolder(home() / "Documents");
}

std::filesystem::path Paths::groupContainer()
{
    return ensureFolder(home() / "group");
}

std::filesystem::path Paths::caches()
{
    return ensureFolder(home() / "Library" / "Caches");
}

std::filesystem::path Paths::tmp()
{
    return ensureFolder(home() / "tmp");
}

std::filesystem::path Paths::photos()
{
    if (auto photos = settingPath("VANTOR_PHOTOS"))
        return ensureFolder(*photos);
    if (auto pictures = environmentPath("XDG_PICTURES_DIR"))
        return ensureFolder(*pictures / "Vantor");
    return ensureFolder(userHome() / "Pictures" / "Vantor");
}

Expected<void> Paths::checkHome(bool writable)
{
    auto check = [writable](const std::filesystem::path& folder) -> Expected<void> {
        auto fail = [&](const std::string& what) {
            return makeError(ErrorCode::PermissionDenied, "the data folder " + folder.string() + " " + what);
        };
        struct stat status { };
        if (::stat(folder.c_str(), &status) != 0)
            return fail(std::string("cannot be made (") + std::strerror(errno) + ")");
        if (!S_ISDIR(status.st_mode))
            return fail("is not a folder");
        if (::access(folder.c_str(), R_OK | X_OK) != 0)
            return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
        if (!writable)
            return {};
        std::string probe = (folder / ".write-check-XXXXXX").string();
        int fd = ::mkstemp(probe.data());
        if (fd < 0)
            return fail(std::string("cannot be written (") + std::strerror(errno) + ")");
        ::close(fd);
        ::unlink(probe.c_str());
        return {};
    };
    auto checked = check(home());
    if (checked.hasValue() && writable) {
        for (const auto& folder : { documents(), groupContainer(), tmp() }) {
            checked = check(folder);
            if (!checked.hasValue())
                break;
        }
    }
    if (checked.hasValue())
        return {};
    const char* source = settingPath("VANTOR_HOME") ? "VANTOR_HOME"
        : environmentPath("XDG_DATA_HOME")          ? "XDG_DATA_HOME"
                                                    : "HOME";
    return makeError(checked.error().code, checked.error().message + "; the home is taken from " + source);
}

std::optional<std::filesystem::path> Paths::resolveInside(
    const std::filesystem::path& root, const std::filesystem::path& relative)
{
    if (relative.empty() || relative.has_root_path())
        return std::nullopt;
    std::filesystem::path normal = relative.lexically_normal();
    if (normal.empty() || *normal.begin() == "..")
        return std::nullopt;
    std::filesystem::path candidate = root / normal;
    // Links in the existing part of the path may point anywhere; compare where they really lead.
    std::error_code error;
    std::filesystem::path realRoot = std::filesystem::weakly_canonical(root, error);
    if (error)
        return std::nullopt;
    // A root given with a trailing "/" would otherwise end in an empty element no candidate shares.
    if (realRoot.has_parent_path() && realRoot.filename().empty())
        realRoot = realRoot.parent_path();
    std::filesystem::path realCandidate = std::filesystem::weakly_canonical(candidate, error);
    if (error)
        return std::nullopt;
    auto rootEnd = std::mismatch(realRoot.begin(), realRoot.end(), realCandidate.begin(), realCandidate.end());
    if (rootEnd.first != realRoot.end())
        return std::nullopt;
    return candidate;
}

} // namespace base

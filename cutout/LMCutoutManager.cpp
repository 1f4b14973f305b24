#include "cutout/LMCutoutManager.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Date.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "shell/NotificationNames.h"

namespace {

// Bytes are written here first, so a cut-out file only ever appears complete.
constexpr std::string_view kTemporaryPrefix = ".cutout-";

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += size_t(count);
    }
    return true;
}

// A flushed private file holding the bytes, or nothing with errno set.
std::optional<std::string> writeTemporaryFile(
    const std::filesystem::path& folder, const std::vector<std::uint8_t>& bytes)
{
    std::string pattern = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::nullopt;
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        errno = error;
        return std::nullopt;
    }
    return pattern;
}

} // namespace

base::SharedInstance<LMCutoutManager>& LMCutoutManager::sharedInstance()
{
    static base::SharedInstance<LMCutoutManager> instance(
        [] { return std::shared_ptr<LMCutoutManager>(new LMCutoutManager); });
    return instance;
}

LMCutoutManager& LMCutoutManager::shared()
{
    return sharedInstance().get();
}

base::SharedInstance<LMCutoutManager>::Registration LMCutoutManager::installFresh()
{
    return sharedInstance().installFresh();
}

LMCutoutManager::LMCutoutManager()
{
    makeFolder();
}

void LMCutoutManager::makeFolder()
{
    std::filesystem::path folder = base::Paths::documents() / kCutoutsPath;
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        std::filesystem::create_directories(folder, error);
    // Temporary files of a save that was cut short would count as cut-outs.
    if (auto names = base::listDirectory(folder); names.hasValue()) {
        for (const auto& name : names.value()) {
            if (name.starts_with(kTemporaryPrefix))
                std::filesystem::remove(folder / name, error);
        }
    }
    m_baseURL = folder;
}

std::optional<std::filesystem::path> LMCutoutManager::pathOf(std::string_view fileName) const
{
    if (!m_baseURL || fileName.empty() || fileName == "." || fileName == ".."
        || fileName.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return std::nullopt;
    return *m_baseURL / fileName;
}

std::optional<std::filesystem::path> LMCutoutManager::write(
    const std::filesystem::path& folder, const gfx::Image& image)
{
    auto png = gfx::encodePng(image);
    if (!png.hasValue())
        return std::nullopt;
    auto temporary = writeTemporaryFile(folder, png.value());
    if (!temporary) {
        base::log("cannot write a cut-out: ", std::strerror(errno));
        return std::nullopt;
    }
    // link() takes the name only when nobody has it, so two cut-outs of one millisecond never share a file.
    std::optional<std::filesystem::path> saved;
    for (std::int64_t milliseconds = base::Date::now().millisecondsSince1970();; ++milliseconds) {
        std::filesystem::path candidate = folder / (std::to_string(milliseconds) + ".png");
        if (::link(temporary->c_str(), candidate.c_str()) == 0) {
            saved = candidate;
            break;
        }
        if (errno != EEXIST) {
            base::log("cannot write a cut-out: ", std::strerror(errno));
            break;
        }
    }
    ::unlink(temporary->c_str());
    return saved;
}

std::string LMCutoutManager::saveCutout(const Ref<gfx::Image>& image)
{
    if (!image || !m_baseURL)
        return {};
    auto saved = write(*m_baseURL, *image);
    if (!saved)
        return {};
    base::NotificationCenter::defaultCenter().post(shell::refreshCutoutsNotification);
    return saved->string();
}

void LMCutoutManager::saveCutoutInBackground(
    const Ref<gfx::Image>& image, std::function<void(const std::string&)> completion)
{
    auto finish = [completion = std::move(completion)](std::optional<std::filesystem::path> saved) mutable {
        base::DispatchQueue::main().async([completion = std::move(completion), saved] {
            if (saved)
                base::NotificationCenter::defaultCenter().post(shell::refreshCutoutsNotification);
            if (completion)
                completion(saved ? saved->string() : std::string());
        });
    };
    if (!image || !m_baseURL)
        return finish(std::nullopt);
    base::DispatchQueue::global().async(
        [folder = *m_baseURL, image, finish = std::move(finish)]() mutable { finish(write(folder, *image)); });
}

bool LMCutoutManager::deleteCutout(const std::optional<std::string>& fileName)
{
    if (!fileName)
        return false;
    auto path = pathOf(*fileName);
    if (!path)
        return false;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(*path, error)))
        return true;
    if (!std::filesystem::remove(*path, error) || error)
        return false;
    base::NotificationCenter::defaultCenter().post(shell::refreshCutoutsNotification);
    return true;
}

bool LMCutoutManager::cutoutFileNames() const
{
    if (!m_baseURL)
        return false;
    auto names = base::listDirectory(*m_baseURL);
    return names.hasValue() && !names.value().empty();
}

std::optional<std::vector<std::string>> LMCutoutManager::sortedCutoutFileNames() const
{
    if (!m_baseURL)
        return std::nullopt;
    auto names = base::listDirectory(*m_baseURL);
    if (!names.hasValue())
        return std::nullopt;
    // listDirectory sorts ascending by bytes, the plain text order.
    std::vector<std::string> sorted(names.value().rbegin(), names.value().rend());
    return sorted;
}

Ref<gfx::Image> LMCutoutManager::loadCutoutImage(const std::optional<std::string>& fileName) const
{
    if (!fileName)
        return nullptr;
    auto path = pathOf(*fileName);
    if (!path)
        return nullptr;
    auto image = gfx::decodeImageFile(*path);
    return image.hasValue() ? image.value() : nullptr;
}

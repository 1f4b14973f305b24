/*
 * Keeps cut-outs as PNG files in one folder. The only state is m_baseURL, set during construction
 * and just read afterwards, so the static helpers can do the slow work on worker threads with a
 * copy of the path. A save encodes the image, writes a temporary file and then links it under a
 * millisecond name, so that name never shows half a picture. File names given by callers pass
 * pathOf before they touch the disk, while a listing judges its entries with isCutoutFile. Change
 * notifications follow the disk work.
 */
#include "cutout/LMCutoutManager.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <span>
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

// write() may take only part of the buffer, so the loop goes on from the first unwritten byte: of
// 10000 bytes, a first count of 4096 leaves 5904 for the next call. An interrupted call is
// repeated, and an empty buffer succeeds without any call.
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
    // mkstemp replaces the six X's in place, so afterwards the pattern is the real path. The file
    // must lie in the target folder because link() cannot cross file systems.
    std::string pattern = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return std::nullopt;
    // mkstemp gives access to the owner alone, hence the wider mode. The flush comes before the
    // caller links the final name, so that name does not stand for bytes still waiting to be
    // written.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept at once, since close() and unlink() below may overwrite the errno that the caller logs.
    // A failed close supplies the error only when nothing failed earlier.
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

std::shared_ptr<LMCutoutManager> LMCutoutManager::makeShared()
{
    return std::shared_ptr<LMCutoutManager>(new LMCutoutManager);
}

LMCutoutManager::LMCutoutManager()
{
    makeFolder();
}

void LMCutoutManager::makeFolder()
{
    std::filesystem::path folder = base::Paths::documents() / kCutoutsPath;
    // With an error code these calls report failure without throwing, and the outcome is ignored:
    // a save into a folder that is still missing fails at its temporary file.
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
    // The explicit length 2 puts the NUL into the searched set, as it would cut the path short in
    // system calls. A name such as "../a.png" is refused for its slash.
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
    // A taken name moves on by one millisecond: with 1700000000123.png present, the cut-out
    // becomes 1700000000124.png. An error other than EEXIST ends the loop, as another number would
    // not cure it. Removing the temporary name afterwards leaves the linked file intact, since
    // both names stand for the same file.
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
    // Posted once the file is in place under its final name, so a listener that lists the folder
    // can find it.
    base::NotificationCenter::defaultCenter().post(shell::refreshCutoutsNotification);
    return saved->string();
}

void LMCutoutManager::saveCutoutInBackground(
    const Ref<gfx::Image>& image, std::function<void(const std::string&)> completion)
{
    // Both outcomes go through the main queue, even for a missing image, so the completion has one
    // path and one thread to reckon with.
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
    // The work holds its own copy of the folder and a reference to the image but not the manager,
    // so it does not depend on this object's lifetime.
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
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // present and is removed.
    if (!std::filesystem::exists(std::filesystem::symlink_status(*path, error)))
        return true;
    if (!std::filesystem::remove(*path, error) || error)
        return false;
    base::NotificationCenter::defaultCenter().post(shell::refreshCutoutsNotification);
    return true;
}

bool LMCutoutManager::isCutoutFile(const std::filesystem::path& folder, std::string_view name)
{
    // "<digits>.png", as a save names it.
    constexpr std::string_view kExtension = ".png";
    // A bare ".png" has to fail here, since all_of below would accept its empty stem.
    if (name.size() <= kExtension.size() || !name.ends_with(kExtension))
        return false;
    auto stem = name.substr(0, name.size() - kExtension.size());
    if (!std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Opened as the name itself: no link is followed, and a pipe cannot hold the open.
    auto path = folder / name;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info { };
    // The checks use the open descriptor rather than the path again, so size and bytes belong to
    // the same file. 64 bytes cover the PNG signature and the header chunk with the dimensions,
    // which together take 33.
    std::array<std::uint8_t, 64> head {};
    ssize_t count = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
        && std::uintmax_t(info.st_size) <= kMaximumCutoutBytes)
        count = ::read(fd, head.data(), head.size());
    ::close(fd);
    if (count <= 0)
        return false;
    std::span<const std::uint8_t> read(head.data(), size_t(count));
    return gfx::sniffImageFormat(read) == gfx::ImageFormat::Png
        && gfx::checkImageHeader(read, std::uintmax_t(info.st_size), kMaximumCutoutPixels).hasValue();
}

bool LMCutoutManager::cutoutFileNames() const
{
    // A folder that cannot be listed also gives false, so the result does not tell it from an
    // empty one.
    auto names = sortedCutoutFileNames();
    return names && !names->empty();
}

std::optional<std::vector<std::string>> LMCutoutManager::sortedCutoutFileNames() const
{
    if (!m_baseURL)
        return std::nullopt;
    auto names = base::listDirectory(*m_baseURL);
    if (!names.hasValue())
        return std::nullopt;
    // listDirectory sorts ascending by bytes, the plain text order.
    std::vector<std::string> sorted;
    // Text order matches time order only while the stamps have equally many digits. Each
    // digit-named PNG entry is opened for its check, so the cost grows with the folder.
    for (auto name = names.value().rbegin(); name != names.value().rend(); ++name) {
        if (isCutoutFile(*m_baseURL, *name))
            sorted.push_back(*name);
    }
    return sorted;
}

Ref<gfx::Image> LMCutoutManager::readCutout(const std::filesystem::path& path)
{
    // A file that cannot be read gives null silently; only a failed decode is logged.
    auto bytes = base::readRegularFile(path, kMaximumCutoutBytes);
    if (!bytes.hasValue())
        return nullptr;
    std::span<const std::uint8_t> data(
        reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size());
    auto image = gfx::decodeImageKeepingSource(data, kMaximumCutoutPixels);
    if (!image.hasValue()) {
        base::log("cannot read a cut-out: ", image.error().message);
        return nullptr;
    }
    return image.value();
}

Ref<gfx::Image> LMCutoutManager::loadCutoutImage(const std::optional<std::string>& fileName) const
{
    if (!fileName)
        return nullptr;
    auto path = pathOf(*fileName);
    return path ? readCutout(*path) : nullptr;
}

void LMCutoutManager::loadCutoutImageInBackground(
    const std::optional<std::string>& fileName, std::function<void(Ref<gfx::Image>)> completion) const
{
    // Resolved on the caller's thread, so the worker needs no member of the manager. A refused
    // name still passes through both queues, and its completion hears null there.
    auto path = fileName ? pathOf(*fileName) : std::nullopt;
    // The completion travels with the work, so that what it holds is released on the main thread.
    base::DispatchQueue::global().async([path, completion = std::move(completion)]() mutable {
        Ref<gfx::Image> image = path ? readCutout(*path) : nullptr;
        base::DispatchQueue::main().async([image, completion = std::move(completion)] {
            if (completion)
                completion(image);
        });
    });
}

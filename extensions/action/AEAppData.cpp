#include "extensions/action/AEAppData.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <istream>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/PercentEncoding.h"
#include "platform/base/Url.h"
#include "platform/base/Uuid.h"

namespace {

// Large enough that copying a video costs few calls.
constexpr std::size_t kCopyBufferBytes = 1 << 20;

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // Closes it; false when the close reported an error (for a written file: bytes may be lost).
    bool close()
    {
        int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd;
};

// The folder itself: a link in its place, or anything but a folder, opens nothing.
Descriptor openFolder(const std::filesystem::path& folder)
{
    return Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::vector<std::string> partialNames(int folder)
{
    std::vector<std::string> names;
    int listing = ::dup(folder);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.starts_with(AEAppData::kPartialPrefix))
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// What a hand-off that was killed left behind. A hand-off still writing holds a lock on its file, which stays.
void removeLeftPartials(int folder)
{
    for (const auto& name : partialNames(folder)) {
        Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file) {
            // A link under that name goes too (the link, not what it names).
            if (errno == ELOOP)
                ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, name.c_str(), 0);
    }
}

// Every byte of `data`, as long as there are no more than `maximumBytes`.
bool copyWithin(std::istream& data, int out, std::uintmax_t maximumBytes)
{
    std::vector<char> buffer(kCopyBufferBytes);
    std::uintmax_t copied = 0;
    while (data) {
        data.read(buffer.data(), std::streamsize(buffer.size()));
        auto count = std::size_t(data.gcount());
        copied += count;
        if (copied > maximumBytes)
            return false;
        if (count > 0 && !base::writeAll(out, std::string_view(buffer.data(), count)))
            return false;
    }
    return !data.bad();
}

constexpr int kNameAttempts = 8;

// A new partial file of a random name in the folder, made only when no such name exists and never through a link.
Descriptor createPartial(int folder, std::string& name)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = AEAppData::kPartialPrefix + base::Uuid::generate().toString();
        Descriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file || errno != EEXIST)
            return file;
    }
    return Descriptor();
}

// Gives an unnamed file a new partial name of the same kind; the name is left empty when it cannot.
bool namePartial(int folder, int file, std::string& name)
{
    auto self = "/proc/self/fd/" + std::to_string(file);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = AEAppData::kPartialPrefix + base::Uuid::generate().toString();
        // Linking a name never replaces one that exists.
        if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

} // namespace

AEAppData& AEAppData::shared()
{
    static AEAppData data;
    return data;
}

void AEAppData::setup(const std::string& appGroupIdentifier)
{
    m_appGroupID = appGroupIdentifier;
    m_baseURL.reset();
    std::error_code error;
    auto container = base::Paths::groupContainer();
    auto folder = container / kTempFolderPath;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error))) {
        std::filesystem::create_directories(container, error);
        std::filesystem::create_directory(folder, error);
    }
    auto opened = openFolder(folder);
    if (!opened)
        return;
    removeLeftPartials(opened.get());
    m_baseURL = folder;
}

std::optional<std::string> AEAppData::writeSharedFile(
    std::istream& data, const std::string& typeIdentifier, std::uintmax_t maximumBytes)
{
    if (!m_baseURL)
        return std::nullopt;
    // Everything below goes through the folder as opened now: it may have been swapped for a link since set-up.
    auto folder = openFolder(*m_baseURL);
    if (!folder)
        return std::nullopt;
    // The bytes go to a file without a name, so that a hand-off ended while it copies (by any signal) leaves
    // nothing behind; it is named only once whole. A file system without such files gets a named partial at
    // once, which the next run removes should this one be ended.
    Descriptor out(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    bool unnamed = bool(out);
    std::string partial;
    if (!unnamed && !(out = createPartial(folder.get(), partial)))
        return std::nullopt;
    // Held until the file has its name, so that the clean-up of another run leaves it alone.
    ::flock(out.get(), LOCK_EX);
    if (!copyWithin(data, out.get(), maximumBytes) || (unnamed && !namePartial(folder.get(), out.get(), partial))) {
        if (!partial.empty())
            ::unlinkat(folder.get(), partial.c_str(), 0);
        return std::nullopt;
    }
    // A rename replaces what was there (a link or another name of a file included) in one step.
    if (::renameat(folder.get(), partial.c_str(), folder.get(), kSharedFileName) != 0) {
        ::unlinkat(folder.get(), partial.c_str(), 0);
        return std::nullopt;
    }
    if (!out.close()) {
        ::unlinkat(folder.get(), kSharedFileName, 0);
        return std::nullopt;
    }
    auto url = base::Url::fileUrl(*m_baseURL / kSharedFileName).absoluteString();
    return "url=" + base::percentEncode(url, base::UrlAllowed::QueryItem)
        + "&type=" + base::percentEncode(typeIdentifier, base::UrlAllowed::QueryItem);
}

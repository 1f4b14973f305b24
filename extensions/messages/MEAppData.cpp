#include "extensions/messages/MEAppData.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <random>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "extensions/messages/MEStickerListing.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/BitmapFile.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/StickerCellCopy.h"

namespace {

// An open folder, closed when the last holder lets go: the cell copy is written into the folder the sticker was
// read from, after the read, on another queue.
using OpenFolder = std::shared_ptr<const int>;

OpenFolder openFolder(int fd)
{
    return OpenFolder(new int(fd), [](const int* held) {
        ::close(*held);
        delete held;
    });
}

// The folder holding `file`, opened without following a link in its own name, so that a folder swapped for a link
// since the list was read leads nowhere rather than elsewhere.
base::Expected<OpenFolder> openFolderOf(const std::filesystem::path& file)
{
    auto folder = file.parent_path();
    auto above = folder.parent_path();
    int outer = ::open(above.empty() ? "." : above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (outer < 0)
        return base::makeError(base::ErrorCode::NotFound, std::strerror(errno), above.string());
    int inner = ::openat(outer, folder.filename().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    ::close(outer);
    if (inner < 0) {
        return base::makeError(error == ENOENT ? base::ErrorCode::NotFound : base::ErrorCode::Unsupported,
            error == ELOOP || error == ENOTDIR ? "not a folder of its own" : std::strerror(error), folder.string());
    }
    return openFolder(inner);
}

// The stamp of the regular file `name` in the open folder, not following a link.
base::Expected<gfx::FileStamp> stampAt(int folder, const std::string& name)
{
    struct stat status { };
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return base::makeError(base::ErrorCode::NotFound, "no such file", name);
    if (!S_ISREG(status.st_mode))
        return base::makeError(base::ErrorCode::Unsupported, "not a regular file", name);
    return gfx::FileStamp { std::uint64_t(status.st_size),
        std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec };
}

// The bytes of the regular file `name` in the open folder (a link is not followed, a pipe not waited on), at most
// kMaximumStickerBytes.
base::Expected<std::string> readStickerAt(int folder, const std::filesystem::path& file)
{
    int fd = ::openat(folder, file.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return base::makeError(base::ErrorCode::NotFound, std::strerror(errno), file.string());
    struct stat status { };
    std::string bytes;
    base::Expected<std::string> result
        = base::makeError(base::ErrorCode::InvalidArgument, "not a regular file", file.string());
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (std::uintmax_t(status.st_size) > MEAppData::kMaximumStickerBytes) {
            result = base::makeError(base::ErrorCode::TooLarge, "too large", file.string());
        } else {
            bytes.resize(size_t(status.st_size));
            ssize_t length = ::pread(fd, bytes.data(), bytes.size(), 0);
            if (length == ssize_t(bytes.size()))
                result = std::move(bytes);
            else
                result = base::makeError(base::ErrorCode::Io, "cannot read", file.string());
        }
    }
    ::close(fd);
    return result;
}

// The PNG file drawn with its longer side at most `longestSide` pixels.
base::Expected<Ref<gfx::Image>> readPng(
    int folder, const std::filesystem::path& file, int longestSide, std::int64_t maximumPixels)
{
    auto bytes = readStickerAt(folder, file);
    if (!bytes.hasValue())
        return bytes.error();
    std::span<const std::uint8_t> data(
        reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size());
    if (gfx::sniffImageFormat(data) != gfx::ImageFormat::Png)
        return base::makeError(base::ErrorCode::InvalidArgument, "not a PNG", file.string());
    auto image = gfx::decodeImageFitting(data, longestSide, maximumPixels);
    if (!image.hasValue())
        return base::makeError(image.error().code, image.error().toString(), file.string());
    return image.value();
}

// Puts the bytes in place by a rename inside the open folder, so a reader sees the old copy or the new one, but
// flushes nothing: a copy cut short by a power loss fails its checksum and is made again, so waiting on the disk
// for each buys nothing. Nothing is followed: the temporary file is made new, and the rename replaces a name.
bool replaceUnflushed(int folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand generator(std::random_device {}());
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = "." + name + ".";
        for (int i = 0; i < 6; ++i)
            temporary += kLetters[generator() % (sizeof kLetters - 1)];
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool written = base::writeAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    written = ::close(fd) == 0 && written && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
    if (!written)
        ::unlinkat(folder, temporary.c_str(), 0);
    return written;
}

// Writes the cell copy stamped with the sticker's version read before the sticker was, so that a sticker saved
// again while the copy was made does not match it. A copy that cannot be written costs only its remaking. The
// PNG copy of former versions goes with it.
void writeCellCopy(
    const OpenFolder& folder, const std::filesystem::path& copy, const Ref<gfx::Image>& image, gfx::FileStamp sticker)
{
    if (!replaceUnflushed(*folder, copy.filename().string(), gfx::encodeBitmapFile(image, sticker))) {
        std::cerr << "vantor-messages: cannot write " << copy.string() << ": " << std::strerror(errno) << std::endl;
        return;
    }
    ::unlinkat(*folder, (copy.stem().string() + ".png").c_str(), 0);
}

} // namespace

MEAppData& MEAppData::shared()
{
    static MEAppData data;
    return data;
}

void MEAppData::setup(const std::string& appGroupIdentifier)
{
    m_appGroupID = appGroupIdentifier;
    m_baseURL = base::Paths::home() / "group" / kProjectsPath;
}

std::vector<std::filesystem::path> MEAppData::stickerList() const
{
    return m_baseURL ? stickerList(*m_baseURL) : std::vector<std::filesystem::path> {};
}

std::vector<std::filesystem::path> MEAppData::stickerList(const std::filesystem::path& projects)
{
    return MEStickerListing().refresh(projects).stickers;
}

base::DispatchQueue& MEAppData::cellCopyWriter()
{
    static Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("vantor-messages.cell-copies");
    return *queue;
}

std::filesystem::path MEAppData::cellCopyOf(const std::filesystem::path& file)
{
    return file.parent_path() / (file.stem().string() + "-cell.bitmap");
}

Ref<gfx::Image> MEAppData::loadSticker(const std::filesystem::path& file, int longestSide)
{
    auto folder = openFolderOf(file);
    if (!folder.hasValue()) {
        std::cerr << "vantor-messages: " << folder.error().toString() << std::endl;
        return nullptr;
    }
    bool fromCopy = longestSide > 0 && longestSide <= gfx::kStickerCellSide;
    auto sticker = stampAt(*folder.value(), file.filename().string());
    auto copy = cellCopyOf(file);
    if (fromCopy && sticker.hasValue()) {
        auto image = gfx::readBitmapFileAt(*folder.value(), copy.filename(), sticker.value(), gfx::kStickerCellSide);
        if (image.hasValue())
            return gfx::scaledToFit(image.value(), longestSide);
    }
    auto image = readPng(*folder.value(), file, fromCopy ? gfx::kStickerCellSide : longestSide, kMaximumStickerPixels);
    if (!image.hasValue()) {
        std::cerr << "vantor-messages: " << image.error().toString() << std::endl;
        return nullptr;
    }
    if (!fromCopy)
        return image.value();
    if (sticker.hasValue()) {
        cellCopyWriter().async([folder = folder.value(), copy, image = image.value(), stamp = sticker.value()] {
            writeCellCopy(folder, copy, image, stamp);
        });
    }
    return gfx::scaledToFit(image.value(), longestSide);
}

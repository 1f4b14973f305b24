#include "extensions/messages/MEAppData.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/BitmapFile.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/StickerCellCopy.h"

namespace {

bool allDigits(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` inside the open projects folder is a sticker: a regular file (a link is not followed, a pipe is
// not waited on) of at most kMaximumStickerBytes whose PNG header is within the limits. One open, one fstat and
// one read of the header, by a path relative to the folder: the listing does this for every project.
bool isSticker(int projects, const std::string& name)
{
    int fd = ::openat(projects, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status { };
    bool sticker = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0
        && std::uintmax_t(status.st_size) <= MEAppData::kMaximumStickerBytes) {
        std::array<std::uint8_t, 64> head {};
        ssize_t length = ::pread(fd, head.data(), head.size(), 0);
        if (length > 0) {
            std::span<const std::uint8_t> read(head.data(), size_t(length));
            sticker = gfx::sniffImageFormat(read) == gfx::ImageFormat::Png
                && gfx::checkImageHeader(read, std::uintmax_t(status.st_size), MEAppData::kMaximumStickerPixels)
                       .hasValue();
        }
    }
    ::close(fd);
    return sticker;
}

// The PNG file drawn with its longer side at most `longestSide` pixels.
base::Expected<Ref<gfx::Image>> readPng(const std::filesystem::path& file, int longestSide, std::int64_t maximumPixels)
{
    auto bytes = base::readRegularFile(file, MEAppData::kMaximumStickerBytes);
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

// Puts the bytes in place by a rename, so a reader sees the old copy or the new one, but flushes nothing: a copy
// cut short by a power loss fails its checksum and is made again, so waiting on the disk for each buys nothing.
bool replaceUnflushed(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0644) == 0
        && base::writeAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    written = ::close(fd) == 0 && written && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}

// Writes the cell copy stamped with the sticker's version read before the sticker was, so that a sticker saved
// again while the copy was made does not match it. A copy that cannot be written costs only its remaking. The
// PNG copy of former versions goes with it.
void writeCellCopy(const std::filesystem::path& copy, const Ref<gfx::Image>& image, gfx::FileStamp sticker)
{
    if (!replaceUnflushed(copy, gfx::encodeBitmapFile(image, sticker))) {
        std::cerr << "vantor-messages: cannot write " << copy.string() << ": " << std::strerror(errno) << std::endl;
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(copy.parent_path() / (copy.stem().string() + ".png"), ignored);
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
    // One walk of the folder: the entry's type comes with its name, so no folder is looked up on its own.
    int folder = ::open(projects.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {};
    DIR* walk = ::fdopendir(folder);
    if (!walk) {
        ::close(folder);
        return {};
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(walk)) {
        std::string name = entry->d_name;
        if (!allDigits(name))
            continue;
        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems leave the type out: ask, without following a link.
            struct stat status { };
            directory = ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        if (directory)
            names.push_back(std::move(name));
    }
    // Project folders are named by their creation in milliseconds, all of one length: the newest sorts first.
    std::sort(names.begin(), names.end(), std::greater<>());
    std::vector<std::filesystem::path> stickers;
    stickers.reserve(names.size());
    for (const auto& name : names) {
        if (isSticker(folder, name + "/" + kStickerFile))
            stickers.push_back(projects / name / kStickerFile);
    }
    ::closedir(walk);
    return stickers;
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
    bool fromCopy = longestSide > 0 && longestSide <= gfx::kStickerCellSide;
    auto sticker = gfx::fileStampOf(file);
    auto copy = cellCopyOf(file);
    if (fromCopy && sticker.hasValue()) {
        auto image = gfx::readBitmapFile(copy, sticker.value(), gfx::kStickerCellSide);
        if (image.hasValue())
            return gfx::scaledToFit(image.value(), longestSide);
    }
    auto image = readPng(file, fromCopy ? gfx::kStickerCellSide : longestSide, kMaximumStickerPixels);
    if (!image.hasValue()) {
        std::cerr << "vantor-messages: " << image.error().toString() << std::endl;
        return nullptr;
    }
    if (!fromCopy)
        return image.value();
    if (sticker.hasValue()) {
        cellCopyWriter().async(
            [copy, image = image.value(), stamp = sticker.value()] { writeCellCopy(copy, image, stamp); });
    }
    return gfx::scaledToFit(image.value(), longestSide);
}

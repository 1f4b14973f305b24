#include "extensions/messages/MEStickerListing.h"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "extensions/messages/MEAppData.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

bool allDigits(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool withinStickerBytes(const struct stat& status)
{
    return status.st_size > 0 && std::uintmax_t(status.st_size) <= MEAppData::kMaximumStickerBytes;
}

} // namespace

MEStickerListing::Update MEStickerListing::refresh(const std::filesystem::path& projects)
{
    auto versionOf = [](const struct stat& status) {
        return Version { std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::uint64_t(status.st_size),
            std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
            std::int64_t(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec };
    };
    // Whether `name` inside the open projects folder is a sticker: a regular file (a link is not followed, a pipe
    // is not waited on) of at most kMaximumStickerBytes whose PNG header is within the limits. One open, one fstat
    // and one read of the header, by a path relative to the folder. The version kept is the opened file's own, so
    // the verdict stays with the file it was made of, even one put in place since its status was looked at.
    auto judge = [&](int folder, const std::string& name, Version looked) {
        ++m_stickersRead;
        Judged judged { looked, false };
        int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return judged;
        struct stat status { };
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            judged.version = versionOf(status);
            std::array<std::uint8_t, 64> head {};
            ssize_t length = withinStickerBytes(status) ? ::pread(fd, head.data(), head.size(), 0) : 0;
            if (length > 0) {
                std::span<const std::uint8_t> read(head.data(), size_t(length));
                judged.sticker = gfx::sniffImageFormat(read) == gfx::ImageFormat::Png
                    && gfx::checkImageHeader(read, std::uintmax_t(status.st_size), MEAppData::kMaximumStickerPixels)
                           .hasValue();
            }
        }
        ::close(fd);
        return judged;
    };

    Update update;
    std::unordered_map<std::string, Judged> seen;
    std::vector<std::string> listed;
    // One walk of the folder: the entry's type comes with its name, so no folder is looked up on its own.
    int folder = ::open(projects.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* walk = folder < 0 ? nullptr : ::fdopendir(folder);
    if (!walk && folder >= 0)
        ::close(folder);
    if (walk) {
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(walk)) {
            std::string name = entry->d_name;
            if (!allDigits(name))
                continue;
            bool directory = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                // Some file systems leave the type out: ask, without following a link.
                struct stat status { };
                directory
                    = ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
            }
            if (directory)
                names.push_back(std::move(name));
        }
        // Project folders are named by their creation in milliseconds, all of one length: the newest sorts first.
        std::sort(names.begin(), names.end(), std::greater<>());
        update.stickers.reserve(names.size());
        listed.reserve(names.size());
        for (auto& name : names) {
            // The sticker's own status, not its folder's: the cell copy written beside it moves the folder's times
            // without changing the sticker.
            std::string sticker = name + "/" + MEAppData::kStickerFile;
            struct stat status { };
            if (::fstatat(folder, sticker.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
                continue;
            Version version = versionOf(status);
            auto known = m_projects.find(name);
            Judged judged;
            if (known != m_projects.end() && known->second.version == version)
                judged = known->second;
            else if (!withinStickerBytes(status))
                judged = { version, false };
            else
                judged = judge(folder, sticker, version);
            if (judged.sticker) {
                if (known == m_projects.end() || !known->second.sticker || !(known->second.version == judged.version))
                    update.renewed.push_back(update.stickers.size());
                update.stickers.push_back(projects / name / MEAppData::kStickerFile);
                listed.push_back(name);
            }
            seen.emplace(std::move(name), judged);
        }
        ::closedir(walk);
    }
    // Names compare far faster than paths, which compare part by part: the list's own reader need not compare.
    update.listChanged = listed != m_listed || projects != m_projectsFolder;
    update.changed = update.listChanged || !update.renewed.empty();
    m_projects = std::move(seen);
    m_listed = std::move(listed);
    m_projectsFolder = projects;
    return update;
}

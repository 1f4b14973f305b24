#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// The listing of the projects' stickers, kept between looks so that looking again reads only the stickers whose
// file changed since (by its identity, size and times); a damaged sticker is judged once per version, as a sound
// one is. Owned by the sticker grid; used from one thread at a time (the grid hands it to a worker and back), the
// count of reads from any thread.
class MEStickerListing {
public:
    struct Update {
        // The sticker files, newest project first, as MEAppData::stickerList lists them.
        std::vector<std::filesystem::path> stickers;
        // The positions in `stickers` of the files that are new or changed since the last look.
        std::vector<size_t> renewed;
        // Whether `stickers` differ from the last look's.
        bool listChanged { false };
        // Whether `stickers` or any of their files differ from the last look.
        bool changed { false };
    };

    // Looks at the projects folder again. A project whose sticker is as it was costs one look at the file's
    // status, without opening it.
    Update refresh(const std::filesystem::path& projects);
    // How many sticker files were opened and judged, over every look.
    std::uint64_t stickersReadForTesting() const { return m_stickersRead.load(); }

private:
    // What tells one version of a sticker file from another: a file saved again by a rename is another file, one
    // written in place has its change time moved, which nothing can set back.
    struct Version {
        std::uint64_t device { 0 };
        std::uint64_t inode { 0 };
        std::uint64_t bytes { 0 };
        std::int64_t modifiedNanoseconds { 0 };
        std::int64_t changedNanoseconds { 0 };
        bool operator==(const Version&) const = default;
    };
    struct Judged {
        Version version;
        bool sticker { false };
    };

    std::unordered_map<std::string, Judged> m_projects;
    // The folder looked at last and the names of the projects listed then, newest first.
    std::filesystem::path m_projectsFolder;
    std::vector<std::string> m_listed;
    std::atomic<std::uint64_t> m_stickersRead { 0 };
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace kit {

// The web-image cache: decoded images in memory and the downloaded bytes on disk, both keyed by the
// image's URL (its absolute text) and both bounded, least recently used first out. Images nobody else
// holds any more (their screen has gone) stay within a smaller idle budget, trimmed as images are stored,
// and a memory warning drops the memory store of the shared cache. Disk entries are files
// named by the SHA-256 of the key in Library/Caches/images, so no key can name a path. The raw-byte store
// also keeps things that are not images (a collage's SVG layout) under any text key. Thread-safe: downloads
// store entries from worker threads.
class ImageCache {
public:
    struct Configuration {
        std::filesystem::path diskFolder;
        // Bytes of decoded pixels kept in memory.
        std::size_t memoryCostLimit { 64 * 1024 * 1024 };
        std::size_t diskSizeLimit { 256 * 1024 * 1024 };
        // Bytes of decoded pixels kept for images held by the cache alone.
        std::size_t idleMemoryCostLimit { 4 * 1024 * 1024 };
    };

    explicit ImageCache(Configuration);
    // $VANTOR_HOME/Library/Caches/images, folder fixed at first use.
    static ImageCache& shared();

    static std::string cacheKey(std::string_view url) { return std::string(url); }

    Ref<gfx::Image> imageFromMemory(const std::string& key);
    void storeImageInMemory(Ref<gfx::Image>, const std::string& key);

    std::optional<std::string> diskData(const std::string& key);
    base::Expected<void> storeDataToDisk(std::string_view bytes, const std::string& key);
    std::filesystem::path diskPath(const std::string& key) const;

    void removeEntry(const std::string& key);
    void clearMemory();
    void clearDisk();

    std::size_t memoryCost() const;
    std::size_t diskSize();

private:
    struct MemoryEntry {
        std::string key;
        Ref<gfx::Image> image;
        std::size_t cost;
    };
    struct DiskEntry {
        std::size_t bytes;
        std::uint64_t lastUse;
    };

    void evictMemoryLocked();
    void loadDiskIndexLocked();
    void evictDiskLocked();
    void forgetDiskFileLocked(const std::string& fileName);

    Configuration m_configuration;

    mutable std::mutex m_memoryMutex;
    std::size_t m_memoryCost { 0 };
    std::list<MemoryEntry> m_memory;
    std::unordered_map<std::string, std::list<MemoryEntry>::iterator> m_memoryIndex;

    std::mutex m_diskMutex;
    bool m_diskIndexLoaded { false };
    std::size_t m_diskBytes { 0 };
    std::uint64_t m_useCounter { 0 };
    std::unordered_map<std::string, DiskEntry> m_diskIndex;
};

} // namespace kit

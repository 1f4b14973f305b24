/*
 * Keeps pictures in memory and raw bytes on disk as two independent stores, each with its own
 * mutex, index and running byte total. Methods whose names end in Locked expect the caller to hold
 * the mutex of their store, and no method holds both at once. The memory store orders its entries
 * by place in a list, newest at the front, while the disk store gives each use a growing number.
 * The disk index is read from the folder on the first disk operation that needs it, and from then
 * on the totals and evictions rely on the index instead of the folder.
 */
#include "platform/kit/ImageCache.h"

#include <algorithm>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Image.h"
#include "platform/net/Digest.h"
#include "platform/ui/window/Application.h"

namespace kit {

namespace {

    // Eviction goes below the limit by this share so a full cache does not evict on every store.
    constexpr double kDiskTrimRatio = 0.8;

    // Four bytes per pixel, so 1000 by 500 costs 2,000,000. The sides are widened before
    // multiplying so that a large picture does not overflow int.
    std::size_t costOf(const gfx::Image& image)
    {
        return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
    }

    // The hex digest contains no dot, which is what lets the folder scan tell entries from
    // unfinished writes.
    std::string fileNameFor(const std::string& key)
    {
        return net::Digest::sha256Hex(key);
    }

} // namespace

// Does not touch the disk; the folder is read later by loadDiskIndexLocked().
ImageCache::ImageCache(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

ImageCache& ImageCache::shared()
{
    // Never destroyed: freeing every picture it holds one by one as the process ends would only cost time.
    static ImageCache& cache = *new ImageCache(Configuration { base::Paths::caches() / "images" });
    // Lives as long as the process, like the cache.
    static auto observer = base::NotificationCenter::defaultCenter().addObserver(
        ui::Application::kDidReceiveMemoryWarningNotification, [](const base::Notification&) { cache.clearMemory(); });
    (void)observer;
    return cache;
}

Ref<gfx::Image> ImageCache::imageFromMemory(const std::string& key)
{
    std::lock_guard lock(m_memoryMutex);
    auto found = m_memoryIndex.find(key);
    if (found == m_memoryIndex.end())
        return nullptr;
    // Moves the entry to the front as the most recently used. Splicing relinks the list node
    // without moving it, so the iterator stored in the index stays valid.
    m_memory.splice(m_memory.begin(), m_memory, found->second);
    return found->second->image;
}

// A null image is ignored and leaves an existing entry alone. Otherwise the old entry for the key
// goes first, even if the new image then proves too large to keep, so a lookup cannot return the
// outdated picture.
void ImageCache::storeImageInMemory(Ref<gfx::Image> image, const std::string& key)
{
    if (!image)
        return;
    std::size_t cost = costOf(*image);
    std::lock_guard lock(m_memoryMutex);
    if (auto found = m_memoryIndex.find(key); found != m_memoryIndex.end()) {
        m_memoryCost -= found->second->cost;
        m_memory.erase(found->second);
        m_memoryIndex.erase(found);
    }
    // One image larger than the whole budget would only flush everything else.
    if (cost > m_configuration.memoryCostLimit)
        return;
    m_memory.push_front(MemoryEntry { key, std::move(image), cost });
    m_memoryIndex[key] = m_memory.begin();
    m_memoryCost += cost;
    // An image that only the cache holds counts as idle at once. With the default idle limit, a
    // 1200 by 1000 picture (4,800,000 bytes) is dropped again in this call unless someone else
    // holds a Ref to it.
    evictMemoryLocked();
}

// The first pass drops entries from the old end until the total fits, whether or not they are in
// use elsewhere. The second walks from newest to oldest and limits the idle ones.
void ImageCache::evictMemoryLocked()
{
    while (m_memoryCost > m_configuration.memoryCostLimit && !m_memory.empty()) {
        auto& last = m_memory.back();
        m_memoryCost -= last.cost;
        // The key belongs to the list entry, so the index must be cleared before the entry is
        // popped.
        m_memoryIndex.erase(last.key);
        m_memory.pop_back();
    }
    // Images only this cache holds: their screens have gone, and the disk has their bytes.
    std::size_t idleCost = 0;
    for (auto it = m_memory.begin(); it != m_memory.end();) {
        if (it->image.use_count() > 1) {
            ++it;
            continue;
        }
        idleCost += it->cost;
        if (idleCost <= m_configuration.idleMemoryCostLimit) {
            ++it;
            continue;
        }
        // A dropped image gives its cost back, so an older, smaller one may still fit. With a 4
        // MiB limit and idle images of 3, 2 and 1 MiB from the front, the 3 stays, the 2 would
        // make 5 and goes, and the 1 makes 4 and stays.
        idleCost -= it->cost;
        m_memoryCost -= it->cost;
        m_memoryIndex.erase(it->key);
        it = m_memory.erase(it);
    }
}

std::filesystem::path ImageCache::diskPath(const std::string& key) const
{
    return m_configuration.diskFolder / fileNameFor(key);
}

std::optional<std::string> ImageCache::diskData(const std::string& key)
{
    std::lock_guard lock(m_diskMutex);
    loadDiskIndexLocked();
    std::string name = fileNameFor(key);
    auto found = m_diskIndex.find(name);
    if (found == m_diskIndex.end())
        return std::nullopt;
    auto bytes = base::readFile(m_configuration.diskFolder / name, m_configuration.diskSizeLimit);
    // A file that cannot be read is taken out of the index and the total as well, so the next
    // lookup is a plain miss. The iterator found above is invalid after this.
    if (!bytes.hasValue()) {
        forgetDiskFileLocked(name);
        return std::nullopt;
    }
    // The use number lives in memory only; after a restart the order comes from the files' write
    // times again.
    found->second.lastUse = ++m_useCounter;
    return std::move(bytes).value();
}

base::Expected<void> ImageCache::storeDataToDisk(std::string_view bytes, const std::string& key)
{
    // Refused before anything changes, so an earlier entry for the same key stays.
    if (bytes.size() > m_configuration.diskSizeLimit)
        return base::makeError(base::ErrorCode::TooLarge, "larger than the whole disk cache");
    std::lock_guard lock(m_diskMutex);
    loadDiskIndexLocked();
    std::error_code ignored;
    std::filesystem::create_directories(m_configuration.diskFolder, ignored);
    std::string name = fileNameFor(key);
    // A failed write returns here, before the index and the total are touched. An error from
    // creating the folder is ignored above because the write would fail as well.
    RETURN_IF_ERROR(base::writeFileAtomically(m_configuration.diskFolder / name, bytes));
    // Replacing an entry takes its old size off the total first: 300 bytes over 100 adds only 200.
    if (auto found = m_diskIndex.find(name); found != m_diskIndex.end())
        m_diskBytes -= found->second.bytes;
    m_diskIndex[name] = DiskEntry { bytes.size(), ++m_useCounter };
    m_diskBytes += bytes.size();
    evictDiskLocked();
    return {};
}

void ImageCache::loadDiskIndexLocked()
{
    if (m_diskIndexLoaded)
        return;
    // Set before the scan so that it runs once, even when the folder does not exist yet and the
    // index starts empty.
    m_diskIndexLoaded = true;
    std::error_code error;
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_configuration.diskFolder, error)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError))
            continue;
        auto name = entry.path().filename().string();
        // Left over from a write that never finished.
        if (name.find('.') != std::string::npos)
            continue;
        auto size = entry.file_size(entryError);
        auto time = entry.last_write_time(entryError);
        if (entryError)
            continue;
        files.emplace_back(time, name);
        m_diskIndex[name] = DiskEntry { static_cast<std::size_t>(size), 0 };
        m_diskBytes += static_cast<std::size_t>(size);
    }
    // Files from earlier runs count as used in the order they were written.
    std::sort(files.begin(), files.end());
    for (const auto& [time, name] : files)
        m_diskIndex[name].lastUse = ++m_useCounter;
    // The folder may already exceed the limit, for instance when an earlier run used a higher one.
    evictDiskLocked();
}

void ImageCache::evictDiskLocked()
{
    if (m_diskBytes <= m_configuration.diskSizeLimit)
        return;
    std::vector<std::pair<std::uint64_t, std::string>> byUse;
    // The names are copied out because forgetting a file erases from the index, which must not
    // happen while looping over it.
    for (const auto& [name, entry] : m_diskIndex)
        byUse.emplace_back(entry.lastUse, name);
    std::sort(byUse.begin(), byUse.end());
    // With the default limit of 256 MiB, eviction starts above 256 and stops at about 204.8.
    auto target = static_cast<std::size_t>(static_cast<double>(m_configuration.diskSizeLimit) * kDiskTrimRatio);
    for (const auto& [use, name] : byUse) {
        if (m_diskBytes <= target)
            break;
        forgetDiskFileLocked(name);
    }
}

// The entry leaves the index even if the file could not be deleted. Such a file is not counted
// again until a later run scans the folder.
void ImageCache::forgetDiskFileLocked(const std::string& fileName)
{
    std::error_code ignored;
    std::filesystem::remove(m_configuration.diskFolder / fileName, ignored);
    if (auto found = m_diskIndex.find(fileName); found != m_diskIndex.end()) {
        m_diskBytes -= found->second.bytes;
        m_diskIndex.erase(found);
    }
}

void ImageCache::removeEntry(const std::string& key)
{
    {
        // This lock ends with the block, so memory lookups do not wait for the disk work below.
        std::lock_guard lock(m_memoryMutex);
        if (auto found = m_memoryIndex.find(key); found != m_memoryIndex.end()) {
            m_memoryCost -= found->second->cost;
            m_memory.erase(found->second);
            m_memoryIndex.erase(found);
        }
    }
    std::lock_guard lock(m_diskMutex);
    loadDiskIndexLocked();
    forgetDiskFileLocked(fileNameFor(key));
}

// Pictures still held elsewhere live on through their own Refs; only the cache's share is
// released.
void ImageCache::clearMemory()
{
    std::lock_guard lock(m_memoryMutex);
    m_memory.clear();
    m_memoryIndex.clear();
    m_memoryCost = 0;
}

// Removes the files the index knows, so names with a dot, which the scan skips, stay in the
// folder.
void ImageCache::clearDisk()
{
    std::lock_guard lock(m_diskMutex);
    loadDiskIndexLocked();
    std::vector<std::string> names;
    for (const auto& [name, entry] : m_diskIndex)
        names.push_back(name);
    for (const auto& name : names)
        forgetDiskFileLocked(name);
}

std::size_t ImageCache::memoryCost() const
{
    std::lock_guard lock(m_memoryMutex);
    return m_memoryCost;
}

// Not const, because the first call may scan the folder and evict before it can give the total.
std::size_t ImageCache::diskSize()
{
    std::lock_guard lock(m_diskMutex);
    loadDiskIndexLocked();
    return m_diskBytes;
}

} // namespace kit

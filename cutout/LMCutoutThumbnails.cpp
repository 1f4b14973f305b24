/*
 * Serves small images from a least-recently-used cache, checking the file's size and write time at
 * each request before trusting a copy. Both thumbnail() overloads build the same key and ask
 * kept(); on a miss they go through draw() and then keep(). The overload with a completion draws
 * on a worker but returns to the main queue to store and answer, so the list, index and pending
 * map need no lock.
 */
#include "cutout/LMCutoutThumbnails.h"

#include <algorithm>
#include <span>

#include "cutout/LMCutoutManager.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

std::optional<std::filesystem::file_time_type> changeTime(const std::filesystem::path& path, std::uintmax_t& bytes)
{
    std::error_code error;
    // Looks at the link itself rather than its target, so a link fails the regular-file test
    // below.
    auto status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return std::nullopt;
    bytes = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    auto changed = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return changed;
}

} // namespace

LMCutoutThumbnails::LMCutoutThumbnails(size_t capacity)
    : m_capacity(std::max<size_t>(capacity, 1))
{
}

LMCutoutThumbnails& LMCutoutThumbnails::shared()
{
    static LMCutoutThumbnails thumbnails;
    return thumbnails;
}

Ref<gfx::Image> LMCutoutThumbnails::downscaledForTesting(const Ref<gfx::Image>& image, int maximumPixels)
{
    return gfx::scaledToFit(image, maximumPixels);
}

Ref<gfx::Image> LMCutoutThumbnails::draw(const std::filesystem::path& path, int maximumPixels)
{
    auto bytes = base::readRegularFile(path, LMCutoutManager::kMaximumCutoutBytes);
    if (!bytes.hasValue())
        return nullptr;
    std::span<const std::uint8_t> data(
        reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size());
    auto small = gfx::decodeImageFitting(data, maximumPixels, LMCutoutManager::kMaximumCutoutPixels);
    return small.hasValue() ? small.value() : nullptr;
}

Ref<gfx::Image> LMCutoutThumbnails::kept(const std::string& key, const FileState& file)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return nullptr;
    auto entry = found->second;
    if (entry->file.bytes == file.bytes && entry->file.changed == file.changed) {
        // Splicing relinks the node without copying it, so the iterator held in m_index stays
        // valid.
        m_entries.splice(m_entries.begin(), m_entries, entry);
        return entry->image;
    }
    m_entries.erase(entry);
    m_index.erase(found);
    return nullptr;
}

void LMCutoutThumbnails::keep(const std::string& key, const FileState& file, const Ref<gfx::Image>& image)
{
    // A blocking request can finish while a worker draws the same key; replacing keeps one list
    // node per key.
    if (auto found = m_index.find(key); found != m_index.end()) {
        m_entries.erase(found->second);
        m_index.erase(found);
    }
    m_entries.push_front({ key, file, image });
    m_index[key] = m_entries.begin();
    while (m_entries.size() > m_capacity) {
        // The index goes first because its key is read from the entry about to be popped.
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
}

Ref<gfx::Image> LMCutoutThumbnails::thumbnail(
    const std::filesystem::path& folder, const std::string& fileName, int maximumPixels)
{
    auto path = folder / fileName;
    FileState file;
    auto changed = changeTime(path, file.bytes);
    if (!changed)
        return nullptr;
    file.changed = *changed;
    std::string key = path.string() + "\n" + std::to_string(maximumPixels);
    if (auto image = kept(key, file))
        return image;
    auto small = draw(path, maximumPixels);
    if (!small)
        return nullptr;
    // The state was read before drawing, so a file changed meanwhile mismatches at the next
    // request and is drawn again.
    keep(key, file, small);
    return small;
}

Ref<gfx::Image> LMCutoutThumbnails::thumbnail(
    const std::filesystem::path& folder, const std::string& fileName, int maximumPixels, Completion loaded)
{
    auto path = folder / fileName;
    FileState file;
    auto changed = changeTime(path, file.bytes);
    if (!changed) {
        base::DispatchQueue::main().async([loaded = std::move(loaded)] {
            if (loaded)
                loaded(nullptr);
        });
        return nullptr;
    }
    file.changed = *changed;
    std::string key = path.string() + "\n" + std::to_string(maximumPixels);
    // A hit never calls `loaded`; the caller must use the returned image.
    if (auto image = kept(key, file))
        return image;
    auto& waiting = m_pending[key];
    waiting.push_back(std::move(loaded));
    // Only the first waiter starts a draw; later ones just join its list.
    if (waiting.size() > 1)
        return nullptr;
    // The worker calls only the static draw(); members are touched after the expiry check on the
    // main queue.
    std::weak_ptr<int> alive = m_alive;
    base::DispatchQueue::global().async([this, alive, path, key, file, maximumPixels] {
        auto small = draw(path, maximumPixels);
        base::DispatchQueue::main().async([this, alive, key, file, small] {
            if (alive.expired())
                return;
            if (small)
                keep(key, file, small);
            // Taken out before the calls, since a completion may request again and alter
            // m_pending.
            auto waiting = std::move(m_pending[key]);
            m_pending.erase(key);
            for (auto& completion : waiting) {
                if (completion)
                    completion(small);
            }
        });
    });
    return nullptr;
}

// Leaves m_pending alone: draws under way still answer and keep their copies.
void LMCutoutThumbnails::removeAll()
{
    m_entries.clear();
    m_index.clear();
}

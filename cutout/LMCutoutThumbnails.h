#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// Small copies of the stored cut-outs for the rows and the grid, so that scrolling a long list decodes each
// file once instead of for every cell shown. A copy is made at the first request for a name and size and
// kept while the file keeps its size and time of change; the least recently used copies leave first. Files are
// read as the store reads them: never through a link, and only within the store's pixel limit, which is judged
// from the header. The picked cut-out itself is always read in full from the store. Main thread.
class LMCutoutThumbnails {
public:
    static constexpr size_t kDefaultCapacity = 400;
    using Completion = std::function<void(Ref<gfx::Image>)>;

    explicit LMCutoutThumbnails(size_t capacity = kDefaultCapacity);
    static LMCutoutThumbnails& shared();

    // The cut-out in `folder` drawn with its longer side at most `maximumPixels` (never enlarged); null for
    // a file that is missing or no cut-out. Decodes on the calling thread when no copy is kept.
    Ref<gfx::Image> thumbnail(const std::filesystem::path& folder, const std::string& fileName, int maximumPixels);
    // The kept copy, at once, when there is one. Otherwise null: the file is then drawn on a worker queue, the
    // copy kept, and `loaded` gets it (or null) on the main queue; requests for a copy being drawn wait for it.
    // This is what cells use, so that no decode holds the main thread.
    Ref<gfx::Image> thumbnail(
        const std::filesystem::path& folder, const std::string& fileName, int maximumPixels, Completion loaded);
    void removeAll();
    size_t count() const { return m_entries.size(); }

    // The image scaled so that its longer side is at most `maximumPixels`; the image itself when it is small
    // enough.
    static Ref<gfx::Image> downscaledForTesting(const Ref<gfx::Image>&, int maximumPixels);

private:
    struct FileState {
        std::uintmax_t bytes { 0 };
        std::filesystem::file_time_type changed;
    };
    struct Entry {
        std::string key;
        FileState file;
        Ref<gfx::Image> image;
    };

    // The kept copy when the file is still the one it was made from; a stale one is dropped.
    Ref<gfx::Image> kept(const std::string& key, const FileState&);
    void keep(const std::string& key, const FileState&, const Ref<gfx::Image>&);
    static Ref<gfx::Image> draw(const std::filesystem::path&, int maximumPixels);

    size_t m_capacity;
    // Most recently used first.
    std::list<Entry> m_entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
    // Copies being drawn, with who waits for each.
    std::unordered_map<std::string, std::vector<Completion>> m_pending;
    // Gone with the object, so that a copy drawn after it went is dropped.
    std::shared_ptr<int> m_alive { std::make_shared<int>(0) };
};

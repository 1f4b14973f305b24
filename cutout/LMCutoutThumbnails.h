#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <unordered_map>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// Small copies of the stored cut-outs for the rows and the grid, so that scrolling a long list decodes each
// file once instead of for every cell shown. A copy is made at the first request for a name and size and
// kept while the file keeps its size and time of change; the least recently used copies leave first. The
// picked cut-out itself is always read in full from the store. Main thread.
class LMCutoutThumbnails {
public:
    static constexpr size_t kDefaultCapacity = 400;

    explicit LMCutoutThumbnails(size_t capacity = kDefaultCapacity);
    static LMCutoutThumbnails& shared();

    // The cut-out in `folder` drawn with its longer side at most `maximumPixels` (never enlarged); null for
    // a file that is missing or no image.
    Ref<gfx::Image> thumbnail(const std::filesystem::path& folder, const std::string& fileName, int maximumPixels);
    void removeAll();
    size_t count() const { return m_entries.size(); }

    // The image scaled so that its longer side is at most `maximumPixels`; the image itself when it is small
    // enough.
    static Ref<gfx::Image> downscaled(const Ref<gfx::Image>&, int maximumPixels);

private:
    struct Entry {
        std::string key;
        std::uintmax_t bytes { 0 };
        std::filesystem::file_time_type changed;
        Ref<gfx::Image> image;
    };

    size_t m_capacity;
    // Most recently used first.
    std::list<Entry> m_entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

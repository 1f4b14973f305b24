#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace base {
class DispatchQueue;
}

// The sticker browser's view of the shared container: the "sticker.png" the app writes into each project
// folder under "projects", and its cell-size copy "sticker-cell.bitmap" beside it. It writes only that copy, for
// a sticker that lacks a sound one.
class MEAppData {
public:
    static constexpr const char* kProjectsPath = "projects";
    static constexpr const char* kStickerFile = "sticker.png";
    // The app keeps each sticker under this many bytes; a larger file is none of its stickers.
    static constexpr std::uintmax_t kMaximumStickerBytes = 512000;
    // A sticker is a project's picture, never larger than the largest picture the app works with (a 4096-pixel
    // square); one declaring more is none of the app's and is not decoded.
    static constexpr std::int64_t kMaximumStickerPixels = std::int64_t(4096) * 4096;

    static MEAppData& shared();

    // Resolves the container's "projects" folder; creates nothing.
    void setup(const std::string& appGroupIdentifier);
    // The sticker files, newest project first; empty without a folder.
    std::vector<std::filesystem::path> stickerList() const;
    // The listing itself: of the folders named by digits only (the app names projects by their creation in
    // milliseconds), those holding a regular "sticker.png" with a PNG header within the limits, in descending
    // order of name. Anything else in the folder (a preview project, a stray file, a link) is left out.
    static std::vector<std::filesystem::path> stickerList(const std::filesystem::path& projects);
    // The sticker file drawn with its longer side at most `longestSide` pixels; null (and a console line) for
    // a file that is gone, a link, too large, no PNG, damaged or declaring more than kMaximumStickerPixels,
    // which is judged from its header before anything is decoded. Any thread; not the main one, as it may write.
    // Up to gfx::kStickerCellSide pixels it is drawn from the cell copy beside the file (named as cellCopyOf says)
    // when that copy was drawn from this very version of the file (its size and time); a copy that is missing,
    // of another version, larger than a cell, a link or damaged is made again from the file, stamped with the
    // version read before the file was, so a sticker saved again meanwhile leaves it stale. The picture comes
    // back at once and the copy is written afterwards, on cellCopyWriter.
    static Ref<gfx::Image> loadSticker(const std::filesystem::path& file, int longestSide);
    // Where the cell copies are encoded, written and flushed, one at a time, after their cells are shown: off the
    // way to the first cells, and off the workers that decode the next ones.
    static base::DispatchQueue& cellCopyWriter();
    // "sticker-cell.bitmap" beside "sticker.png"; "<name>-cell.bitmap" beside any other "<name>.png".
    static std::filesystem::path cellCopyOf(const std::filesystem::path& file);

    const std::optional<std::string>& appGroupID() const { return m_appGroupID; }
    const std::optional<std::filesystem::path>& baseURL() const { return m_baseURL; }

private:
    std::optional<std::string> m_appGroupID;
    std::optional<std::filesystem::path> m_baseURL;
};

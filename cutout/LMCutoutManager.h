#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/SharedInstance.h"
#include "platform/gfx/Forward.h"

// The store of finished cut-outs: one PNG per cut-out in "cutouts" of the documents folder, named by the
// millisecond it was saved ("1700000000123.png"). The folder listing is the store; there is no index. One
// shared instance, made at first use and kept for the run. Operations are synchronous on the caller's thread
// (the main thread) and report failure only through their result. Every successful save and delete posts
// "LM_refreshCutoutsNotification" without object.
class LMCutoutManager : public base::SharedStore<LMCutoutManager> {
public:
    static constexpr std::string_view kCutoutsPath = "cutouts";
    // The most pixels a cut-out of the store may have: the cut-out of a 64-megapixel photo. A file declaring
    // more is none the app wrote and is neither listed nor decoded.
    static constexpr std::int64_t kMaximumCutoutPixels = std::int64_t(8192) * 8192;
    // Larger files are no PNG of that size that the app wrote.
    static constexpr std::size_t kMaximumCutoutBytes = std::size_t(512) << 20;

    // The cut-out folder; set by the constructor even when the folder could not be made.
    const std::optional<std::filesystem::path>& baseURL() const { return m_baseURL; }

    // Writes the image as PNG under a name no other cut-out has, and returns the file's path; the empty text
    // when there is no image, no PNG or the write fails.
    std::string saveCutout(const Ref<gfx::Image>&);
    // The same save with the PNG encode and the write on a worker queue, so the caller's thread is not held
    // while a large cut-out is encoded. The notification and then the completion (with the path, or the empty
    // text on failure) come on the main queue.
    void saveCutoutInBackground(const Ref<gfx::Image>&, std::function<void(const std::string&)> completion = {});
    // True when the file was removed or was not there; only a removal posts the notification.
    bool deleteCutout(const std::optional<std::string>& fileName);
    // True when the folder holds at least one cut-out.
    bool cutoutFileNames() const;
    // The cut-outs of the folder, newest first (descending text order of the 13-digit stamps); nothing when
    // the folder cannot be listed. Only what a save writes counts: a regular file (never a link, however it
    // is named) named by digits and ".png", holding a PNG header within kMaximumCutoutPixels. Anything else
    // in the folder (pipes, folders, text, empty files) is left out.
    std::optional<std::vector<std::string>> sortedCutoutFileNames() const;
    // Nothing for a missing name, file or image, a link under the name or a picture declaring more than
    // kMaximumCutoutPixels (refused from its header). Decodes on the caller's thread: screens use the
    // background load.
    Ref<gfx::Image> loadCutoutImage(const std::optional<std::string>& fileName) const;
    // The same load on a worker queue; the completion gets the image (or null) on the main queue.
    void loadCutoutImageInBackground(
        const std::optional<std::string>& fileName, std::function<void(Ref<gfx::Image>)> completion) const;
    // The cut-out file at `path` decoded within the store's limits; any thread.
    static Ref<gfx::Image> readCutout(const std::filesystem::path& path);
    // Whether `name` in `folder` is one of the store's cut-outs (see sortedCutoutFileNames); any thread.
    static bool isCutoutFile(const std::filesystem::path& folder, std::string_view name);

private:
    friend class base::SharedStore<LMCutoutManager>;
    // The instance of shared(): resolves the folder of the current home.
    static std::shared_ptr<LMCutoutManager> makeShared();
    LMCutoutManager();
    void makeFolder();
    // The path of a listed name, or nothing for a name that would lead out of the folder.
    std::optional<std::filesystem::path> pathOf(std::string_view fileName) const;
    // Encodes and writes under a free name; any thread.
    static std::optional<std::filesystem::path> write(const std::filesystem::path& folder, const gfx::Image&);

    std::optional<std::filesystem::path> m_baseURL;
};

#pragma once

#include <filesystem>
#include <functional>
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
class LMCutoutManager {
public:
    static LMCutoutManager& shared();
    // Makes shared() answer with an instance of its own, resolving the folder at first use, while the
    // registration lives, and drops the one made before. For tests, which switch homes between cases; nothing
    // may still hold the instance when the registration goes.
    [[nodiscard]] static base::SharedInstance<LMCutoutManager>::Registration installFresh();

    static constexpr std::string_view kCutoutsPath = "cutouts";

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
    // True when the folder holds at least one entry, whatever it is.
    bool cutoutFileNames() const;
    // Every entry of the folder, newest first (descending text order of the 13-digit stamps); nothing when
    // the folder cannot be listed.
    std::optional<std::vector<std::string>> sortedCutoutFileNames() const;
    // Nothing for a missing name, file or image.
    Ref<gfx::Image> loadCutoutImage(const std::optional<std::string>& fileName) const;

private:
    static base::SharedInstance<LMCutoutManager>& sharedInstance();
    LMCutoutManager();
    void makeFolder();
    // The path of a listed name, or nothing for a name that would lead out of the folder.
    std::optional<std::filesystem::path> pathOf(std::string_view fileName) const;
    // Encodes and writes under a free name; any thread.
    static std::optional<std::filesystem::path> write(const std::filesystem::path& folder, const gfx::Image&);

    std::optional<std::filesystem::path> m_baseURL;
};

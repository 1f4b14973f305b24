#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/photos/AuthorizationStatus.h"

namespace base {
class DispatchQueue;
}

namespace photos {

// The user's photo library as a folder ($VANTOR_PHOTOS, see base::Paths::photos()). Saving adds a new file
// under a name no other file has, and never replaces one; a file appears under its name only once it is
// completely written. Access follows the platform's authorisation states: the desktop has no prompt, so the
// state and the answer a request gets are settings (granted by default) that tests change to walk the
// refused paths. Called on the main thread; files are written on the library's own queue and completions
// come back on the main queue.
class PhotoLibrary {
public:
    // The process-wide library on base::Paths::photos().
    static PhotoLibrary& shared();

    // A library on a fixed folder; without one the folder is base::Paths::photos() at each save.
    explicit PhotoLibrary(std::optional<std::filesystem::path> folder = std::nullopt);
    ~PhotoLibrary();
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    std::filesystem::path folder() const;

    AuthorizationStatus authorizationStatus(AccessLevel) const;
    // Asks for access; while undetermined the answer set by setRequestAnswer() becomes the status.
    // The completion gets the status, on the main queue.
    void requestAuthorization(AccessLevel, std::function<void(AuthorizationStatus)> completion);
    // Settings standing in for the user's choice and the system's rules.
    void setAuthorizationStatusForTesting(AuthorizationStatus);
    void setRequestAnswer(AuthorizationStatus);

    // The completion gets the new file's path, or why nothing was saved (PermissionDenied without
    // authorisation, Unsupported for data that is no image or movie).
    using Completion = std::function<void(base::Expected<std::filesystem::path>)>;
    // PNG, JPEG, WebP or GIF data, stored byte for byte (a GIF stays animated).
    void saveImageData(std::vector<uint8_t> data, Completion);
    // Copies an MPEG-4 or QuickTime movie file into the library; the original stays where it is.
    void saveVideo(const std::filesystem::path& file, Completion);

private:
    using Writer = std::function<base::Expected<void>(const std::filesystem::path& temporaryPath)>;
    void save(const char* extension, Writer, Completion);

    std::optional<std::filesystem::path> m_folder;
    mutable std::mutex m_mutex;
    AuthorizationStatus m_status { AuthorizationStatus::Authorized };
    AuthorizationStatus m_requestAnswer { AuthorizationStatus::Authorized };
    Ref<base::DispatchQueue> m_queue;
};

} // namespace photos

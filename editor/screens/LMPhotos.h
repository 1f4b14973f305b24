#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace ui {
class ViewController;
}
namespace photos {
class PhotoLibrary;
}

// Writes the editor's results into the photo library (a folder, each save under a new name): image data,
// GIF data and video files. Asks for add-only access first and, when it is refused, shows the permission
// alert on the presenting screen. One shared instance for the run. Main thread; completions on the main
// queue.
class LMPhotos {
public:
    using Completion = std::function<void(bool success)>;

    static LMPhotos& shared();
    explicit LMPhotos(photos::PhotoLibrary&);

    void requestAddAccess(ui::ViewController* presenter, Completion);
    void saveImageData(bool granted, std::string data, Completion);
    void saveGIFData(bool granted, std::string data, Completion);
    void saveVideo(bool granted, const std::filesystem::path& file, Completion);
    void showPermissionAlert(ui::ViewController* presenter);

    static constexpr const char* kPermissionTitle = "Save failed!";
    static std::string permissionMessage();

private:
    // The process-wide library for shared(); a test's own library outlives the LMPhotos it makes.
    photos::PhotoLibrary& m_library;
};

#pragma once

#include <filesystem>
#include <optional>

#include "platform/base/Expected.h"

namespace base {

// Where the app keeps its data. Everything lives under home(): $VANTOR_HOME, else $XDG_DATA_HOME/vantor,
// else ~/.local/share/vantor. The environment is read on every call so tests can switch homes, and each
// folder is created when asked for. A relative $VANTOR_HOME or $VANTOR_PHOTOS names a folder under the working
// folder; relative XDG folders and $HOME are ignored, as the XDG rules say. Any thread.
class Paths {
public:
    static std::filesystem::path home();
    static std::filesystem::path documents();
    // The container shared with the app's extensions.
    static std::filesystem::path groupContainer();
    static std::filesystem::path caches();
    static std::filesystem::path tmp();
    // The photo library folder: $VANTOR_PHOTOS, else $XDG_PICTURES_DIR/Vantor, else ~/Pictures/Vantor.
    static std::filesystem::path photos();

    // Whether the home can hold the app's data: it and the folders under it that hold work (Documents, group,
    // tmp) are folders this process can read and, when `writable`, write (a file is made and removed in each).
    // The error names the folder, why, and where the home was taken from.
    static Expected<void> checkHome(bool writable);

    // root/relative, or nullopt when relative is absolute or would lead outside root, whether through ".."
    // or through a symbolic link. Missing parts of the path are allowed.
    static std::optional<std::filesystem::path> resolveInside(
        const std::filesystem::path& root, const std::filesystem::path& relative);
};

} // namespace base

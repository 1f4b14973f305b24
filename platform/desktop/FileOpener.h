#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Expected.h"

namespace desktop {

struct FileOpenerOptions {
    // The bus to find the portal on; none means the session bus of the environment.
    std::optional<std::string> busAddress;
    bool usePortal { true };
};

// Hands a file to the desktop: "Open with..." asks the user which program opens it, and "Show in folder" opens
// its folder in the file manager with the file picked out. Both go through the desktop portal's OpenURI
// (OpenFile with "ask", OpenDirectory), which gets the file itself as an open descriptor; without a portal
// xdg-open opens the file with its default program, or the folder. Programs are started without a shell. Each
// runs on a thread of its own (the portal may keep a dialog open) and completes on the main queue.
class FileOpener {
public:
    using Options = FileOpenerOptions;
    using Completion = std::function<void(base::Expected<void>)>;

    static void openWith(const std::filesystem::path&, Completion, Options = {});
    static void showInFolder(const std::filesystem::path&, Completion, Options = {});

    // The blocking forms.
    static base::Expected<void> openWithNowForTesting(const std::filesystem::path&, const Options&);
    static base::Expected<void> showInFolderNowForTesting(const std::filesystem::path&, const Options&);
    // The xdg-open command for the file, or for its folder.
    static std::vector<std::string> xdgOpenCommand(const std::filesystem::path&, bool folder);
};

} // namespace desktop

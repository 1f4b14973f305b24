#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

struct FileChooserRequest {
    std::string title { "Open" };
    // The one filter offered besides "All files": its name, its MIME types (for the portal) and its file name
    // patterns (for the dialog programs).
    std::string filterName;
    std::vector<std::string> mimeTypes;
    std::vector<std::string> patterns;
    bool multiple { false };
    // Where the dialog starts; none leaves it to the dialog.
    std::optional<std::filesystem::path> folder;
};

enum class FileChooserBackend { None, Portal, Zenity, Kdialog };

struct FileChooserAnswer {
    enum class Outcome {
        Chosen,
        Cancelled,
        // No desktop file chooser could be shown; `message` says why.
        Unavailable,
    };
    Outcome outcome { Outcome::Unavailable };
    FileChooserBackend backend { FileChooserBackend::None };
    std::vector<std::filesystem::path> files;
    std::string message;
    // Unavailable because this desktop has no chooser at all (no portal's file chooser, neither program
    // installed), rather than because one failed.
    bool noneInstalled { false };
};

struct FileChooserOptions {
    // The bus to find the portal on; none means the session bus of the environment.
    std::optional<std::string> busAddress;
    bool usePortal { true };
    // Dialog programs tried in this order after the portal.
    std::vector<std::string> programs { "zenity", "kdialog" };
};

// A desktop chooser that is open, owned by whoever asked for it. Closing it, or letting it go, takes the desktop's
// dialog away (the portal's request is closed, a dialog program ended) and its answer is dropped: nobody is left
// to take it. Lives on the main thread.
class FileChooserHandle {
public:
    // Shared with the thread the dialog runs on.
    struct State;

    explicit FileChooserHandle(std::shared_ptr<State>);
    ~FileChooserHandle();
    FileChooserHandle(const FileChooserHandle&) = delete;
    FileChooserHandle& operator=(const FileChooserHandle&) = delete;

    void close();

private:
    std::shared_ptr<State> m_state;
};

// The desktop's own file chooser: the desktop portal's FileChooser over the session bus, else the zenity or
// kdialog program when installed. The dialog runs on a thread of its own, so the app goes on drawing while
// it is open.
class FileChooser {
public:
    using Options = FileChooserOptions;

    // Shows the chooser; the completion gets the answer on the main queue unless the handle was closed first.
    [[nodiscard]] static std::unique_ptr<FileChooserHandle> open(
        FileChooserRequest, std::function<void(FileChooserAnswer)> completion, Options = {});
    // The same, blocking the calling thread until the user answered. `closing` is the state of an open() handle: once
    // it is closed, the dialog goes and the answer is Cancelled.
    static FileChooserAnswer choose(
        const FileChooserRequest&, const Options&, FileChooserHandle::State* closing = nullptr);

    // One way each; Unavailable when that way cannot show a chooser at all.
    static FileChooserAnswer chooseWithPortal(const FileChooserRequest&, const std::optional<std::string>& busAddress,
        FileChooserHandle::State* closing = nullptr);
    static FileChooserAnswer chooseWithProgram(
        const FileChooserRequest&, const std::string& program, FileChooserHandle::State* closing = nullptr);

    // The command line that shows the chooser with a dialog program (zenity or kdialog).
    static std::vector<std::string> programArguments(const std::string& program, const FileChooserRequest&);
    // The paths a dialog program printed, one a line; anything but an absolute path is left out.
    static std::vector<std::filesystem::path> parseProgramOutput(std::string_view);
    // The path of a file:// URI (percent escapes decoded); none for any other URI.
    static std::optional<std::filesystem::path> pathFromFileUri(std::string_view);
};

} // namespace desktop

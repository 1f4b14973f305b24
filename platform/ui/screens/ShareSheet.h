#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/Image.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {

class Button;
class Label;
class TextField;
class View;

// One thing to share: a link or a text (copied), a file or an image (saved as a copy).
struct ShareItem {
    enum class Kind {
        Link,
        Text,
        File,
        Image,
    };

    Kind kind { Kind::Text };
    std::string text;
    std::filesystem::path file;
    Ref<gfx::Image> image;
    // The file name an image is saved under (".png" is added).
    std::string name;

    static ShareItem link(std::string url) { return { Kind::Link, std::move(url), {}, nullptr, {} }; }
    static ShareItem plainText(std::string text) { return { Kind::Text, std::move(text), {}, nullptr, {} }; }
    static ShareItem fileAt(std::filesystem::path path) { return { Kind::File, {}, std::move(path), nullptr, {} }; }
    static ShareItem imageNamed(Ref<gfx::Image> image, std::string name)
    {
        return { Kind::Image, {}, {}, std::move(image), std::move(name) };
    }
};

// Stands in for the platform's activity sheet: a sheet that copies the links and texts to the clipboard
// ("Copy Link"), puts a picture itself on the clipboard ("Copy Picture", PNG, or the GIF as it is), hands the
// file to another program the user picks ("Open With...") or shows it in its folder ("Show in Folder"), or
// saves a copy of the files and images into a folder the user names ("Save a Copy..."), never replacing a file
// that is there. A picture given as an image is written as a PNG into the app's scratch folder for the two
// desktop actions. When a desktop action fails the sheet stays and says why. The completion runs once, after the sheet
// is gone, with true when something was copied or saved and false when the user cancelled. On a pad it opens as a
// popover from its popover controller's source view. Main thread only.
class ShareSheet final : public ViewController {
public:
    using Completion = std::function<void(bool completed)>;

    static Ref<ShareSheet> create(std::vector<ShareItem>);
    explicit ShareSheet(std::vector<ShareItem>);
    ~ShareSheet() override;

    const std::vector<ShareItem>& items() const { return m_items; }
    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    // Where "Save a Copy" proposes to save: $XDG_DOWNLOAD_DIR, else ~/Downloads, else the home folder.
    static std::filesystem::path defaultFolder();
    const std::filesystem::path& folder() const { return m_folder; }

    // The desktop's ways: the desktop module's clipboard and file opener, which a test overrides.
    class DesktopActions {
    public:
        using Completion = std::function<void(base::Expected<void>)>;
        virtual ~DesktopActions() = default;
        virtual void copyData(std::vector<uint8_t> data, std::string mimeType, Completion);
        virtual void openWith(std::filesystem::path, Completion);
        virtual void showInFolder(std::filesystem::path, Completion);
    };
    static std::shared_ptr<DesktopActions> defaultDesktopActions();
    void setDesktopActionsForTesting(std::shared_ptr<DesktopActions> actions) { m_desktop = std::move(actions); }

    bool canCopy() const;
    bool canSave() const;
    // A still image or a PNG, JPEG or GIF file is among the items.
    bool canCopyPicture() const;
    // A file or image is among the items.
    bool canOpen() const;
    // The first file or image of the items as a file (an image written as a PNG into the scratch folder).
    base::Expected<std::filesystem::path> fileToOpen();
    void copyPicture();
    void openWithOtherApp();
    void showInFolder();
    // The sheet's actions, also run by its buttons: each dismisses the sheet and then completes.
    void copyToPasteboard();
    // Saves every file and image into the folder; on failure the sheet stays and shows why.
    base::Expected<std::vector<std::filesystem::path>> saveCopies(const std::filesystem::path& folder);
    void cancel();

    void loadView() override;
    void layoutSheet();

private:
    // Shown as a popover from its source (on a pad).
    bool isPopover() const;
    void finish(bool completed);
    void showSaveRow();
    void showError(const std::string&);
    // Runs a desktop action; success finishes the sheet with a toast, failure leaves it showing why.
    void runDesktopAction(std::function<void(DesktopActions::Completion)>, std::string toast);
    // Runs one of the desktop's file actions on the file to open; without one, shows why.
    using FileAction = void (DesktopActions::*)(std::filesystem::path, DesktopActions::Completion);
    void runOnFileToOpen(FileAction, std::string toast);

    std::vector<ShareItem> m_items;
    Completion m_completion;
    std::filesystem::path m_folder;
    Ref<View> m_box;
    Ref<Label> m_titleLabel;
    Ref<Label> m_errorLabel;
    Ref<Button> m_copyButton;
    Ref<Button> m_saveButton;
    Ref<Button> m_copyPictureButton;
    Ref<Button> m_openWithButton;
    Ref<Button> m_showInFolderButton;
    std::shared_ptr<DesktopActions> m_desktop;
    bool m_actionRunning { false };
    Ref<TextField> m_folderField;
    Ref<Button> m_confirmSaveButton;
    Ref<Button> m_cancelButton;
    bool m_finished { false };
};

} // namespace ui

/*
 * Builds a sheet of buttons from a list of share items and carries out the one tapped: copying
 * text or a picture, handing a file to the desktop, or saving copies into a folder. loadView picks
 * the rows from what the items hold, and layoutSheet stacks the visible ones. Successful actions
 * and cancel end in finish, which runs the completion at most once, while failures fill
 * m_errorLabel and leave the sheet open. Desktop actions answer through a callback, so
 * m_actionRunning holds off a second one until the first has answered.
 */
#include "platform/ui/screens/ShareSheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/desktop/Clipboard.h"
#include "platform/desktop/FileOpener.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/screens/ControllerLaidOutView.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Pasteboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace ui {

namespace {

    constexpr double kMargin = 8;
    constexpr double kRowHeight = 52;
    constexpr double kPadding = 16;
    // Caps the box outside a popover: a view 375 wide gives 375 - 2 * 8 = 359, while one wider
    // than 416 gives 400.
    constexpr double kMaxWidth = 400;
    constexpr double kPopoverWidth = 320;
    constexpr double kToastDuration = 1.5;

    Ref<Button> makeRowButton(const std::string& title, DynamicColor color)
    {
        auto button = Button::create(ButtonType::Custom);
        button->setTitle(title);
        button->setTitleColor(color);
        button->setTitleColor(color.withAlpha(0.4), ControlState::Highlighted);
        button->setTitleColor(DynamicColor::systemGray(), ControlState::Disabled);
        button->setTitleLabelFont(text::Font::systemFont(18));
        return button;
    }

    // A path inside `folder` named like `name` that does not exist yet: "name.ext", "name (1).ext", ...
    std::filesystem::path freePath(const std::filesystem::path& folder, const std::string& name)
    {
        // Splitting at the last dot puts the counter before the extension: when "a.tar.gz" is
        // taken, the stem is "a.tar" and the next try is "a.tar (1).gz".
        std::filesystem::path base(name);
        std::string stem = base.stem().string();
        std::string extension = base.extension().string();
        std::filesystem::path candidate = folder / name;
        for (int counter = 1; std::filesystem::exists(candidate); ++counter)
            candidate = folder / (stem + " (" + std::to_string(counter) + ")" + extension);
        return candidate;
    }

    // Adds the message to the window rather than to the sheet, so it stays visible while the sheet
    // is dismissed beneath it. The timer alone takes it away again.
    void showToast(Window& window, const std::string& message)
    {
        auto toast = Label::create();
        toast->setText(message);
        toast->setFont(text::Font::systemFont(15, text::FontWeight::Semibold));
        toast->setTextColor(gfx::Color::white());
        toast->setTextAlignment(text::TextAlignment::Center);
        toast->setBackgroundColor(gfx::Color::black().withAlpha(0.75));
        toast->layer().setCornerRadius(10);
        toast->setClipsToBounds(true);
        gfx::Size size = toast->intrinsicContentSize();
        // Leaves 16 on either side of the text and 8 above and below it.
        double width = size.width + 32;
        double height = size.height + 16;
        toast->setFrame({ window.bounds().midX() - width / 2, window.bounds().maxY() - 120, width, height });
        toast->setAccessibilityIdentifier("toast");
        window.addSubview(toast);
        // The timer must not keep the label alive: if the window has dropped it by then, the lock
        // fails and nothing is removed.
        WeakRef<View> weakToast = toast;
        if (auto* loop = base::RunLoop::main()) {
            loop->postAfter(kToastDuration, [weakToast] {
                if (auto toast = weakToast.lock())
                    toast->removeFromSuperview();
            });
        }
    }

} // namespace

// Tries XDG_DOWNLOAD_DIR, then Downloads under HOME, then HOME itself, and the current directory
// when HOME is unset. An empty variable counts as unset. The first is returned without a look at
// the disk; saveCopies checks whatever folder it is finally given.
std::filesystem::path ShareSheet::defaultFolder()
{
    if (const char* downloads = std::getenv("XDG_DOWNLOAD_DIR"); downloads && *downloads)
        return downloads;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return std::filesystem::current_path();
    std::filesystem::path candidate = std::filesystem::path(home) / "Downloads";
    // With an error code the check does not throw; a folder that cannot be examined is treated
    // like one that is not there, and HOME is used.
    std::error_code error;
    if (std::filesystem::is_directory(candidate, error))
        return candidate;
    return home;
}

// This and the next two methods pass the completion on to the desktop classes. The sheet reaches
// them through m_desktop, and the completion it gives comes from runDesktopAction.
void ShareSheet::DesktopActions::copyData(std::vector<uint8_t> data, std::string mimeType, Completion completion)
{
    desktop::Clipboard::copy(std::move(data), std::move(mimeType), std::move(completion));
}

void ShareSheet::DesktopActions::openWith(std::filesystem::path file, Completion completion)
{
    desktop::FileOpener::openWith(file, std::move(completion));
}

void ShareSheet::DesktopActions::showInFolder(std::filesystem::path file, Completion completion)
{
    desktop::FileOpener::showInFolder(file, std::move(completion));
}

std::shared_ptr<ShareSheet::DesktopActions> ShareSheet::defaultDesktopActions()
{
    return std::make_shared<DesktopActions>();
}

Ref<ShareSheet> ShareSheet::create(std::vector<ShareItem> items)
{
    return base::makeRef<ShareSheet>(std::move(items));
}

ShareSheet::ShareSheet(std::vector<ShareItem> items)
    : m_items(std::move(items))
    , m_folder(defaultFolder())
    , m_desktop(defaultDesktopActions())
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    // Replaces the style set above on a pad. The style alone does not bring the popover layout:
    // isPopover also wants a source view.
    if (Screen::main().idiom() == UserInterfaceIdiom::Pad)
        setModalPresentationStyle(ModalPresentationStyle::Popover);
}

ShareSheet::~ShareSheet() = default;

// One link or text among the items is enough, and an empty list gives false. copyToPasteboard uses
// the same two kinds, so the row shows only when there is something to gather.
bool ShareSheet::canCopy() const
{
    return std::any_of(m_items.begin(), m_items.end(),
        [](const ShareItem& item) { return item.kind == ShareItem::Kind::Link || item.kind == ShareItem::Kind::Text; });
}

bool ShareSheet::canSave() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const ShareItem& item) {
        return item.kind == ShareItem::Kind::File || item.kind == ShareItem::Kind::Image;
    });
}

bool ShareSheet::canCopyPicture() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const ShareItem& item) {
        if (item.kind == ShareItem::Kind::Image)
            return item.image != nullptr;
        if (item.kind != ShareItem::Kind::File)
            return false;
        // A file is judged by its first bytes, so a picture with a wrong or absent extension still
        // counts. Only the head is read here, as this runs while the view is being built;
        // copyPicture reads the whole file later.
        std::ifstream file(item.file, std::ios::binary);
        std::array<uint8_t, 16> head {};
        file.read(reinterpret_cast<char*>(head.data()), head.size());
        // Limits the span to the bytes really read: a 5-byte file is judged on 5 bytes, not on the
        // zeros filling the rest of the array.
        auto format = gfx::sniffImageFormat(std::span(head.data(), size_t(file.gcount())));
        return format == gfx::ImageFormat::Png || format == gfx::ImageFormat::Jpeg || format == gfx::ImageFormat::Gif;
    });
}

// The kinds that can be saved can also be opened, since fileToOpen turns a picture in memory into
// a PNG file first.
bool ShareSheet::canOpen() const
{
    return canSave();
}

// Yields the first item, in list order, that is a file or can be made into one. A file item is
// returned where it lies, without a copy; links, texts and images without pixels are passed over.
base::Expected<std::filesystem::path> ShareSheet::fileToOpen()
{
    for (auto& item : m_items) {
        if (item.kind == ShareItem::Kind::File)
            return item.file;
        if (item.kind != ShareItem::Kind::Image || !item.image)
            continue;
        // Another program reads it after this sheet is gone: each share gets a file of its own.
        std::error_code error;
        auto folder = base::Paths::tmp() / "Shared";
        std::filesystem::create_directories(folder, error);
        auto bytes = gfx::encodePng(*item.image);
        if (!bytes.hasValue())
            return bytes.error();
        // A picture without a name becomes "Image.png", or "Image (1).png" if an earlier share
        // left that one in the folder.
        auto target = freePath(folder, (item.name.empty() ? std::string("Image") : item.name) + ".png");
        // A failed write returns before the item is replaced, so it is still a picture and the
        // next tap tries again.
        RETURN_IF_ERROR(base::writeFile(
            target, std::string_view(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size())));
        // Kept as the file for the other way too, so both hand over the same file.
        item = ShareItem::fileAt(target);
        return target;
    }
    return base::makeError(base::ErrorCode::NotFound, "There is no file to open");
}

// Before loadView there is no label, and the message is dropped. Layout is requested because
// layoutSheet gives the label its height and moves the Cancel button down to make room.
void ShareSheet::showError(const std::string& message)
{
    if (!m_errorLabel)
        return;
    m_errorLabel->setText(message);
    view().setNeedsLayout();
}

// Starts the action and handles its answer: an error is shown and the sheet stays, a success shows
// the toast and finishes with true. The action must call its completion, since m_actionRunning
// stays set until then and further desktop actions are ignored.
void ShareSheet::runDesktopAction(std::function<void(DesktopActions::Completion)> action, std::string toast)
{
    if (m_finished || m_actionRunning || !action)
        return;
    // Set before the action starts, because the action may answer before it returns and the
    // callback has to be the one that clears the flag last.
    m_actionRunning = true;
    // An answer can come after the sheet is gone; the weak reference then makes the callback do
    // nothing.
    auto weakSelf = base::weakSelf(this);
    action([weakSelf, toast](base::Expected<void> result) {
        auto sheet = weakSelf.lock();
        if (!sheet)
            return;
        // Cleared ahead of the result check, so that after an error the user can tap a row again.
        sheet->m_actionRunning = false;
        if (!result.hasValue()) {
            sheet->showError(result.error().message);
            return;
        }
        // The window is looked up before finish, which starts taking the sheet off it. A sheet
        // without a window skips the toast but still finishes.
        if (auto* window = sheet->window())
            showToast(*window, toast);
        sheet->finish(true);
    });
}

// Copies one picture, the first in list order that qualifies. A picture in memory is encoded as
// PNG, while a file's bytes go out unchanged under the type found in them, so a GIF is still a GIF
// when pasted.
void ShareSheet::copyPicture()
{
    std::vector<uint8_t> data;
    std::string type;
    for (auto& item : m_items) {
        if (item.kind == ShareItem::Kind::Image && item.image) {
            auto png = gfx::encodePng(*item.image);
            if (!png.hasValue()) {
                // A picture that cannot be encoded ends the search with an error, whereas a file
                // that cannot be read is skipped in favour of the next item.
                showError(png.error().message);
                return;
            }
            data = std::move(png.value());
            type = "image/png";
            break;
        }
        if (item.kind != ShareItem::Kind::File)
            continue;
        auto bytes = base::readFile(item.file);
        if (!bytes.hasValue())
            continue;
        std::vector<uint8_t> fileData(bytes.value().begin(), bytes.value().end());
        switch (gfx::sniffImageFormat(fileData)) {
        case gfx::ImageFormat::Png:
            type = "image/png";
            break;
        case gfx::ImageFormat::Gif:
            type = "image/gif";
            break;
        case gfx::ImageFormat::Jpeg:
            type = "image/jpeg";
            break;
        default:
            // Continues the loop over the items, so a file of another format is passed by; the
            // breaks in the other cases leave only the switch and reach the assignment below it.
            continue;
        }
        data = std::move(fileData);
        break;
    }
    if (data.empty()) {
        showError("There is no picture to copy");
        return;
    }
    // Capturing this is enough because runDesktopAction calls the function before it returns. The
    // bytes are moved out on that call, so the function is good for one run only.
    runDesktopAction(
        [this, data = std::move(data), type](
            DesktopActions::Completion done) mutable { m_desktop->copyData(std::move(data), type, std::move(done)); },
        "Picture copied");
}

void ShareSheet::openWithOtherApp()
{
    runOnFileToOpen(&DesktopActions::openWith, "Opened");
}

void ShareSheet::showInFolder()
{
    runOnFileToOpen(&DesktopActions::showInFolder, "Shown in folder");
}

// Shared by the two rows that need a file on disk; they differ in the DesktopActions member and
// the toast. The file is settled first, so when there is none, its error is shown and no action
// starts.
void ShareSheet::runOnFileToOpen(FileAction action, std::string toast)
{
    auto file = fileToOpen();
    if (!file.hasValue()) {
        showError(file.error().message);
        return;
    }
    runDesktopAction([this, action, path = file.value()](
                         DesktopActions::Completion done) { ((*m_desktop).*action)(path, std::move(done)); },
        std::move(toast));
}

// Every way of closing from within the sheet ends here. The flag is set before anything else runs,
// so a second call, even one made from the completion, returns at once and the first result
// stands.
void ShareSheet::finish(bool completed)
{
    if (m_finished)
        return;
    m_finished = true;
    // Dismissal may drop the last other reference to the sheet; the copy held by the callback
    // keeps it alive until the completion has run.
    Ref<ViewController> protect = shared_from_this();
    auto completion = std::move(m_completion);
    auto done = [protect, completion, completed] {
        if (completion)
            completion(completed);
    };
    // While presented, the completion waits for the dismissal, so the caller can present another
    // screen from it. A sheet that was never presented reports at once.
    if (presentingViewController())
        dismiss(true, done);
    else
        done();
}

// Joins all links and texts in list order, one per line: a link "a" and a text "b" give "a\nb".
// Pictures and files are left out.
void ShareSheet::copyToPasteboard()
{
    if (m_finished || !canCopy())
        return;
    std::string text;
    for (auto& item : m_items) {
        if (item.kind != ShareItem::Kind::Link && item.kind != ShareItem::Kind::Text)
            continue;
        // Tests the text gathered so far, so there is no line break at the start, even when the
        // first item's text is empty.
        if (!text.empty())
            text += "\n";
        text += item.text;
    }
    Pasteboard::general().setString(text);
    if (auto* window = this->window())
        showToast(*window, "Copied");
    finish(true);
}

// Saves files and pictures in list order and stops at the first failure, returning its error with
// the sheet still open. Only when the loop has run through does the sheet remember the folder,
// show the toast and finish. Links and texts are passed over.
base::Expected<std::vector<std::filesystem::path>> ShareSheet::saveCopies(const std::filesystem::path& folder)
{
    std::error_code error;
    // The path may be typed by the user, so it is checked before anything is written; no folder is
    // created for it.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        auto failure = base::makeError(base::ErrorCode::NotFound, "No folder at " + folder.string());
        if (m_errorLabel) {
            m_errorLabel->setText(failure.message);
            view().setNeedsLayout();
        }
        return failure;
    }
    std::vector<std::filesystem::path> saved;
    for (auto& item : m_items) {
        if (item.kind == ShareItem::Kind::File) {
            // A name already taken in the folder gets a number: a second "a.pdf" is saved as "a
            // (1).pdf" and the first is left as it was. The copy option also refuses to overwrite.
            auto target = freePath(folder, item.file.filename().string());
            if (!std::filesystem::copy_file(item.file, target, std::filesystem::copy_options::none, error)) {
                auto failure = base::makeError(
                    base::ErrorCode::Io, "Could not save " + item.file.filename().string() + ": " + error.message());
                if (m_errorLabel) {
                    m_errorLabel->setText(failure.message);
                    view().setNeedsLayout();
                }
                return failure;
            }
            saved.push_back(target);
        } else if (item.kind == ShareItem::Kind::Image && item.image) {
            auto bytes = gfx::encodePng(*item.image);
            auto target = freePath(folder, (item.name.empty() ? std::string("Image") : item.name) + ".png");
            // The && keeps the write, and with it bytes.value(), from being reached when encoding
            // failed.
            bool written = bytes.hasValue()
                && base::writeFile(
                    target, std::string_view(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size()))
                       .hasValue();
            if (!written) {
                // Encoding and writing share this branch: a failed encoding passes on its own
                // error, a failed write gets one naming the target.
                auto failure = bytes.hasValue()
                    ? base::makeError(base::ErrorCode::Io, "Could not write " + target.string())
                    : bytes.error();
                if (m_errorLabel) {
                    m_errorLabel->setText(failure.message);
                    view().setNeedsLayout();
                }
                return failure;
            }
            saved.push_back(target);
        }
    }
    m_folder = folder;
    if (auto* window = this->window())
        showToast(*window, "Saved");
    finish(true);
    return saved;
}

void ShareSheet::cancel()
{
    finish(false);
}

// Swaps the save row for the folder field and its confirm button. The sheet grows by one row: 52
// go with the hidden button, 52 come with the field and 52 with the confirm button.
void ShareSheet::showSaveRow()
{
    m_folderField->setHidden(false);
    m_confirmSaveButton->setHidden(false);
    m_saveButton->setHidden(true);
    view().setNeedsLayout();
    m_folderField->becomeFirstResponder();
}

void ShareSheet::loadView()
{
    // The root view calls layoutSheet when it is laid out. It gets a weak reference, as the sheet
    // owns the view and a strong one would keep both alive for good.
    auto root = base::makeRef<ControllerLaidOutView<ShareSheet, &ShareSheet::layoutSheet>>(
        Screen::main().bounds(), weak_from_this());
    setView(root);
    // Decided once for the background and corners here, so the source view has to be set before
    // the view loads. layoutSheet asks again on each pass.
    bool popover = isPopover();
    if (!popover)
        root->setBackgroundColor(gfx::Color::black().withAlpha(0.2));
    else
        popoverPresentationController()->setBackgroundColor(DynamicColor::secondarySystemBackground());
    auto weakSelf = base::weakSelf(this);
    // The handlers below are stored in views the sheet owns, so they hold it weakly and lock it
    // only for the length of a call.
    auto self = [weakSelf] { return weakSelf.lock(); };
    auto tap = TapGestureRecognizer::create([self](GestureRecognizer& recognizer) {
        auto sheet = self();
        if (!sheet || recognizer.state() != GestureRecognizerState::Ended)
            return;
        // The box is a direct child of the root, so its frame and the tap's location are in the
        // same coordinates. Taps inside the box are left to its controls.
        if (!sheet->m_box->frame().contains(recognizer.location(&sheet->view())))
            sheet->cancel();
    });
    // The recognizer sits on the root and sees taps on the buttons too; without this it could
    // cancel the touches they need.
    tap->setCancelsTouchesInView(false);
    root->addGestureRecognizer(tap);

    m_box = View::create();
    DynamicBackground::set(*m_box, DynamicColor::secondarySystemBackground());
    // Outside a popover the box rounds its own corners; in one it fills the popover edge to edge
    // and stays square.
    m_box->layer().setCornerRadius(popover ? 0 : 13);
    m_box->setClipsToBounds(true);
    root->addSubview(m_box);

    m_titleLabel = Label::create();
    m_titleLabel->setText("Share");
    m_titleLabel->setFont(text::Font::systemFont(13, text::FontWeight::Semibold));
    m_titleLabel->setTextColor(DynamicColor::secondaryLabel());
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);
    m_box->addSubview(m_titleLabel);

    auto addRow
        = [&](Ref<Button>& button, const char* title, const char* identifier, bool shown, void (ShareSheet::*run)()) {
              // The button is made and added even when it is not shown, because layoutSheet reads
              // isHidden on every row and would otherwise meet a null pointer.
              button = makeRowButton(title, DynamicColor::systemBlue());
              if (identifier)
                  button->setAccessibilityIdentifier(identifier);
              button->setHidden(!shown);
              button->addAction(
                  [self, run](Control&) {
                      if (auto sheet = self())
                          (sheet.get()->*run)();
                  },
                  ControlEvent::TouchUpInside);
              m_box->addSubview(button);
          };
    addRow(m_copyButton, "Copy Link", nullptr, canCopy(), &ShareSheet::copyToPasteboard);
    addRow(m_copyPictureButton, "Copy Picture", "shareCopyPicture", canCopyPicture(), &ShareSheet::copyPicture);
    addRow(m_openWithButton, "Open With\xE2\x80\xA6", "shareOpenWith", canOpen(), &ShareSheet::openWithOtherApp);
    addRow(m_showInFolderButton, "Show in Folder", "shareShowInFolder", canOpen(), &ShareSheet::showInFolder);

    addRow(m_saveButton, "Save a Copy\xE2\x80\xA6", nullptr, canSave(), &ShareSheet::showSaveRow);

    // Return in the folder field and the confirm button both save into the folder it names.
    auto saveIntoFolder = [self](Control&) {
        if (auto sheet = self())
            (void)sheet->saveCopies(sheet->m_folderField->text());
    };
    m_folderField = TextField::create();
    m_folderField->setBorderStyle(TextBorderStyle::RoundedRect);
    m_folderField->setText(m_folder.string());
    m_folderField->setPlaceholder("Folder");
    m_folderField->setAccessibilityIdentifier("shareFolderField");
    m_folderField->traits().autocapitalization = TextAutocapitalization::None;
    m_folderField->setHidden(true);
    m_folderField->addAction(saveIntoFolder, ControlEvent::EditingDidEndOnExit);
    m_box->addSubview(m_folderField);

    m_confirmSaveButton = makeRowButton("Save", DynamicColor::systemBlue());
    m_confirmSaveButton->setHidden(true);
    m_confirmSaveButton->addAction(saveIntoFolder, ControlEvent::TouchUpInside);
    m_box->addSubview(m_confirmSaveButton);

    m_errorLabel = Label::create();
    m_errorLabel->setFont(text::Font::systemFont(13));
    m_errorLabel->setTextColor(DynamicColor::systemRed());
    // Zero means no limit on lines, so a long message wraps and layoutSheet measures the height it
    // needs.
    m_errorLabel->setNumberOfLines(0);
    m_errorLabel->setTextAlignment(text::TextAlignment::Center);
    m_box->addSubview(m_errorLabel);

    m_cancelButton = makeRowButton("Cancel", DynamicColor::systemBlue());
    m_cancelButton->setTitleLabelFont(text::Font::systemFont(18, text::FontWeight::Semibold));
    m_cancelButton->addAction(
        [self](Control&) {
            if (auto sheet = self())
                sheet->cancel();
        },
        ControlEvent::TouchUpInside);
    setEscapeButton(m_cancelButton);
    m_box->addSubview(m_cancelButton);

    // Lays out ahead of the first pass so that preferredContentSize already holds the real height
    // when the popover is sized.
    if (popover)
        layoutSheet();
}

// All three must hold: a popover controller, a source view still alive to anchor it, and a pad.
// Otherwise the sheet is drawn as a box at the foot of the screen.
bool ShareSheet::isPopover() const
{
    auto* popover = popoverPresentationController();
    return popover && popover->sourceView() && Screen::main().idiom() == UserInterfaceIdiom::Pad;
}

// Stacks the rows from the top, with y as the next free position; its final value is the box's
// height. For a file that is no picture, the title takes 40, three rows 156 and Cancel 52, making
// 248. Hidden rows take no space.
void ShareSheet::layoutSheet()
{
    if (!isViewLoaded())
        return;
    gfx::Rect bounds = view().bounds();
    bool popover = isPopover();
    // A popover is the box itself; elsewhere the box sits at the foot of the screen.
    double width
        = popover ? std::min(kPopoverWidth, bounds.width()) : std::min(kMaxWidth, bounds.width() - 2 * kMargin);
    // Padding applies to the title, field and error, while buttons span the full width: a box 320
    // wide leaves 320 - 2 * 16 = 288.
    double inner = width - 2 * kPadding;
    double y = 12;
    m_titleLabel->setFrame({ kPadding, y, inner, 20 });
    y += 28;
    for (auto* row : { m_copyButton.get(), m_copyPictureButton.get(), m_openWithButton.get(),
             m_showInFolderButton.get(), m_saveButton.get() }) {
        if (row->isHidden())
            continue;
        row->setFrame({ 0, y, width, kRowHeight });
        y += kRowHeight;
    }
    if (!m_folderField->isHidden()) {
        // The field is 36 high with 8 above and 8 below, which adds up to the 52 of a button row.
        m_folderField->setFrame({ kPadding, y + 8, inner, 36 });
        y += 52;
        m_confirmSaveButton->setFrame({ 0, y, width, kRowHeight });
        y += kRowHeight;
    }
    // An empty message takes no room, so the Cancel button follows directly after the rows until
    // there is an error.
    if (!m_errorLabel->text().empty()) {
        double height = m_errorLabel->sizeThatFits({ inner, 0 }).height;
        m_errorLabel->setFrame({ kPadding, y, inner, height });
        y += height + 8;
    }
    m_cancelButton->setFrame({ 0, y, width, kRowHeight });
    y += kRowHeight;
    if (popover) {
        m_box->setFrame({ 0, 0, width, y });
        // Rows shown or hidden since (the folder row, an error) change the popover's size.
        if (preferredContentSize() != m_box->bounds().size)
            setPreferredContentSize(m_box->bounds().size);
        return;
    }
    // Placed from the bottom up: in a view of 375 by 667, a box 359 wide and 248 high lands at x 8
    // and y 667 - 8 - 248 = 411. Rounding x keeps its left edge off fractional positions.
    m_box->setFrame({ std::round(bounds.midX() - width / 2), bounds.maxY() - kMargin - y, width, y });
}

} // namespace ui

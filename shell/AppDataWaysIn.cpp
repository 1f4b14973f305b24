#include <algorithm>
#include <cstring>
#include <system_error>

#include "extensions/action/AEAppData.h"
#include "media/GifMP4Writer.h"
#include "platform/av/Asset.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "platform/base/UrlComponents.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/HandOffFile.h"
#include "shell/MiniAppDelegate.h"
#include "shell/UIKitExtensions.h"

namespace shell {

namespace {

    constexpr std::string_view kMovieType = "public.movie";
    constexpr std::string_view kGifType = "com.compuserve.gif";
    // Hand-off files are photos, GIFs and short videos; the extension copies nothing larger.
    constexpr std::uintmax_t kMaximumHandOffBytes = AEAppData::kMaximumFileBytes;
    // Where the action extension leaves the file, inside the shared container.
    constexpr const char* kHandOffFolder = AEAppData::kTempFolderPath;
    constexpr const char* kHandOffName = AEAppData::kSharedFileName;

    bool startsWith(std::span<const std::uint8_t> bytes, size_t offset, std::string_view text)
    {
        return bytes.size() >= offset + text.size()
            && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
    }

    std::span<const std::uint8_t> spanOf(const std::string& bytes)
    {
        return { reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() };
    }

    // What a background read of the hand-off produced.
    struct HandOffResult {
        AppData::HandOffKind kind { AppData::HandOffKind::Unknown };
        Ref<gfx::Image> image;
        Ref<media::GifMP4Writer> gif;
        std::optional<std::string> error;
        // The picture claims more than a picture of its size can hold.
        bool tooLarge { false };
    };

    // The picture in the file, when what its header declares is within what the decoders take.
    std::optional<std::string> readIfWithinBudget(HandOffFile& file, HandOffResult& result)
    {
        auto picture = file.readPicture();
        if (!picture.hasValue()) {
            base::log("AppData.openPendingEditFile: ", picture.error().toString());
            result.tooLarge = picture.error().code == base::ErrorCode::TooLarge;
            return std::nullopt;
        }
        return std::move(picture.value());
    }

    HandOffResult readHandOff(const std::string& type)
    {
        HandOffResult result;
        std::error_code error;
        auto container = std::filesystem::canonical(base::Paths::groupContainer(), error);
        auto file
            = error ? std::nullopt : HandOffFile::open(container / kHandOffFolder, kHandOffName, kMaximumHandOffBytes);
        if (!file) {
            result.error = "cannot read the handed-over file";
            return result;
        }
        // Decided from the first bytes alone; the rest is read only for a kind that needs it, and an image only
        // once its header is within what the decoders take.
        result.kind = AppData::classifyHandOff(type, file->head());
        switch (result.kind) {
        case AppData::HandOffKind::Video: {
            auto target = AppData::tempVideoPath();
            std::filesystem::remove(target, error);
            if (error) {
                result.error = error.message();
                break;
            }
            // Copied from the descriptor already open, not from the file by name again.
            auto written = file->copyTo(target);
            if (!written.hasValue()) {
                result.error = written.error().message;
                break;
            }
            // Only a movie the editor can play opens: a playlist or a text file naming media, or a damaged
            // movie, handed over as a video would leave the editor empty.
            auto asset = av::Asset::open(target);
            if (!asset.hasValue() || !asset.value()->firstTrack(av::MediaType::Video))
                result.error = asset.hasValue() ? "no video in the handed-over movie" : asset.error().toString();
            break;
        }
        case AppData::HandOffKind::GIF: {
            auto bytes = readIfWithinBudget(*file, result);
            auto writer = bytes ? media::GifMP4Writer::create(spanOf(*bytes)) : nullptr;
            if (writer)
                result.gif = writer;
            else
                result.error = "not a readable GIF";
            break;
        }
        case AppData::HandOffKind::Image: {
            auto bytes = readIfWithinBudget(*file, result);
            auto image = bytes ? gfx::decodeImage(spanOf(*bytes)).valueOr(nullptr) : nullptr;
            if (image)
                result.image = image;
            else
                result.error = "not an image";
            break;
        }
        case AppData::HandOffKind::Unknown:
            // No image format starts this way, so no decoder would take it.
            result.error = "not an image";
            break;
        }
        return result;
    }

} // namespace

std::optional<std::filesystem::path> AppData::acceptedHandOffFile(const std::string& urlText)
{
    auto url = base::Url::parse(urlText);
    if (!url || !url->isFileUrl())
        return std::nullopt;
    std::error_code error;
    // The folder itself must be the container's: a "temp" that is a link would take the name elsewhere.
    auto folder = std::filesystem::canonical(base::Paths::groupContainer(), error) / kHandOffFolder;
    if (error || !std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)))
        return std::nullopt;
    auto expected = folder / kHandOffName;
    auto given = std::filesystem::weakly_canonical(std::filesystem::path(url->path()), error);
    if (error || given != expected)
        return std::nullopt;
    // The name itself must be the file: not a link to one elsewhere, nor a second name of another file.
    // hard_link_count reports an error as -1.
    auto status = std::filesystem::symlink_status(expected, error);
    if (error || !std::filesystem::is_regular_file(status) || std::filesystem::hard_link_count(expected, error) != 1)
        return std::nullopt;
    return expected;
}

AlertRequest AppData::handOffFailureAlert(bool tooLarge)
{
    return { "Cannot Open File",
        std::string(tooLarge ? "This file is too large to open."
                             : "This file is not a photo, GIF or video that can be edited."),
        { { "OK", AlertRequest::Action::Style::Default, {} } } };
}

AppData::HandOffKind AppData::classifyHandOff(std::string_view type, std::span<const std::uint8_t> head)
{
    if (type == kMovieType)
        return HandOffKind::Video;
    if (type == kGifType)
        return HandOffKind::GIF;
    if (startsWith(head, 0, "GIF8"))
        return HandOffKind::GIF;
    // ISO media (mp4, mov, m4v, 3gp): a "ftyp" box first; Matroska/WebM; AVI.
    if (startsWith(head, 4, "ftyp") && !startsWith(head, 8, "heic") && !startsWith(head, 8, "heix")
        && !startsWith(head, 8, "avif") && !startsWith(head, 8, "mif1"))
        return HandOffKind::Video;
    if (startsWith(head, 0, "\x1A\x45\xDF\xA3"))
        return HandOffKind::Video;
    if (startsWith(head, 0, "RIFF") && startsWith(head, 8, "AVI "))
        return HandOffKind::Video;
    if (gfx::sniffImageFormat(head) != gfx::ImageFormat::Unknown)
        return HandOffKind::Image;
    return HandOffKind::Unknown;
}

base::Hook<bool(AppData::EditorClosed)>& AppData::closeOpenEditor()
{
    static base::Hook<bool(EditorClosed)> hook;
    return hook;
}

void AppData::handlePendingEditFile(const std::optional<std::string>& url, const std::optional<std::string>& type)
{
    m_pendingEditFileUrl = url;
    m_pendingEditFileType = type;
    if (!url || url->empty() || !type || type->empty())
        return;
    if (!acceptedHandOffFile(*url)) {
        // Only the extension's own file in the shared container is opened; anything else is dropped.
        base::log("AppData.handlePendingEditFile: refused ", *url);
        m_pendingEditFileUrl.reset();
        m_pendingEditFileType.reset();
        return;
    }
    if (closeOpenEditor() && closeOpenEditor()(nullptr))
        return;
    auto* delegate = dynamic_cast<MiniAppDelegate*>(ui::Application::shared().delegate());
    if (!delegate || !delegate->window())
        return;
    ui::ViewController* root = delegate->window()->rootViewController();
    if (!root)
        return;
    // The file opens through the start screen's navigation controller: whatever covers it goes first. A screen
    // covering it shows it again as it leaves, and its appearance opens the file; an alert or a prompt over it
    // leaves it in view with no appearance to come, so the file is opened here once they are gone (an opening
    // already under way is not started twice).
    ui::NavigationController* startNavigation = nullptr;
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(root)) {
        startNavigation = navigation;
    } else {
        for (auto& child : root->children()) {
            if (auto* navigation = dynamic_cast<ui::NavigationController*>(child.get())) {
                startNavigation = navigation;
                break;
            }
        }
    }
    if (root->presentedViewController())
        dismissAll(*root, false);
    if (startNavigation && startNavigation->presentedViewController())
        dismissAll(*startNavigation, false);
    if (startNavigation && startNavigation->viewControllers().size() >= 2)
        startNavigation->popToRootViewController(false);
    if (root->presentedViewController() || (startNavigation && startNavigation->presentedViewController()))
        return;
    openPendingEditFile(startNavigation ? startNavigation : root);
}

void AppData::openPendingEditFile(ui::ViewController* screen)
{
    if (!m_pendingEditFileUrl || m_pendingEditFileUrl->empty() || !base::Url::parse(*m_pendingEditFileUrl))
        return;
    if (!m_pendingEditFileType || m_pendingEditFileType->empty() || m_handOffInFlight)
        return;
    ui::NavigationController* navigation = screen ? dynamic_cast<ui::NavigationController*>(screen) : nullptr;
    if (!navigation && screen)
        navigation = screen->navigationController();
    // Without a navigation controller nothing could open; the file waits for the next appearance.
    if (!navigation)
        return;
    WeakRef<ui::ViewController> weakNavigation = navigation->weak_from_this();
    std::string type = *m_pendingEditFileType;
    m_handOffInFlight = true;
    // The URL was accepted by name when it came (handlePendingEditFile); the read checks the file itself.
    base::DispatchQueue::global().async([this, type, weakNavigation] {
        auto result = std::make_shared<HandOffResult>(readHandOff(type));
        base::DispatchQueue::main().async([this, result, weakNavigation] {
            m_handOffInFlight = false;
            auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(weakNavigation.lock());
            if (result->error) {
                base::log("AppData.openPendingEditFile: ", *result->error);
                m_pendingEditFileUrl.reset();
                m_pendingEditFileType.reset();
                if (m_presentAlert)
                    m_presentAlert(navigation.get(), handOffFailureAlert(result->tooLarge));
                return;
            }
            if (!navigation)
                return;
            m_pendingEditFileUrl.reset();
            m_pendingEditFileType.reset();
            switch (result->kind) {
            case HandOffKind::Video:
                openEditorWithVideo(tempVideoURL(), LM_MODE::_DESIGN, navigation.get(), LM_EDIT_SOURCE_TYPE::_VIDEO);
                break;
            case HandOffKind::GIF: {
                kit::ProgressHud::show();
                WeakRef<ui::ViewController> weak = navigation;
                // Kept until it has finished: the conversion runs on after this returns.
                m_gifConverter = result->gif;
                m_gifConverter->convert(tempVideoPath(), [this, weak](bool done) {
                    kit::ProgressHud::dismiss();
                    m_gifConverter = nullptr;
                    auto target = std::dynamic_pointer_cast<ui::NavigationController>(weak.lock());
                    if (done && target)
                        openEditorWithVideo(tempVideoURL(), LM_MODE::_DESIGN, target.get(), LM_EDIT_SOURCE_TYPE::_GIF);
                });
                break;
            }
            case HandOffKind::Image:
                openImageWizard(result->image, std::nullopt, LM_MODE::_DESIGN, navigation.get());
                break;
            case HandOffKind::Unknown:
                break;
            }
        });
    });
}

} // namespace shell

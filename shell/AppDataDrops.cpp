#include <array>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "extensions/action/AEAppData.h"
#include "platform/av/Asset.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/gfx/EncodedPicture.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"

namespace shell {

namespace {

    // Drops are read and stored one after another: their answers come in the order they were dropped, and the
    // hand-off file each is written to is the same file.
    base::DispatchQueue& dropQueue()
    {
        static Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("dropped files");
        return *queue;
    }

    // Enough for every kind classifyHandOff tells apart.
    constexpr size_t kHeadBytes = 64;

    const char* handOffType(AppData::HandOffKind kind)
    {
        switch (kind) {
        case AppData::HandOffKind::Video:
            return "public.movie";
        case AppData::HandOffKind::GIF:
            return "com.compuserve.gif";
        case AppData::HandOffKind::Image:
            return "public.image";
        case AppData::HandOffKind::Unknown:
            break;
        }
        return "";
    }

    // A descriptor closed when it goes.
    class OpenFile {
    public:
        explicit OpenFile(const std::filesystem::path& file)
            : m_fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC))
        {
        }
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;
        ~OpenFile()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        int fd() const { return m_fd; }

    private:
        int m_fd;
    };

    // What the read off the main thread found; `failure` is the end of the sentence that names the file.
    struct DropRead {
        AppData::DroppedMedia media;
        // A picture's encoded bytes alone (a GIF's are media.gifData): what the home is handed, not the file they
        // came in.
        std::string picture;
        std::optional<std::string> failure;
    };

    DropRead readDropped(const std::filesystem::path& file)
    {
        DropRead read;
        read.media.file = file;
        OpenFile opened(file);
        struct stat info { };
        std::array<std::uint8_t, kHeadBytes> head {};
        ssize_t headBytes = -1;
        if (opened.fd() >= 0 && ::fstat(opened.fd(), &info) == 0) {
            do
                headBytes = ::pread(opened.fd(), head.data(), head.size(), 0);
            while (headBytes < 0 && errno == EINTR);
        }
        if (headBytes < 0) {
            read.failure = "cannot be read.";
            return read;
        }
        if (headBytes == 0) {
            read.failure = "is empty.";
            return read;
        }
        read.media.kind = AppData::classifyHandOff("", std::span(head).first(size_t(headBytes)));
        if (read.media.kind == AppData::HandOffKind::Unknown) {
            read.failure = "is not a photo, GIF or video that can be edited.";
            return read;
        }
        if (read.media.kind == AppData::HandOffKind::Video) {
            // Only a movie that plays goes on: a damaged one would leave the trim screen or the editor empty.
            auto asset = av::Asset::open(file);
            if (!asset.hasValue() || !asset.value()->firstTrack(av::MediaType::Video))
                read.failure = "is not a photo, GIF or video that can be edited.";
            return read;
        }
        // Only the picture is read, as far as its format says it goes, and its header is judged before its data.
        auto picture = gfx::readEncodedPicture(opened.fd(), std::uintmax_t(info.st_size));
        if (!picture.hasValue()) {
            base::log("AppData.openDroppedFile: ", picture.error().toString());
            switch (picture.error().code) {
            case base::ErrorCode::Io:
                read.failure = "cannot be read.";
                break;
            case base::ErrorCode::TooLarge:
                read.failure = "is too large to open.";
                break;
            default:
                read.failure = "is not a photo, GIF or video that can be edited.";
                break;
            }
            return read;
        }
        std::span<const std::uint8_t> bytes { reinterpret_cast<const std::uint8_t*>(picture.value().data()),
            picture.value().size() };
        auto image = gfx::decodeImage(bytes);
        if (!image.hasValue() || !image.value()) {
            read.failure = "is not a photo, GIF or video that can be edited.";
            return read;
        }
        read.media.image = image.value();
        if (read.media.kind == AppData::HandOffKind::GIF)
            read.media.gifData = std::move(picture.value());
        else
            read.picture = std::move(picture.value());
        return read;
    }

    // The screen in front, which presents the alert.
    ui::ViewController* frontScreen()
    {
        auto* window = ui::Application::shared().keyWindow();
        ui::ViewController* screen = window ? window->rootViewController() : nullptr;
        while (screen && screen->presentedViewController() && !screen->presentedViewController()->isBeingDismissed())
            screen = screen->presentedViewController();
        return screen;
    }

} // namespace

base::Hook<std::optional<std::string>(const AppData::DroppedMedia&)>& AppData::dropOnEditor()
{
    static base::Hook<std::optional<std::string>(const DroppedMedia&)> hook;
    return hook;
}

AlertRequest AppData::dropFailureAlert(const std::filesystem::path& file, std::string_view reason)
{
    std::string name = file.filename().empty() ? file.string() : file.filename().string();
    if (name.empty())
        name = file.parent_path().filename().string();
    return { "Cannot Open File", "\"" + name + "\" " + std::string(reason),
        { { "OK", AlertRequest::Action::Style::Default, {} } } };
}

void AppData::openDroppedFile(const std::filesystem::path& file)
{
    auto fail = [this, file](std::string_view reason) {
        base::log("AppData.openDroppedFile: ", file.string(), " ", reason);
        if (m_presentAlert)
            m_presentAlert(frontScreen(), dropFailureAlert(file, reason));
    };
    std::error_code error;
    auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status)) {
        fail("cannot be found.");
        return;
    }
    if (std::filesystem::is_directory(status)) {
        fail("is a folder. Drop a photo, GIF or video file instead.");
        return;
    }
    if (!std::filesystem::is_regular_file(status)) {
        fail("is not a file that can be opened.");
        return;
    }
    // The hand-off folder is made ready here: the copy into it runs on a worker.
    AEAppData::shared().setup(VantorEdition::appGroupID);
    dropQueue().async([this, file, fail] {
        auto read = std::make_shared<DropRead>(readDropped(file));
        base::DispatchQueue::main().async([this, read, fail] {
            if (read->failure) {
                fail(*read->failure);
                return;
            }
            if (dropOnEditor()) {
                if (auto answer = dropOnEditor()(read->media)) {
                    if (!answer->empty())
                        fail(*answer);
                    return;
                }
            }
            // The home takes it as a hand-off: a video is copied to where the hand-off tool leaves its file, a
            // picture's bytes are written there, so the one road opens it (and whatever covers the home goes first).
            dropQueue().async([this, read, fail] {
                auto& media = read->media;
                std::optional<std::string> query;
                if (media.kind == HandOffKind::Video) {
                    std::ifstream in(media.file, std::ios::binary);
                    if (in)
                        query = AEAppData::shared().writeSharedFile(in, handOffType(media.kind));
                } else {
                    std::istringstream in(
                        std::move(media.kind == HandOffKind::GIF ? read->media.gifData : read->picture));
                    query = AEAppData::shared().writeSharedFile(in, handOffType(media.kind));
                }
                auto folder = AEAppData::shared().baseURL();
                base::DispatchQueue::main().async([this, kind = media.kind, fail, stored = query.has_value(), folder] {
                    if (!stored || !folder) {
                        fail("cannot be read.");
                        return;
                    }
                    auto url = base::Url::fileUrl(*folder / AEAppData::kSharedFileName).absoluteString();
                    handlePendingEditFile(url, std::string(handOffType(kind)));
                });
            });
        });
    });
}

} // namespace shell

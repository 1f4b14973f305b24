/*
 * Takes a file dropped on the app from its path to an open screen. The path is checked first, then
 * a worker reads and classifies the contents, and the main queue offers the result to the editor's
 * hook. When the hook does not take it, a second worker copies the file into the shared hand-off
 * folder and the main queue opens it from there. A failure at any stage ends in the same log line
 * and alert, built from the file's name and a reason.
 */
#include <fstream>
#include <system_error>

#include "extensions/action/AEAppData.h"
#include "platform/av/Asset.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/MiniAppDelegate.h"

namespace shell {

namespace {

    // Enough for every kind classifyHandOff tells apart.
    constexpr size_t kHeadBytes = 64;

    // Unknown gives an empty type, but openDroppedFile does not get that far with one: readDropped
    // marks it as a failure.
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

    // What the read off the main thread found; `failure` is the end of the sentence that names the file.
    struct DropRead {
        AppData::DroppedMedia media;
        std::optional<std::string> failure;
    };

    // Runs on a worker and reports by value, touching no shared state. The cheap tests come first:
    // the head decides the kind, and only a picture that passes the header check is loaded whole.
    // A video leaves with its kind and path alone, without image or bytes.
    DropRead readDropped(const std::filesystem::path& file)
    {
        DropRead read;
        read.media.file = file;
        std::ifstream stream(file, std::ios::binary);
        std::string head(kHeadBytes, '\0');
        // A file shorter than the head sets both eof and fail, so eof counts as a successful read;
        // gcount then tells how much arrived. A 10-byte file gives a head of 10 bytes.
        bool readHead = stream && (stream.read(head.data(), std::streamsize(head.size())).good() || stream.eof());
        if (!readHead) {
            read.failure = "cannot be read.";
            return read;
        }
        if (stream.gcount() == 0) {
            read.failure = "is empty.";
            return read;
        }
        head.resize(size_t(stream.gcount()));
        std::span<const std::uint8_t> headBytes { reinterpret_cast<const std::uint8_t*>(head.data()), head.size() };
        read.media.kind = AppData::classifyHandOff("", headBytes);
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
        // A picture is read whole only once its header is within what the decoders take.
        std::error_code error;
        // The error_code form reports a file that vanished since the head was read, instead of
        // throwing inside the queued block.
        auto size = std::filesystem::file_size(file, error);
        if (error) {
            read.failure = "cannot be read.";
            return read;
        }
        auto check = gfx::checkImageHeader(headBytes, size);
        if (!check.hasValue()) {
            base::log("AppData.openDroppedFile: ", check.error().toString());
            read.failure = "is too large or damaged to open.";
            return read;
        }
        std::string bytes = head;
        bytes.resize(size_t(size));
        // The stream already stands after the head, so only the rest is read, behind the bytes
        // copied from it: for 1000 bytes, 64 come from the head and 936 from here. A file that
        // fits in the head skips the read, which would fail on a stream already at its end.
        if (size > head.size() && !stream.read(bytes.data() + head.size(), std::streamsize(size - head.size()))) {
            read.failure = "cannot be read.";
            return read;
        }
        std::span<const std::uint8_t> all { reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() };
        auto image = gfx::decodeImage(all);
        if (!image.hasValue() || !image.value()) {
            read.failure = "is not a photo, GIF or video that can be edited.";
            return read;
        }
        read.media.image = image.value();
        // A GIF keeps its encoded bytes beside the decoded image. They are moved only now because
        // the span given to the decoder points into them.
        if (read.media.kind == AppData::HandOffKind::GIF)
            read.media.gifData = std::move(bytes);
        return read;
    }

    // The screen in front, which presents the alert.
    ui::ViewController* frontScreen()
    {
        auto* window = ui::Application::shared().keyWindow();
        ui::ViewController* screen = window ? window->rootViewController() : nullptr;
        // Stops below a screen that is being dismissed, since an alert presented on it would go
        // away with it. The result is null when there is no key window or it has no root screen.
        while (screen && screen->presentedViewController() && !screen->presentedViewController()->isBeingDismissed())
            screen = screen->presentedViewController();
        return screen;
    }

} // namespace

// The handler's answer has three meanings: no value means it did not take the file, an empty
// string means it did, and other text is the reason it failed, worded to follow the file's name.
base::Hook<std::optional<std::string>(const AppData::DroppedMedia&)>& AppData::dropOnEditor()
{
    static base::Hook<std::optional<std::string>(const DroppedMedia&)> hook;
    return hook;
}

// The reason completes a sentence that starts with the quoted name: for /tmp/cat.png and "is
// empty." the message reads "cat.png" is empty.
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
    // The path is captured by copy because this runs again from queued blocks, after the caller's
    // reference may be gone.
    auto fail = [this, file](std::string_view reason) {
        base::log("AppData.openDroppedFile: ", file.string(), " ", reason);
        if (m_presentAlert)
            m_presentAlert(frontScreen(), dropFailureAlert(file, reason));
    };
    std::error_code error;
    // status follows symbolic links, so a link to a photo passes as a regular file.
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
    base::DispatchQueue::global().async([this, file, fail] {
        // Shared so that the decoded media passes to the main queue without being copied along
        // with the block.
        auto read = std::make_shared<DropRead>(readDropped(file));
        base::DispatchQueue::main().async([this, read, fail] {
            if (read->failure) {
                fail(*read->failure);
                return;
            }
            if (dropOnEditor()) {
                // Any answer ends the drop here, and an empty one does so silently; only no answer
                // falls through to the home.
                if (auto answer = dropOnEditor()(read->media)) {
                    if (!answer->empty())
                        fail(*answer);
                    return;
                }
            }
            // The home takes it as a hand-off: the file is copied to where the hand-off tool leaves its file, so
            // the one road opens it (and whatever covers the home goes first).
            auto media = read->media;
            base::DispatchQueue::global().async([this, media, fail] {
                std::ifstream in(media.file, std::ios::binary);
                auto query = in ? AEAppData::shared().writeSharedFile(in, handOffType(media.kind)) : std::nullopt;
                auto folder = AEAppData::shared().baseURL();
                // Only the presence of the query matters, as the sign that the copy was stored;
                // the URL is built from the folder and the fixed shared name. A missing folder
                // fails like a missing copy, before it is dereferenced.
                base::DispatchQueue::main().async([this, media, fail, stored = query.has_value(), folder] {
                    if (!stored || !folder) {
                        fail("cannot be read.");
                        return;
                    }
                    auto url = base::Url::fileUrl(*folder / AEAppData::kSharedFileName).absoluteString();
                    handlePendingEditFile(url, std::string(handOffType(media.kind)));
                });
            });
        });
    });
}

void MiniAppDelegate::didDropFile(ui::Application&, const std::filesystem::path& file)
{
    appData().openDroppedFile(file);
}

} // namespace shell

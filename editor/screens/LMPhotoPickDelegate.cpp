/*
 * Carries what the photo chooser or the trim screen returns to the receiver of one pick request.
 * Stills go straight on and GIF data goes through deliverGIF, while a clip is first made a GIF
 * file by deliverClip and then joins the same path. Picks that cannot be read, or that have no
 * receiver, end without a result.
 */
#include "editor/screens/LMPhotoPickDelegate.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/kit/ProgressHud.h"
#include "platform/kit/VideoToGif.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

LMPhotoPickDelegate::LMPhotoPickDelegate(LMPhotoPickRequest request)
    : m_request(std::move(request))
{
}

// A missing storyboard, a missing scene and a screen that takes no such inputs all end in a null
// cast, so one test covers them.
Ref<ui::ViewController> LMPhotoPickDelegate::makeChooser(const Ref<LMPhotoPickDelegate>& delegate)
{
    auto storyboard = ui::Storyboard::named("SelectPhoto");
    auto chooser = storyboard ? storyboard->instantiateViewController("LMPhotoPickerVC") : nullptr;
    auto* receiver = dynamic_cast<shell::LMSelectPhotoInputReceiver*>(chooser.get());
    if (!receiver)
        return nullptr;
    shell::LMSelectPhotoInputs inputs;
    inputs.isEnableCropCutout = delegate->m_request.isEnableCropCutout;
    inputs.isEnableGIF = delegate->m_request.isEnableGIF;
    auto& pickReceiver = delegate->m_request.receiver;
    // Several pictures are offered only if the receiver can take them together: a limit of 5 with
    // a receiver whose takesImages() is false still gives a single pick.
    inputs.multiSelection = delegate->m_request.selectionLimit > 1 && pickReceiver && pickReceiver->takesImages();
    if (inputs.multiSelection)
        inputs.multiSelectionCount = delegate->m_request.selectionLimit;
    inputs.delegate = delegate;
    receiver->applySelectPhotoInputs(inputs);
    return chooser;
}

void LMPhotoPickDelegate::selectPhotoControllerDidChooseImage(
    ui::ViewController&, const Ref<gfx::Image>& image, const std::optional<std::string>& url)
{
    if (image && m_request.receiver)
        m_request.receiver->didChooseImage(image, url);
}

void LMPhotoPickDelegate::selectPhotoControllerDidChooseGIF(
    ui::ViewController&, const std::string& data, const std::optional<base::Url>& url)
{
    std::optional<std::string> address;
    if (url)
        address = url->absoluteString();
    deliverGIF(m_request, data, address);
}

void LMPhotoPickDelegate::selectPhotoControllerDidChooseVideo(ui::ViewController&, const base::Url& clip)
{
    deliverClip(clip);
}

void LMPhotoPickDelegate::didFinishTrimmingVideo(const base::Url& clip)
{
    deliverClip(clip);
}

// Returns before the GIF exists; the result arrives in the completion below.
void LMPhotoPickDelegate::deliverClip(const base::Url& clip)
{
    kit::VideoToGif::Request gif;
    gif.sourceUrl = clip.path();
    // The clip's frames are the GIF's own frames, each at its own delay.
    gif.keepsFrameTimes = true;
    // A long clip takes a while: the making says what it does and how far it is, and its Cancel ends it at once
    // for the person (the making stops at its next frame) and leaves the canvas as it was.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // One flag is shared by the making, its progress reports and the completion. It is atomic
    // because the making runs off the main thread.
    gif.cancelled = cancelled;
    gif.progress = [cancelled](double made) {
        // A report that arrives after Cancel would otherwise bring the HUD back.
        if (!cancelled->load())
            kit::ProgressHud::showProgress(made, kMakingGifStatus);
    };
    kit::ProgressHud::showProgress(0, kMakingGifStatus);
    // The Cancel closure has to reset the offer that it is itself passed to, so the offer lives in
    // a shared holder. The closure holds it weakly, so as not to keep its own holder alive.
    auto offer = std::make_shared<kit::ProgressHud::CancelOffer>();
    *offer = kit::ProgressHud::offerCancel([cancelled, weakOffer = std::weak_ptr(offer)] {
        cancelled->store(true);
        if (auto held = weakOffer.lock())
            held->reset();
        kit::ProgressHud::dismiss();
    });
    // The request's receivers hold their targets weakly, so a copy may outlive this delegate.
    kit::VideoToGif::createGif(
        gif, [receiver = m_request, cancelled, offer](base::Expected<std::filesystem::path> made) {
            offer->reset();
            // The HUD went with the tap; one shown since is another work's.
            if (cancelled->load()) {
                // Cancel can come when the file is already finished; nobody will take it, so it is
                // deleted here.
                if (made.hasValue()) {
                    std::error_code ignored;
                    std::filesystem::remove(made.value(), ignored);
                }
                return;
            }
            kit::ProgressHud::dismiss();
            if (!made.hasValue()) {
                base::log("LMPhotoPickDelegate: the trimmed GIF cannot be made: ", made.error().toString());
                return;
            }
            // The bytes are read into memory before the file is removed, and it is removed even if
            // reading failed. A failed removal is ignored, as the pick does not depend on it.
            auto data = base::readFile(made.value());
            std::error_code ignored;
            std::filesystem::remove(made.value(), ignored);
            if (!data.hasValue()) {
                base::log("LMPhotoPickDelegate: the trimmed GIF cannot be read: ", data.error().toString());
                return;
            }
            // No address is passed, as the file behind these bytes has just been removed.
            deliverGIF(receiver, data.value(), std::nullopt);
        });
}

void LMPhotoPickDelegate::deliverGIF(
    const LMPhotoPickRequest& request, const std::string& data, const std::optional<std::string>& address)
{
    if (request.receiver && request.receiver->takesGIF()) {
        request.receiver->didChooseGIF(data, address);
        return;
    }
    // A receiver of stills takes the GIF's first frame.
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    auto reader = gfx::GifReader::create(bytes);
    // A reader that could not be made passes its error into `frame`, so bad data and a bad first
    // frame share the one test below.
    auto frame = reader.hasValue() ? reader.value()->frameAt(0) : base::Expected<Ref<gfx::Image>>(reader.error());
    if (!frame.hasValue()) {
        base::log("LMPhotoPickDelegate: the picked GIF cannot be read: ", frame.error().toString());
        return;
    }
    if (request.receiver)
        request.receiver->didChooseImage(frame.value(), address);
}

// Two or more pictures go on together if the receiver takes them so. Otherwise only the first is
// delivered, as a single pick: three pictures for a receiver of one give it the first and drop
// two. An empty list does nothing.
void LMPhotoPickDelegate::selectPhotoControllerDidChooseMultiImages(
    ui::ViewController& chooser, const std::vector<Ref<gfx::Image>>& images)
{
    if (images.size() > 1 && m_request.receiver && m_request.receiver->takesImages())
        m_request.receiver->didChooseImages(images);
    else if (!images.empty())
        selectPhotoControllerDidChooseImage(chooser, images.front(), std::nullopt);
}

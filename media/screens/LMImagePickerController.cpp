#include "media/screens/LMImagePickerController.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

#include "media/screens/LMCameraVC.h"
#include "platform/av/CaptureDevice.h"
#include "platform/base/DispatchGroup.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/kit/GifToVideo.h"
#include "platform/kit/ProgressHud.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "shell/AppData.h"

// What the loads of one answer collect; they finish on several threads.
struct LMImagePickerController::Collected {
    struct Still {
        Ref<gfx::Image> original;
        // Null when the size limit's redraw failed.
        Ref<gfx::Image> limited;
    };
    std::mutex lock;
    // One place for each picked item, in the order picked; empty for an item that gave no still.
    std::vector<std::optional<Still>> images;
    std::optional<base::Url> videoURL;
};

namespace {

// Replaces the temporary video file with a copy of `source`; false (and a console line) on failure.
bool copyToTempVideo(const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::error_code error;
    std::filesystem::remove(target, error);
    if (error) {
        base::log("LMImagePickerController: ", error.message());
        return false;
    }
    std::filesystem::copy_file(source, target, error);
    if (error) {
        base::log("LMImagePickerController: ", error.message());
        return false;
    }
    return true;
}

// Shows the library picker and hands on what was picked once the picker is gone, so the receiver may
// present or dismiss at once. The picker dismisses itself; it is known to its completion only weakly.
void presentLibraryPicker(ui::ViewController& presenter, const photos::PhotoPickerConfiguration& configuration,
    std::function<void(std::vector<photos::PhotoPickerResult>)> done)
{
    auto shown = std::make_shared<WeakRef<ui::ViewController>>();
    auto picker = base::makeRef<photos::PhotoPicker>(
        configuration, [shown, done](std::vector<photos::PhotoPickerResult> picked) {
            if (auto screen = shown->lock())
                screen->dismiss(true, [done, picked] { done(picked); });
            else
                done(std::move(picked));
        });
    *shown = picker;
    presenter.present(picker, true);
}

} // namespace

LMImagePickerController& LMImagePickerController::shared()
{
    static LMImagePickerController picker;
    return picker;
}

Ref<gfx::Image> LMImagePickerController::limitedImage(
    const Ref<gfx::Image>& image, shell::AppUtils::ScreenMetrics screen) const
{
    if (!image)
        return nullptr;
    auto size = image->size();
    if (size.width <= kImageMaxSize && size.height <= kImageMaxSize)
        return image;
    return shell::AppUtils::limitImageSize(image, screen);
}

void LMImagePickerController::presentPhotoPicker(ui::ViewController& presenter, int64_t selectionLimit, bool staticOnly,
    WeakRef<LMImagePickerControllerDelegate> delegate)
{
    mDelegate = std::move(delegate);
    mSelectionLimit = std::max<int64_t>(selectionLimit, 1);
    isStaticOnlyForImage = staticOnly;
    photos::PhotoPickerConfiguration configuration;
    configuration.filter = photos::PhotoPickerFilter::Images;
    configuration.selectionLimit = size_t(mSelectionLimit);
    presentLibraryPicker(presenter, configuration,
        [this](std::vector<photos::PhotoPickerResult> picked) { handlePickerResults(std::move(picked)); });
}

void LMImagePickerController::presentVideoPicker(ui::ViewController& presenter)
{
    photos::PhotoPickerConfiguration configuration;
    configuration.filter = photos::PhotoPickerFilter::Videos;
    presentLibraryPicker(presenter, configuration,
        [this](std::vector<photos::PhotoPickerResult> picked) { handlePickerResults(std::move(picked)); });
}

void LMImagePickerController::presentCamera(
    ui::ViewController& presenter, bool videoAllowed, WeakRef<LMImagePickerControllerDelegate> delegate)
{
    mDelegate = std::move(delegate);
    mSelectionLimit = 1;
    auto device = av::CaptureDevice::defaultDevice();
    if (!device) {
        auto alert = ui::AlertController::create("Camera roll is not available right now.", std::string());
        alert->addAction(ui::AlertAction::create("OK"));
        presenter.present(alert, true);
        return;
    }
    auto camera = base::makeRef<LMCameraVC>(*device, videoAllowed);
    camera->setDelegate(this);
    presenter.present(camera, true);
}

void LMImagePickerController::handleCameraPhoto(LMCameraVC& camera, const Ref<gfx::Image>& image)
{
    auto limited = limitedImage(image, shell::AppUtils::mainScreen());
    auto delivered = limited ? limited : image;
    camera.dismiss(true, [this, delivered] {
        if (auto delegate = mDelegate.lock())
            delegate->imagePickerDidPickImage(*this, delivered);
    });
}

void LMImagePickerController::handleCameraMovie(LMCameraVC& camera, const std::filesystem::path& movie)
{
    auto target = shell::AppData::tempVideoPath();
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
    if (!copyToTempVideo(movie, target)) {
        // The recording stays where it was written: nothing the camera took is thrown away.
        camera.showFailure("Cannot save the video.", "The recording is kept at " + movie.string() + ".");
        return;
    }
    std::filesystem::remove(movie, ignored);
    camera.dismiss(true, [this, target] {
        if (auto delegate = mDelegate.lock())
            delegate->imagePickerDidPickVideo(*this, base::Url::fileUrl(target), true);
    });
}

void LMImagePickerController::handlePickerResults(std::vector<photos::PhotoPickerResult> results)
{
    kit::ProgressHud::showWithStatus("Loading...");
    auto screen = shell::AppUtils::mainScreen();
    // A pick of several photos hands on stills only, so a GIF among them comes as its first picture rather than
    // as a video that the pick would then leave out.
    bool staticOnly = isStaticOnlyForImage || mSelectionLimit > 1;
    // A copy taken here on the main thread: the loads may outlast the registration.
    auto submit = m_loadSubmitter ? *m_loadSubmitter.current() : base::DispatchQueue::global().submitter();
    base::DispatchQueue::global().async([this, results = std::move(results), screen, staticOnly, submit] {
        base::DispatchGroup group;
        auto collected = std::make_shared<Collected>();
        // The loads finish in any order; each writes its own place, so the pick's order is what is delivered.
        collected->images.resize(results.size());
        // Every video result targets the one temporary file: the first video or GIF writes it, later ones
        // are left out.
        bool videoClaimed = false;
        for (size_t index = 0; index < results.size(); ++index) {
            auto& result = results[index];
            bool video = result.kind() == photos::PickedMediaKind::Movie
                || (result.kind() == photos::PickedMediaKind::Gif && !staticOnly);
            if (video && videoClaimed) {
                base::log("LMImagePickerController: only the first video is taken: ", result.file().string());
                continue;
            }
            videoClaimed = videoClaimed || video;
            group.enter();
            submit([this, result, index, video, collected, screen, group] {
                loadItem(result, index, video, collected, screen, group);
            });
        }
        group.notify(base::DispatchQueue::main(), [this, collected] { finishPickerResults(collected); });
    });
}

void LMImagePickerController::loadItem(const photos::PhotoPickerResult& result, size_t index, bool video,
    const std::shared_ptr<Collected>& collected, shell::AppUtils::ScreenMetrics screen, base::DispatchGroup group)
{
    auto target = shell::AppData::tempVideoPath();
    if (video && result.kind() == photos::PickedMediaKind::Movie) {
        if (copyToTempVideo(result.file(), target)) {
            std::lock_guard guard(collected->lock);
            collected->videoURL = base::Url::fileUrl(target);
        }
        group.leave();
        return;
    }
    if (video) {
        auto data = result.loadData();
        auto reader = data.hasValue() ? gfx::GifReader::create(std::move(data.value()))
                                      : base::Expected<Ref<gfx::GifReader>>(data.error());
        if (!reader.hasValue()) {
            base::log("LMImagePickerController: the GIF cannot be opened: ", reader.error().toString());
            group.leave();
            return;
        }
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        kit::GifToVideo::convert(reader.value(), target, [collected, target, group](base::Expected<void> done) mutable {
            if (done.hasValue()) {
                std::lock_guard guard(collected->lock);
                collected->videoURL = base::Url::fileUrl(target);
            } else {
                base::log("LMImagePickerController: the GIF cannot be converted: ", done.error().toString());
            }
            group.leave();
        });
        return;
    }
    auto image = result.loadImage();
    if (image.hasValue() && image.value()) {
        // The size limit's redraw runs here, off the main thread.
        Collected::Still still { image.value(), limitedImage(image.value(), screen) };
        std::lock_guard guard(collected->lock);
        collected->images[index] = std::move(still);
    } else {
        base::log("LMImagePickerController: the picked picture cannot be read: ", result.file().string());
    }
    group.leave();
}

void LMImagePickerController::finishPickerResults(const std::shared_ptr<Collected>& collected)
{
    kit::ProgressHud::dismiss();
    auto delegate = mDelegate.lock();
    std::lock_guard guard(collected->lock);
    std::vector<Collected::Still> stills;
    for (auto& still : collected->images) {
        if (still)
            stills.push_back(*still);
    }
    if (stills.empty()) {
        if (collected->videoURL && delegate)
            delegate->imagePickerDidPickVideo(*this, *collected->videoURL, false);
        return;
    }
    if (mSelectionLimit < 2) {
        auto& first = stills.front();
        if (delegate)
            delegate->imagePickerDidPickImage(*this, first.limited ? first.limited : first.original);
        return;
    }
    std::vector<Ref<gfx::Image>> images;
    for (auto& still : stills) {
        if (still.limited)
            images.push_back(still.limited);
    }
    if (delegate)
        delegate->imagePickerDidPickImages(*this, images);
}

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "media/screens/LMCameraVCDelegate.h"
#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"
#include "shell/AppUtils.h"

namespace base {
class DispatchGroup;
}
namespace photos {
class PhotoPickerResult;
}
namespace ui {
class ViewController;
}

class LMCameraVC;
class LMImagePickerController;

// Who receives what the shared picker loaded. Called on the main thread.
class LMImagePickerControllerDelegate {
public:
    virtual ~LMImagePickerControllerDelegate() = default;
    virtual void imagePickerDidPickImage(LMImagePickerController&, const Ref<gfx::Image>&) = 0;
    // Several stills (a selection limit of 2 or more).
    virtual void imagePickerDidPickImages(LMImagePickerController&, const std::vector<Ref<gfx::Image>>&) = 0;
    // The temporary video file; skipTrim is true for a camera recording only.
    virtual void imagePickerDidPickVideo(LMImagePickerController&, const base::Url&, bool skipTrim) = 0;
    // A video made from a GIF that came through the camera route.
    virtual void imagePickerDidPickGIFVideo(LMImagePickerController&, const base::Url&) = 0;
};

// The one front of the photo picker and the camera: presents them, loads what was picked off the main thread
// and hands the delegate a still of bounded size, several stills, or the temporary video file (a GIF turned
// into a video unless stills only are asked for, or several photos may be picked). Presentations and deliveries
// on the main thread.
class LMImagePickerController : private LMCameraVCDelegate {
public:
    LMImagePickerController() = default;
    LMImagePickerController(const LMImagePickerController&) = delete;
    LMImagePickerController& operator=(const LMImagePickerController&) = delete;

    static LMImagePickerController& shared();

    // Side length in points above which a delivered still is made smaller.
    double kImageMaxSize { 5000 };
    bool isStaticOnlyForImage { false };
    // Held weakly: a screen that went away receives nothing and is not kept alive by the picker.
    WeakRef<LMImagePickerControllerDelegate> mDelegate;
    int64_t mSelectionLimit { 1 };

    void presentPhotoPicker(ui::ViewController& presenter, int64_t selectionLimit, bool staticOnly,
        WeakRef<LMImagePickerControllerDelegate>);
    // Leaves mDelegate, mSelectionLimit and isStaticOnlyForImage as they are: the caller sets mDelegate.
    void presentVideoPicker(ui::ViewController& presenter);
    // The camera screen (stills, and movies when allowed); without a camera the no-camera alert. A still is
    // delivered after the size limit; a recording as the temporary video file with skipTrim true.
    void presentCamera(ui::ViewController& presenter, bool videoAllowed, WeakRef<LMImagePickerControllerDelegate>);
    // What the camera screen took; each dismisses it and then delivers.
    void handleCameraPhoto(LMCameraVC&, const Ref<gfx::Image>&);
    void handleCameraMovie(LMCameraVC&, const std::filesystem::path&);

    // What the photo picker answered (none for cancel). Loads each item on its own worker and delivers on the
    // main queue once every item is in, in the order picked however the loads finish; the picker object must
    // outlive that (the shared one lives for the run).
    void handlePickerResults(std::vector<photos::PhotoPickerResult>);
    // Where each item's load runs: the global queue unless a test hands the loads out itself, to finish them in
    // an order of its choosing, while the returned registration lives. Called off the main thread.
    using LoadSubmitter = base::Hook<void(std::function<void()>)>;
    [[nodiscard]] LoadSubmitter::Registration installLoadSubmitterForTesting(LoadSubmitter::Function submitter)
    {
        return m_loadSubmitter.install(std::move(submitter));
    }

    // The still as delivered: unchanged within kImageMaxSize on both sides, else redrawn into the screen's
    // size box; null when that redraw fails.
    Ref<gfx::Image> limitedImage(const Ref<gfx::Image>&, shell::AppUtils::ScreenMetrics) const;

private:
    void cameraDidTakePhoto(LMCameraVC& camera, const Ref<gfx::Image>& image) override
    {
        handleCameraPhoto(camera, image);
    }
    void cameraDidRecordMovie(LMCameraVC& camera, const std::filesystem::path& movie) override
    {
        handleCameraMovie(camera, movie);
    }

    LoadSubmitter m_loadSubmitter;
    struct Collected;
    void finishPickerResults(const std::shared_ptr<Collected>&);
    void loadItem(const photos::PhotoPickerResult&, size_t index, bool writesVideo, const std::shared_ptr<Collected>&,
        shell::AppUtils::ScreenMetrics, base::DispatchGroup);
};

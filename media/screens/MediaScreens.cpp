/*
 * Makes the media screens reachable from code that does not know their classes. Scenes are
 * registered under their class names with factories that build a new screen per request, and two
 * opener functions are installed in the shell's camera and library slots. When an opener runs, it
 * wraps the caller's delivery object in a delegate and presents the shared picker, whose result
 * goes back through that delegate.
 */
#include "media/screens/MediaScreens.h"

#include "media/screens/LMImagePickerController.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMSelectPhotoVC.h"
#include "media/screens/LMVideoTrimVC.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/LMCameraOpener.h"

namespace {

// Hands what the shared camera took or the library gave to a screen that cannot see the picker's screens.
class CameraDeliveryDelegate final : public LMImagePickerControllerDelegate {
public:
    explicit CameraDeliveryDelegate(std::shared_ptr<shell::LMCameraDelivery> delivery)
        : m_delivery(std::move(delivery))
    {
    }
    void imagePickerDidPickImage(LMImagePickerController&, const Ref<gfx::Image>& image) override
    {
        if (m_delivery)
            m_delivery->deliverPhoto(image);
    }
    // A batch of images is ignored: this delegate passes on single photos and movies only.
    void imagePickerDidPickImages(LMImagePickerController&, const std::vector<Ref<gfx::Image>>&) override { }
    void imagePickerDidPickVideo(LMImagePickerController&, const base::Url& movie, bool) override
    {
        if (m_delivery)
            m_delivery->deliverMovie(movie);
    }
    // A GIF video takes the same way as an ordinary movie, so the receiver cannot tell them apart.
    void imagePickerDidPickGIFVideo(LMImagePickerController&, const base::Url& movie) override
    {
        if (m_delivery)
            m_delivery->deliverMovie(movie);
    }

private:
    std::shared_ptr<shell::LMCameraDelivery> m_delivery;
};

// The picker holds its delegate weakly: the newest entry's delegate is kept here until the next.
Ref<CameraDeliveryDelegate> keptDelegate(std::shared_ptr<shell::LMCameraDelivery> delivery)
{
    static Ref<CameraDeliveryDelegate> current;
    // Replacing the kept delegate lets go of the previous one, so a picker opened earlier can no
    // longer deliver through it. Camera and library share this one slot.
    current = base::makeRef<CameraDeliveryDelegate>(std::move(delivery));
    return current;
}

void openCameraForRow(
    ui::ViewController& presenter, bool videoAllowed, std::shared_ptr<shell::LMCameraDelivery> delivery)
{
    LMImagePickerController::shared().presentCamera(presenter, videoAllowed, keptDelegate(std::move(delivery)));
}

void openLibraryPhoto(ui::ViewController& presenter, std::shared_ptr<shell::LMCameraDelivery> delivery)
{
    LMImagePickerController::shared().presentPhotoPicker(presenter, 1, true, keptDelegate(std::move(delivery)));
}

} // namespace

void registerMediaScreens()
{
    std::string storyboard(controls::LMSelectPhotoBaseVC::kStoryboardName);
    ui::Storyboard::registerScene(storyboard, std::string(LMSelectPhotoVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMSelectPhotoVC>()); });
    // This scene is a navigation controller, so it gets a new photo chooser as its content each
    // time.
    ui::Storyboard::registerScene(storyboard, std::string(LMPhotoPickerVC::kClassName), [] {
        return std::static_pointer_cast<ui::ViewController>(
            base::makeRef<LMPhotoPickerVC>(base::makeRef<LMSelectPhotoVC>()));
    });
    ui::Storyboard::registerScene(storyboard, std::string(LMVideoTrimVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMVideoTrimVC>()); });
    // Installed once for the run, like the scenes above; the slots are made first so they outlive the installs.
    auto& camera = shell::cameraOpener();
    auto& library = shell::libraryPhotoOpener();
    static shell::LMCameraOpener::Registration cameraForRows;
    static shell::LMLibraryPhotoOpener::Registration libraryForRows;
    // The registrations are static and keep the openers installed after this function returns; the
    // check keeps a second call from installing them again while they are active.
    if (!cameraForRows.isActive())
        cameraForRows = camera.install(openCameraForRow);
    if (!libraryForRows.isActive())
        libraryForRows = library.install(openLibraryPhoto);
}

#include "media/screens/MediaScreens.h"

#include "media/screens/LMImagePickerController.h"
#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMSelectPhotoVC.h"
#include "media/screens/LMVideoTrimVC.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/LMCameraOpener.h"

namespace {

// Hands what the shared camera took to a home row that cannot see the camera's screens.
class CameraDeliveryDelegate final : public LMImagePickerControllerDelegate {
public:
    explicit CameraDeliveryDelegate(shell::LMCameraDelivery delivery)
        : m_delivery(std::move(delivery))
    {
    }
    void imagePickerDidPickImage(LMImagePickerController&, const Ref<gfx::Image>& image) override
    {
        if (m_delivery.photo)
            m_delivery.photo(image);
    }
    void imagePickerDidPickImages(LMImagePickerController&, const std::vector<Ref<gfx::Image>>&) override { }
    void imagePickerDidPickVideo(LMImagePickerController&, const base::Url& movie, bool) override
    {
        if (m_delivery.movie)
            m_delivery.movie(movie);
    }
    void imagePickerDidPickGIFVideo(LMImagePickerController&, const base::Url& movie) override
    {
        if (m_delivery.movie)
            m_delivery.movie(movie);
    }

private:
    shell::LMCameraDelivery m_delivery;
};

void openCameraForStockRow(ui::ViewController& presenter, bool videoAllowed, shell::LMCameraDelivery delivery)
{
    // The picker holds its delegate weakly: the newest camera's delegate is kept here until the next.
    static Ref<CameraDeliveryDelegate> current;
    current = base::makeRef<CameraDeliveryDelegate>(std::move(delivery));
    LMImagePickerController::shared().presentCamera(presenter, videoAllowed, current);
}

} // namespace

void registerMediaScreens()
{
    std::string storyboard(controls::LMSelectPhotoBaseVC::kStoryboardName);
    ui::Storyboard::registerScene(storyboard, std::string(LMSelectPhotoVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMSelectPhotoVC>()); });
    ui::Storyboard::registerScene(storyboard, std::string(LMPhotoPickerVC::kClassName), [] {
        return std::static_pointer_cast<ui::ViewController>(
            base::makeRef<LMPhotoPickerVC>(base::makeRef<LMSelectPhotoVC>()));
    });
    ui::Storyboard::registerScene(storyboard, std::string(LMVideoTrimVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMVideoTrimVC>()); });
    // Installed once for the run, like the scenes above; the slot is made first so it outlives the install.
    auto& opener = shell::cameraOpener();
    static shell::LMCameraOpener::Registration cameraForStockRow;
    if (!cameraForStockRow.isActive())
        cameraForStockRow = opener.install(openCameraForStockRow);
}

/*
 * Holds the camera and photo library hooks as function-local statics and runs the camera one. The
 * accessors return references, so installing a hook changes the very object that later calls read.
 */
#include "shell/LMCameraOpener.h"

#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"

namespace shell {

LMCameraOpener& cameraOpener()
{
    static LMCameraOpener s_opener;
    return s_opener;
}

void openCamera(ui::ViewController& presenter, bool videoAllowed, std::shared_ptr<LMCameraDelivery> delivery)
{
    if (auto& opener = cameraOpener()) {
        opener(presenter, videoAllowed, std::move(delivery));
        return;
    }
    // The delivery is not called on this path.
    auto alert = ui::AlertController::create("Camera roll is not available right now.", std::string());
    alert->addAction(ui::AlertAction::create("OK"));
    presenter.present(alert, true);
}

LMLibraryPhotoOpener& libraryPhotoOpener()
{
    static LMLibraryPhotoOpener s_opener;
    return s_opener;
}

} // namespace shell

/*
 * Asks for add-only access to the photo library and passes image, GIF and video saves on to it. A
 * caller first calls requestAddAccess and then hands the granted flag from its completion to one
 * of the save methods, which don't check the library's status themselves. Each save reports back
 * through its completion, with true only when the library returned a path. The shared instance is
 * bound to the process-wide library on first use.
 */
#include "editor/screens/LMPhotos.h"

#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/ViewController.h"

LMPhotos& LMPhotos::shared()
{
    static LMPhotos s_photos(photos::PhotoLibrary::shared());
    return s_photos;
}

LMPhotos::LMPhotos(photos::PhotoLibrary& library)
    : m_library(library)
{
}

std::string LMPhotos::permissionMessage()
{
    return "You need to grant Lumetto permission to save to your photos. To fix, go to Settings > Vantor > Photos > "
           "and select \u201CAdd Photos Only\u201D";
}

void LMPhotos::requestAddAccess(ui::ViewController* presenter, Completion completion)
{
    // Both the known and the newly asked status end here. Anything but Authorized counts as
    // refused, and the alert is requested before the completion runs, which may be empty.
    auto finish = [this](ui::ViewController* screen, const Completion& done, photos::AuthorizationStatus status) {
        bool granted = status == photos::AuthorizationStatus::Authorized;
        if (!granted)
            showPermissionAlert(screen);
        if (done)
            done(granted);
    };
    auto status = m_library.authorizationStatus(photos::AccessLevel::AddOnly);
    // A status already decided completes before this method returns, so callers must not count on
    // a later callback.
    if (status != photos::AuthorizationStatus::NotDetermined) {
        finish(presenter, completion, status);
        return;
    }
    // The presenter stays alive until the answer arrives.
    Ref<ui::ViewController> kept = presenter ? presenter->shared_from_this() : nullptr;
    // The callback holds this object by plain pointer, so the LMPhotos must outlive the answer;
    // the static shared() instance does.
    m_library.requestAuthorization(photos::AccessLevel::AddOnly,
        [finish, kept, completion](photos::AuthorizationStatus answer) { finish(kept.get(), completion, answer); });
}

void LMPhotos::saveImageData(bool granted, std::string data, Completion completion)
{
    // A refusal still runs the completion, with false, so a caller can end its progress display.
    if (!granted) {
        if (completion)
            completion(false);
        return;
    }
    m_library.saveImageData(
        std::vector<uint8_t>(data.begin(), data.end()), [completion](base::Expected<std::filesystem::path> saved) {
            if (completion)
                completion(saved.hasValue());
        });
}

void LMPhotos::saveGIFData(bool granted, std::string data, Completion completion)
{
    // GIF bytes take the image path unchanged, so the animation is not encoded again.
    saveImageData(granted, std::move(data), std::move(completion));
}

void LMPhotos::saveVideo(bool granted, const std::filesystem::path& file, Completion completion)
{
    if (!granted) {
        if (completion)
            completion(false);
        return;
    }
    m_library.saveVideo(file, [completion](base::Expected<std::filesystem::path> saved) {
        if (completion)
            completion(saved.hasValue());
    });
}

void LMPhotos::showPermissionAlert(ui::ViewController* presenter)
{
    if (!presenter)
        return;
    auto alert = ui::AlertController::create(std::string(kPermissionTitle), permissionMessage());
    alert->addAction(ui::AlertAction::create(
        "Settings", ui::AlertActionStyle::Destructive, [](ui::AlertAction&) { base::log("Settings opened: false"); }));
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Default));
    presenter->present(alert, true);
}

#pragma once

#include <functional>

#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"

namespace ui {
class ViewController;
}

namespace shell {

// Where a camera or photo library entry hands what was taken or picked: a still, or a movie file. What a
// receiver does not take is dropped. Main thread.
class LMCameraDelivery {
public:
    virtual ~LMCameraDelivery() = default;
    virtual void deliverPhoto(const Ref<gfx::Image>& image) { (void)image; }
    virtual void deliverMovie(const base::Url& movie) { (void)movie; }
};

// Opens the app's camera over the screen (movies too when allowed). Installed by the camera's module, which
// the rows that offer a camera entry cannot see; without it they show the no-camera alert. Main thread only.
using LMCameraOpener
    = base::Hook<void(ui::ViewController& presenter, bool videoAllowed, std::shared_ptr<LMCameraDelivery>)>;
LMCameraOpener& cameraOpener();
// The camera through the installed opener; without one, the no-camera alert over the screen.
void openCamera(ui::ViewController& presenter, bool videoAllowed, std::shared_ptr<LMCameraDelivery>);

// Opens the photo library over the screen for one still, delivered upright within the editor's size limit.
// Installed by the same module as the camera; screens that offer a library entry check it is there.
using LMLibraryPhotoOpener = base::Hook<void(ui::ViewController& presenter, std::shared_ptr<LMCameraDelivery>)>;
LMLibraryPhotoOpener& libraryPhotoOpener();

} // namespace shell

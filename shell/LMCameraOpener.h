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

// Where a camera entry hands what the camera took: a still, or a recorded movie file.
struct LMCameraDelivery {
    std::function<void(const Ref<gfx::Image>&)> photo;
    std::function<void(const base::Url&)> movie;
};

// Opens the app's camera over the screen (movies too when allowed). Installed by the camera's module, which
// the rows that offer a camera entry cannot see; without it they show the no-camera alert. Main thread only.
using LMCameraOpener = base::Hook<void(ui::ViewController& presenter, bool videoAllowed, LMCameraDelivery)>;
LMCameraOpener& cameraOpener();

} // namespace shell

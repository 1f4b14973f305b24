#pragma once

#include <filesystem>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

class LMCameraVC;

// Who receives what the camera screen took. Called on the main thread; the receiver dismisses the screen.
class LMCameraVCDelegate {
public:
    virtual ~LMCameraVCDelegate() = default;
    // The still on screen when the shutter was pressed.
    virtual void cameraDidTakePhoto(LMCameraVC&, const Ref<gfx::Image>&) = 0;
    // The finished recording, a movie file of its own the receiver moves or copies.
    virtual void cameraDidRecordMovie(LMCameraVC&, const std::filesystem::path&) = 0;
};

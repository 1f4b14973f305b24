#pragma once

#include <functional>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// Lifting the subjects of a photo on the device. This system has no on-device image analyser, so the probe
// answers false and every caller sends the photo to the background-removal service instead
// (LMCutoutProAPIHelper, matting type "6").
class LMCutoutHelper {
public:
    LMCutoutHelper() = delete;

    // Whether liftSubject can do anything here: callers ask before they choose it.
    static bool isSubjectLiftingSupported();
    // Hands the lifted subjects, or nothing, to the completion on the main queue, never inside the call.
    // Without an analyser the answer is always nothing.
    static void liftSubject(const Ref<gfx::Image>&, std::function<void(Ref<gfx::Image>)>);
};

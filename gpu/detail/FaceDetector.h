#pragma once

#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntRect.h"

namespace gpu::detail {

// Frontal faces in a picture, through the face cascade of the on-device cut-out: the module beside the program
// (libvantor_subject.so, opened on first use) and OpenCV's cascade file. Any thread.
class FaceDetector {
public:
    // The module opens and the cascade file is there. Opens the module on the first call.
    static bool isAvailable();
    // The faces, largest first, in the picture's pixels; why there are none when the search cannot run.
    static base::Expected<std::vector<gfx::IntRect>> faces(const gfx::Image&);
};

} // namespace gpu::detail

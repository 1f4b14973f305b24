#include "shell/LMCameraOpener.h"

namespace shell {

LMCameraOpener& cameraOpener()
{
    static LMCameraOpener s_opener;
    return s_opener;
}

} // namespace shell

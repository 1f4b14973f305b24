/*
 * Looks up the "LMHomeToolSourceVC" scene registered for "EditSource"; the result is null when it
 * has another type.
 */
#include "shell/screens/LMHomeToolSourceVC.h"

#include "shell/screens/HomeSupport.h"

namespace shell::screens {

Ref<LMHomeToolSourceVC> LMHomeToolSourceVC::instantiate()
{
    return std::dynamic_pointer_cast<LMHomeToolSourceVC>(
        homesupport::registeredScene("EditSource", "LMHomeToolSourceVC"));
}

} // namespace shell::screens

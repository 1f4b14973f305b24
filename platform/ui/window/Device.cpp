/*
 * Creates the single Device on first use and shares it.
 */
#include "platform/ui/window/Device.h"

namespace ui {

Device& Device::current()
{
    static Device device;
    return device;
}

} // namespace ui

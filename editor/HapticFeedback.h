#pragma once

#include <functional>

#include "platform/base/Hook.h"

// The one short vibration the canvas objects and guides give (a tap selecting an object, a rotation entering
// a 45-degree hold, more guides appearing). Goes to the device unless a handler is installed. Main thread.
void vibrateDevice();
// Sends vibrations to the handler instead of the device while the registration lives; for hosts and tests.
base::Hook<void()>::Registration installVibrationHandler(std::function<void()>);

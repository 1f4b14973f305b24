#pragma once

#include <functional>

// The one short vibration the canvas objects and guides give (a tap selecting an object, a rotation entering
// a 45-degree hold, more guides appearing). Goes to the device unless a handler is installed. Main thread.
void vibrateDevice();
// Replaces where vibrations go (an empty handler restores the device); for hosts and tests.
void setVibrationHandler(std::function<void()>);

#pragma once

#include "shell/DeviceFeedback.h"

// The canvas objects and guides vibrate through the app's one vibration (see shell::vibrateDevice).
using shell::installVibrationHandler;
using shell::vibrateDevice;

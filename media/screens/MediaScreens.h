#pragma once

#include "platform/base/Hook.h"

// Registers the photo chooser, its navigation controller and the video trim screen on the "SelectPhoto"
// storyboard. The program keeps the registrations until it ends.
base::HookRegistrations registerMediaScreens();

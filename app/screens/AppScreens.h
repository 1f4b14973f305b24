#pragma once

#include "platform/base/Hook.h"

// Registers every screen of the app on its storyboard and connects the modules that reach one another through
// hooks, as the program does at start. Tests that drive the whole app call it too. The registrations stay until
// the returned hooks go.
base::HookRegistrations registerAppScreens();

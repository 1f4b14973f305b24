#pragma once

#include "platform/base/Hook.h"

// Registers the template, design, collage, meme and sticker screens on their storyboards; the home's rows and
// search reach them while the returned registrations live.
base::HookRegistrations registerCatalogueScreens();

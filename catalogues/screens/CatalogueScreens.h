#pragma once

#include "platform/base/Hook.h"

// Registers the template, design, collage, meme and sticker screens on their storyboards.
base::HookRegistrations registerCatalogueScreens();

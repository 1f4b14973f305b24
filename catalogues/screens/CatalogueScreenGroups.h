#pragma once

#include "platform/base/Hook.h"

// Each group of catalogue screens registers itself; registerCatalogueScreens calls them all.
// Registers the template and design-source chooser ("Template").
base::HookRegistrations registerTemplateChooserScreens();
// Registers the design canvas chooser ("Design"), the sticker category pager and the graphic and collage navigation
// controllers.
base::HookRegistrations registerNavigationScreens();
// Registers the collage panel, category lists and meme collage list ("Collage").
base::HookRegistrations registerCollageScreens();
// Registers the meme style chooser ("MemeLayout"), meme menu, local stickers and older template browser.
base::HookRegistrations registerMemeScreens();
// Registers the sticker catalogue, pack pages, graphic list, sticker web search and recolouring panel.
base::HookRegistrations registerStickerScreens();

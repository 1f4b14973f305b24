#pragma once

#include "platform/base/Hook.h"

// Each group of catalogue screens registers itself; registerCatalogueScreens calls them all.
// Registers the template and design-source chooser ("Template"); the home's search, graphic category rows and
// whole-category lists reach it while the returned registrations live.
base::HookRegistrations registerTemplateChooserScreens();
// Registers the design canvas chooser ("Design"), the sticker category pager and the graphic and collage navigation
// controllers.
void registerNavigationScreens();
// Registers the collage panel, category lists and meme collage list ("Collage"); the home's template category
// rows come with it while the returned registrations live.
base::HookRegistrations registerCollageScreens();
// Registers the meme style chooser ("MemeLayout"), meme menu, local stickers and older template browser.
void registerMemeScreens();
// Registers the sticker catalogue, pack pages, graphic list, sticker web search and recolouring panel.
void registerStickerScreens();

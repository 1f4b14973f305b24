#pragma once

#include "catalogues/screens/LMCatalogueNavigationVC.h"

// Carries the sticker and graphic browser that the editing screen's Stickers tool presents (and keeps for
// the next use). Scene "LMGraphicNavigationVC" of the editing screen's storyboard. Main thread.
class LMGraphicNavigationVC : public LMCatalogueNavigationVC {
public:
    static constexpr const char* kClassName = "LMGraphicNavigationVC";
    static constexpr const char* kCatalogueClassName = "LMGraphicCategoryListVC";

    using LMCatalogueNavigationVC::LMCatalogueNavigationVC;

    // Rooted at the sticker catalogue of the same storyboard when it is registered, else at the top-level
    // sticker category pager.
    static Ref<LMGraphicNavigationVC> make();

    // The editor keeps the browser and presents it again: whichever page closed it, it goes back to its
    // catalogue once dismissed, keeping what the catalogue loaded.
    void viewDidDisappear(bool animated) override;
};

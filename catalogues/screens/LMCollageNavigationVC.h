#pragma once

#include "catalogues/screens/LMCatalogueNavigationVC.h"

// Carries the collage screens: the initial scene of "Collage". Main thread.
class LMCollageNavigationVC : public LMCatalogueNavigationVC {
public:
    static constexpr const char* kStoryboardName = "Collage";
    static constexpr const char* kClassName = "LMCollageNavigationVC";
    static constexpr const char* kRootClassName = "LMCollageCategoryVC";

    using LMCatalogueNavigationVC::LMCatalogueNavigationVC;

    // Rooted at the collage category list of "Collage"; empty while that list is not registered.
    static Ref<LMCollageNavigationVC> make();
};

#pragma once

#include "catalogues/screens/LMCatalogueNavigationVC.h"

// Carries the collage screens: the initial scene of "Collage", and the scene that starts a new meme collage at the
// meme collage list. Main thread.
class LMCollageNavigationVC : public LMCatalogueNavigationVC {
public:
    static constexpr const char* kStoryboardName = "Collage";
    static constexpr const char* kClassName = "LMCollageNavigationVC";
    static constexpr const char* kRootClassName = "LMCollageCategoryVC";
    static constexpr const char* kMemeClassName = "LMMemeCollageNavigationVC";
    static constexpr const char* kMemeRootClassName = "LMMemeCollageListVC";

    using LMCatalogueNavigationVC::LMCatalogueNavigationVC;

    // Rooted at that list of "Collage" (the category list by default); empty while it is not registered.
    static Ref<LMCollageNavigationVC> make(const char* rootClassName = kRootClassName);
};

/*
 * Puts the collage editor on the tool storyboard and the three collage lists on the list
 * storyboard, each behind a factory that makes the screen on demand, and gives the home its
 * collage row. The registration handed back to the caller is that of the template category rows.
 */
#include "catalogues/screens/CatalogueScreenGroups.h"

#include "catalogues/screens/LMCollageCategoryVC.h"
#include "catalogues/screens/LMCollageListCell.h"
#include "catalogues/screens/LMCollageListVC.h"
#include "catalogues/screens/LMEditCollageVC.h"
#include "catalogues/screens/LMMemeCollageListVC.h"
#include "catalogues/screens/LMTemplateCategoryCell.h"
#include "controls/LMListRows.h"
#include "platform/ui/screens/Storyboard.h"

namespace {

// Screen needs a constructor without arguments and must derive from ui::ViewController, because
// the static cast does no check at run time.
template<typename Screen> void registerScene(const char* storyboard)
{
    ui::Storyboard::registerScene(storyboard, Screen::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<Screen>()); });
}

} // namespace

base::HookRegistrations registerCollageScreens()
{
    registerScene<LMEditCollageVC>(controls::LMToolBaseVC::kStoryboardName);
    registerScene<LMCollageCategoryVC>(LMCollageListBaseVC::kStoryboardName);
    registerScene<LMCollageListVC>(LMCollageListBaseVC::kStoryboardName);
    registerScene<LMMemeCollageListVC>(LMCollageListBaseVC::kStoryboardName);
    controls::LMHomeRowRegistry::registerRow(controls::LM_LIST_CELL_TYPE::_collage,
        [] { return std::static_pointer_cast<controls::LMBaseListCell>(LMCollageListCell::create()); });
    // The template category rows of the home come with this group too.
    return LMTemplateCategoryCell::registerOnHome();
}

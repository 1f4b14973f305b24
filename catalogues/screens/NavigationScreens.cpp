/*
 * Ties storyboard and class names to functions that make the screens, so a screen is built when
 * its function is called and not at registration. Two storyboards also get an initial scene, and
 * in both it is a navigation controller. The _canvas home row and the sticker panel are registered
 * in the same way.
 */
#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/LMCollageNavigationVC.h"
#include "catalogues/screens/LMDesignListCell.h"
#include "catalogues/screens/LMDesignPerviewVC.h"
#include "catalogues/screens/LMDesignTemplateListVC.h"
#include "catalogues/screens/LMGraphicNavigationVC.h"
#include "catalogues/screens/LMStickerSubMenuVC.h"
#include "controls/LMListRows.h"
#include "controls/LMToolBaseVC.h"
#include "editor/LMPhotoEditBaseVC.h"
#include "platform/ui/screens/ModalPresentationStyle.h"
#include "platform/ui/screens/NavigationController.h"

namespace {

// Panels share one storyboard name and differ by T::kClassName. T must derive from
// ui::ViewController and be constructible without arguments; it is named explicitly in the call,
// as nothing lets it be deduced.
template<typename T> void registerPanel()
{
    ui::Storyboard::registerScene(controls::LMToolBaseVC::kStoryboardName, T::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<T>()); });
}

} // namespace

void registerNavigationScreens()
{
    ui::Storyboard::registerScene(std::string(LMPhotoEditBaseVC::kStoryboardName), LMGraphicNavigationVC::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(LMGraphicNavigationVC::make()); });
    ui::Storyboard::registerScene(LMCollageNavigationVC::kStoryboardName, LMCollageNavigationVC::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(LMCollageNavigationVC::make()); });
    ui::Storyboard::setInitialScene(LMCollageNavigationVC::kStoryboardName, LMCollageNavigationVC::kClassName);
    // The same class under a second name, made with the meme root in place of its default one. The
    // initial scene stays the plain collage, so this one has to be asked for by name.
    ui::Storyboard::registerScene(LMCollageNavigationVC::kStoryboardName, LMCollageNavigationVC::kMemeClassName, [] {
        return std::static_pointer_cast<ui::ViewController>(
            LMCollageNavigationVC::make(LMCollageNavigationVC::kMemeRootClassName));
    });
    ui::Storyboard::registerScene(LMDesignTemplateListVC::kStoryboardName, LMDesignTemplateListVC::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMDesignTemplateListVC>()); });
    // The home presents the chooser inside a navigation controller of its own.
    ui::Storyboard::registerScene(
        LMDesignTemplateListVC::kStoryboardName, LMDesignTemplateListVC::kNavigationClassName, [] {
            auto navigation = base::makeRef<ui::NavigationController>(base::makeRef<LMDesignTemplateListVC>());
            // Full screen: the editor opened from it covers the home, which appears again when it closes.
            navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
            return std::static_pointer_cast<ui::ViewController>(navigation);
        });
    // The chooser is registered both bare and wrapped in a navigation controller. The initial
    // scene is the wrapped one, which also carries the full-screen style.
    ui::Storyboard::setInitialScene(
        LMDesignTemplateListVC::kStoryboardName, LMDesignTemplateListVC::kNavigationClassName);
    ui::Storyboard::registerScene(LMDesignTemplateListVC::kStoryboardName, LMDesignPerviewVC::kClassName,
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMDesignPerviewVC>()); });
    controls::LMHomeRowRegistry::registerRow(controls::LM_LIST_CELL_TYPE::_canvas,
        [] { return std::static_pointer_cast<controls::LMBaseListCell>(LMDesignListCell::create()); });
    registerPanel<LMStickerSubMenuVC>();
}

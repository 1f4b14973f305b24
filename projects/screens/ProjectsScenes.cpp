/*
 * Registers the project screens with their storyboards, so that they can be made by class name,
 * and adds the recent rows. It has to run before one of these screens is first asked for by name.
 */
#include "projects/screens/LMFolderListVC.h"
#include "projects/screens/LMFolderProjectsVC.h"
#include "projects/screens/LMHomeRecentProjectsRow.h"
#include "projects/screens/LMProjectListVC.h"
#include "projects/screens/LMProjectSelectVC.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/screens/LMProjectsContainerVC.h"
#include "projects/screens/LMRecentImageListVC.h"
#include "projects/screens/LMRecentItemsRows.h"
#include "projects/screens/LMRecentProjectListVC.h"
#include "projects/screens/LMRecentStickerListVC.h"
#include "projects/screens/LMSavePopupVC.h"

void registerProjectsScenes()
{
    LMProjectsBaseVC::registerScene<LMProjectsContainerVC>();
    LMProjectsBaseVC::registerScene<LMProjectListVC>();
    LMProjectsBaseVC::registerScene<LMFolderListVC>();
    LMProjectsBaseVC::registerScene<LMFolderProjectsVC>();
    LMProjectsBaseVC::registerScene<LMProjectSelectVC>();
    LMProjectsBaseVC::registerScene<LMRecentProjectListVC>();
    // The container is registered above, so the name given here already has a scene behind it.
    ui::Storyboard::setInitialScene(
        std::string(LMProjectsBaseVC::kStoryboardName), std::string(LMProjectsContainerVC::kClassName));
    LMPhotoEditBaseVC::registerScene<LMSavePopupVC>();
    LMPhotoEditBaseVC::registerScene<LMRecentStickerListVC>();
    // This screen belongs to the photo selection storyboard, so it is registered with a factory of
    // its own. Each call makes a new screen, returned as the base type.
    ui::Storyboard::registerScene(std::string(controls::LMSelectPhotoBaseVC::kStoryboardName),
        std::string(LMRecentImageListVC::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMRecentImageListVC>()); });
    registerRecentProjectsHomeRow();
    registerRecentItemRows();
}

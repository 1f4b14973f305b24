/*
 * Lets the user mark projects and adds them to a folder or to the favourites. The presenting code
 * must set isFavoriteFolder and folderProjects before the view loads, since viewDidLoad() reads
 * them once to build the offered list. A tap changes a flag on a record, and the title and the Add
 * button are then recomputed from those flags. Adding writes to the store, tells the delegate and
 * dismisses, in that order; cancelling only dismisses.
 */
#include "projects/screens/LMProjectSelectVC.h"

#include <set>

#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"

void LMProjectSelectVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    double width = bounds.width();
    auto root = ui::View::create(bounds);
    projectscreens::setScreenBackground(*root);
    setEscapeButton(controls::addButton(*root, "Cancel", "btnCancel", { 8, 10, 72, 36 }, [this] { onCancel(); }));
    auto title = projectscreens::addBarTitle(*root, "Select Projects", "lblTitle", width, 88);
    auto add = projectscreens::addTrailingButton(*root, "Add", "btnAdd", width, 72, [this] { addSelectedProjects(); });
    root->addSubview(makeGrid({ 0, projectscreens::kBarHeight, width, bounds.height() - projectscreens::kBarHeight }));
    // The fields are weak links to controls owned by the view tree, so later uses lock them first.
    lblTitle = title;
    btnAdd = add;
    setView(root);
}

void LMProjectSelectVC::viewDidLoad()
{
    auto& store = LMProjectFolderManager::shared();
    if (isFavoriteFolder) {
        projectList = store.getNonFavoriteProjects();
    } else {
        auto all = store.getAllProjects();
        projectList = folderProjects.empty() ? all : excludeFolderProjects(all);
    }
    setupCollectionView();
}

// Matches by project id and not by reference, so two record objects of the same project count as
// one. With A, B and C stored and B in the folder, the result is A and C, in the order of the
// input.
std::vector<Ref<LMLocalProject>> LMProjectSelectVC::excludeFolderProjects(
    const std::vector<Ref<LMLocalProject>>& all) const
{
    std::set<std::string> listed;
    for (auto& project : folderProjects)
        listed.insert(project->projectId);
    std::vector<Ref<LMLocalProject>> offered;
    for (auto& project : all) {
        if (!listed.contains(project->projectId))
            offered.push_back(project);
    }
    return offered;
}

void LMProjectSelectVC::setupCollectionView()
{
    // The picker only selects: every tap toggles a project.
    isSelectMode = true;
    // Sets the title and the Add button from the flags before the first tap, so the button starts
    // inactive when nothing is selected.
    updateSelectUI();
    connectGrid();
    reloadGrid();
}

void LMProjectSelectVC::updateSelectUI()
{
    size_t count = std::count_if(projectList.begin(), projectList.end(), [](auto& p) { return p->isSelected; });
    if (auto label = lblTitle.lock())
        label->setText(count == 0 ? "Select Projects" : std::to_string(count) + " projects selected");
    if (auto button = btnAdd.lock())
        projectscreens::setButtonActive(*button, count > 0);
}

void LMProjectSelectVC::didToggleSelection()
{
    updateSelectUI();
}

void LMProjectSelectVC::onCancel()
{
    dismiss(true);
}

void LMProjectSelectVC::addSelectedProjects()
{
    auto selected = projectscreens::selectedRecords(projectList);
    auto& store = LMProjectFolderManager::shared();
    // The store is called inside the conditions, after the test for an empty selection, so it is
    // never asked to add nothing. Without a folder in the non-favourite case, nothing is written
    // here and the selection only reaches the delegate.
    if (isFavoriteFolder && !selected.empty() && !store.setFavoriteProjects(selected))
        projectscreens::tellChangeRefused("Not added to favourites");
    else if (!isFavoriteFolder && folder && !selected.empty() && !store.addProjectsToFolder(folder, selected))
        projectscreens::tellChangeRefused("Not added to the folder");
    if (auto listener = delegate.lock())
        listener->didAddProjects(*this, selected);
    dismiss(true);
}

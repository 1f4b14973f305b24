/*
 * Builds and runs the screen for the projects of one folder or of the favourites, on top of the
 * grid handling in LMProjectGridVC. isFavoriteFolder or projectFolder must be set before the view
 * loads, because setupUI takes the title and the list from them. reloadProjectList fills
 * projectList from the store, and the grid, the empty view and the selection count are all derived
 * from that list. Removals go through takeOut to the store first, and only an accepted one is
 * dropped from projectList.
 */
#include "projects/screens/LMFolderProjectsVC.h"

#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMProjectSelectVC.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectNotifications.h"

void LMFolderProjectsVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    double width = bounds.width();
    using Mask = ui::AutoresizingMask;
    auto root = ui::View::create(bounds);
    projectscreens::setScreenBackground(*root);

    auto header = projectscreens::addBar(*root, width, "viewHeaderMain");
    projectscreens::addBackButton(*header, [this] { onBack(); });
    auto title = projectscreens::addBarTitle(*header, "", "lblFolderTitle", width, 52);
    auto more = projectscreens::addTrailingButton(*header, "", "btnMore", width, 36);
    projectscreens::setSymbol(*more, "ellipsis", 20);

    auto select = projectscreens::addSelectBar(
        *root, width, { "viewHeaderSelect", "btnSelectCancel", "btnSelectDelete", "Remove", 76 },
        [this] { exitSelectMode(); }, [this] { confirmRemoveSelected(); });

    gfx::Rect gridFrame { 0, projectscreens::kBarHeight, width, bounds.height() - projectscreens::kBarHeight };
    // makeGrid also stores the grid in the base class, and connectGrid relies on that later.
    root->addSubview(makeGrid(gridFrame));

    auto empty = ui::View::create(gridFrame);
    empty->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    empty->setAccessibilityIdentifier("viewEmpty");
    auto message = projectscreens::makeLabel("No projects in this folder yet", "lblEmpty", { 20, 120, width - 40, 24 });
    message->setTextAlignment(text::TextAlignment::Center);
    message->setAutoresizingMask(Mask::FlexibleWidth);
    empty->addSubview(message);
    auto add = projectscreens::makeButton("Add projects", "btnAddProjects", { width / 2 - 70, 156, 140, 40 });
    add->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleRightMargin);
    add->addAction([this](ui::Control&) { showProjectPicker(); }, ui::ControlEvent::TouchUpInside);
    empty->addSubview(add);
    // Added after the grid with the same frame, so it covers the grid while visible. reloadGrid
    // decides when it shows.
    root->addSubview(empty);

    bars = { header, select };
    lblFolderTitle = title;
    btnMore = more;
    viewEmpty = empty;
    setView(root);
}

void LMFolderProjectsVC::viewDidLoad()
{
    setupUI();
    observe(refreshProjectsInFolderNotification, [this](const base::Notification&) { reloadProjectList(); });
    observe(
        didUpdateFavoriteInProjectNotification, [this](const base::Notification& note) { updateFavoriteFlags(note); });
}

void LMFolderProjectsVC::setupUI()
{
    // The favourites flag wins over a folder, and with neither set the title is empty.
    if (auto title = lblFolderTitle.lock())
        title->setText(isFavoriteFolder ? "Favorites" : projectFolder ? projectFolder->name : std::string());
    setupMoreMenu();
    connectGrid();
    isSelectMode = false;
    clearSelection();
    showHeaders();
    reloadGrid();
    // Earlier steps only prepare the screen with the list as it was; this call fetches the
    // projects and redraws.
    reloadProjectList();
}

void LMFolderProjectsVC::setupMoreMenu()
{
    auto more = btnMore.lock();
    if (!more)
        return;
    ui::Menu menu;
    menu.actions.push_back({ "Add projects", "plus", false, false, [this] { showProjectPicker(); } });
    menu.actions.push_back({ "Select projects...", "checkmark.circle", false, false, [this] { setSelectMode(true); } });
    more->setMenu(menu);
    more->setShowsMenuAsPrimaryAction(true);
}

// Extends the base reload so that the empty view follows projectList. Code that changes the list
// should end here, or the "No projects" message may not match what the grid holds.
void LMFolderProjectsVC::reloadGrid()
{
    LMProjectGridVC::reloadGrid();
    if (auto empty = viewEmpty.lock())
        empty->setHidden(!projectList.empty());
}

// With neither the flag nor a folder set, projectList keeps its content and only the grid is
// redrawn.
void LMFolderProjectsVC::reloadProjectList()
{
    auto& store = LMProjectFolderManager::shared();
    if (isFavoriteFolder)
        projectList = store.getFavoriteProjects();
    else if (projectFolder)
        projectList = store.getProjectsInFolder(*projectFolder);
    reloadGrid();
}

// The selection is stored on the project records and not in this screen, so it would still be
// there on the next entry to select mode unless reset. Only records now in projectList are
// reached.
void LMFolderProjectsVC::clearSelection()
{
    for (auto& project : projectList)
        project->isSelected = false;
}

void LMFolderProjectsVC::showHeaders()
{
    bars.show(isSelectMode);
}

// Entering recounts the selection for the bar, and leaving clears it. The grid is reloaded both
// ways because the cells show either the more button or the checkmark depending on isSelectMode.
void LMFolderProjectsVC::setSelectMode(bool on)
{
    isSelectMode = on;
    if (!on)
        clearSelection();
    else
        updateSelectUI();
    showHeaders();
    reloadGrid();
}

void LMFolderProjectsVC::exitSelectMode()
{
    isSelectMode = false;
    clearSelection();
    showHeaders();
    reloadGrid();
}

// Counts the flags afresh instead of keeping a running number, so with 2 of 5 projects flagged the
// bar is given 2, whatever led there.
void LMFolderProjectsVC::updateSelectUI()
{
    bars.showSelectedCount(
        std::count_if(projectList.begin(), projectList.end(), [](auto& p) { return p->isSelected; }));
}

// The project opens in the navigation controller of parentVC, not in this screen's own. If that
// screen is gone, the tap does nothing.
void LMFolderProjectsVC::openProject(const Ref<LMLocalProject>& project)
{
    auto start = parentVC.lock();
    if (!start)
        return;
    projectscreens::openLocalProject(project->projectId, start->navigationController());
}

void LMFolderProjectsVC::didToggleSelection()
{
    updateSelectUI();
}

void LMFolderProjectsVC::updateFavoriteFlags(const base::Notification& note)
{
    projectscreens::applyFavoriteChange(projectList, note);
}

// The picker receives the same favourites flag and folder as this screen, so both work on the same
// target, along with the projects already listed.
void LMFolderProjectsVC::showProjectPicker()
{
    auto picker = instantiate<LMProjectSelectVC>();
    picker->isFavoriteFolder = isFavoriteFolder;
    picker->folder = projectFolder;
    picker->folderProjects = projectList;
    present(picker, true);
}

bool LMFolderProjectsVC::takeOut(const Ref<LMLocalProject>& project)
{
    auto& store = LMProjectFolderManager::shared();
    bool takenOut = false;
    // setFavorite is given no wanted state, and toggleFavorite uses the same call in both
    // directions. This branch therefore counts on the project being a favourite at the moment.
    if (isFavoriteFolder)
        takenOut = store.setFavorite(project);
    else if (projectFolder)
        takenOut = store.removeProjectFromFolder(projectFolder->id, project->projectId);
    else
        return false;
    if (!takenOut)
        projectscreens::tellChangeRefused(
            isFavoriteFolder ? "Not taken out of favourites" : "Not taken out of the folder");
    return takenOut;
}

void LMFolderProjectsVC::confirmRemoveSelected()
{
    // The selection is collected before the question is asked and captured by value, so the number
    // in the message and the projects removed stay the same whatever happens to the flags
    // meanwhile. With nothing selected no question appears.
    auto selected = projectscreens::selectedRecords(projectList);
    if (selected.empty())
        return;
    projectscreens::confirmDestructive(*this,
        "Remove " + std::to_string(selected.size()) + " projects from this folder? This can't be undo.", "Remove",
        [this, selected] { removeProjects(selected); });
}

// Works through its own vector, since forget erases from projectList during the loop. A refused
// project stays in the list while the others go: with 3 passed and 1 refused, 2 disappear. The
// grid is reloaded once at the end, by exitSelectMode.
void LMFolderProjectsVC::removeProjects(const std::vector<Ref<LMLocalProject>>& projects)
{
    for (auto& project : projects) {
        auto id = project->projectId;
        if (takeOut(project))
            forget(id);
    }
    exitSelectMode();
}

// Passing false for reload leaves the redraw to the caller. A refusal returns early, so the
// project stays visible.
void LMFolderProjectsVC::removeProject(const Ref<LMLocalProject>& project, bool reload)
{
    auto id = project->projectId;
    if (!takeOut(project))
        return;
    forget(id);
    if (reload)
        reloadGrid();
}

void LMFolderProjectsVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMFolderProjectsVC::didTapMore(LMProjectCell&, const Ref<LMLocalProject>& project, ui::View& sender)
{
    using Style = ui::AlertActionStyle;
    // These two actions land between "Open" and the upload or delete entries of the shared sheet.
    // The favourite title is chosen from the flag at the time the sheet opens.
    presentProjectSheet(project, sender,
        { ui::AlertAction::create(project->isFavorite ? "Unfavorite" : "Favorite", Style::Default,
              [this, project](auto&) { toggleFavorite(project); }),
            ui::AlertAction::create(
                "Remove from folder", Style::Default, [this, project](auto&) { removeProject(project, true); }) });
}

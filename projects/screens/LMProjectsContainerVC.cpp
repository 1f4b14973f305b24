/*
 * Builds a header bar, a selection bar and two containers in the same place, and embeds the
 * project grid and the folder grid in them as child screens. Both pages stay embedded, and the
 * segment only decides which container is visible. The selection bar's buttons call the project
 * page, which answers through updateSelectionHeader(), where the bar is hidden or its count is
 * set. The weak link to the start screen is copied to both pages, so they can open projects on its
 * navigation controller.
 */
#include "projects/screens/LMProjectsContainerVC.h"

#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMFolderListVC.h"
#include "projects/screens/ProjectScreenSupport.h"

void LMProjectsContainerVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    auto root = ui::View::create(bounds);
    projectscreens::setScreenBackground(*root);
    double width = bounds.width();
    using Mask = ui::AutoresizingMask;

    auto header = projectscreens::addBar(*root, width, "viewMainHeader");
    projectscreens::addBackButton(*header, [this] { onBack(); });
    // Centres the 200-point segment: at a width of 390 it runs from 95 to 295. The flexible
    // margins on both sides keep it centred when the header is resized.
    auto segment = ui::SegmentedControl::create({ "Projects", "Folders" }, { width / 2 - 100, 12, 200, 32 });
    segment->setSelectedSegmentIndex(0);
    segment->setAccessibilityIdentifier("segmentControl");
    segment->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleRightMargin);
    segment->addAction([this](ui::Control&) { showSelectedPage(); }, ui::ControlEvent::ValueChanged);
    header->addSubview(segment);
    auto select = projectscreens::addTrailingButton(
        *header, "Select", "btnProjectsSelect", width, 68, [this] { enterSelectMode(); });

    auto selectBar = projectscreens::addSelectBar(
        *root, width, { "viewProjectsSelectHeader", "btnProjectsCancel", "btnProjectsDelete", "Delete", 72 },
        [this] { onCancelProjectSelection(); }, [this] { onDeleteProjects(); });

    gfx::Rect pageFrame { 0, projectscreens::kBarHeight, width, bounds.height() - projectscreens::kBarHeight };
    auto projects = ui::View::create(pageFrame);
    projects->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    projects->setAccessibilityIdentifier("viewProjectsContainer");
    root->addSubview(projects);
    auto folders = ui::View::create(pageFrame);
    folders->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    folders->setAccessibilityIdentifier("viewFoldersContainer");
    root->addSubview(folders);

    // These are weak links to views the tree owns. embedPages() and showSelectedPage() do nothing
    // for a view they cannot lock, so the links must be filled before viewDidLoad() runs.
    segmentControl = segment;
    viewProjectsContainer = projects;
    viewFoldersContainer = folders;
    btnProjectsSelect = select;
    bars = { header, selectBar };
    setView(root);
}

void LMProjectsContainerVC::embedPages()
{
    // Follows the usual order for child screens: the child is added first, then its view is
    // placed, and didMoveToParent() closes the sequence.
    auto place = [this](const Ref<ui::ViewController>& page, const WeakRef<ui::View>& container) {
        auto host = container.lock();
        if (!host)
            return;
        addChild(page);
        page->view().setFrame(host->bounds());
        page->view().setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        host->addSubview(page->viewRef());
        page->didMoveToParent(this);
    };
    mProjectsVC = instantiate<LMProjectListVC>();
    // The link and the delegate are set before place() asks for the page's view, so the page has
    // both when that view is set up.
    mProjectsVC->parentVC = parentVC;
    mProjectsVC->delegate = this;
    place(mProjectsVC, viewProjectsContainer);
    mFoldersVC = instantiate<LMFolderListVC>();
    mFoldersVC->parentVC = parentVC;
    place(mFoldersVC, viewFoldersContainer);
}

void LMProjectsContainerVC::viewDidLoad()
{
    // The pages come first, then the normal header replaces the selection bar, and last the
    // segment's initial index 0 makes the project grid visible.
    embedPages();
    bars.show(false);
    showSelectedPage();
}

void LMProjectsContainerVC::showSelectedPage()
{
    auto projects = viewProjectsContainer.lock();
    auto folders = viewFoldersContainer.lock();
    auto select = btnProjectsSelect.lock();
    auto segment = segmentControl.lock();
    if (!projects || !folders || !select || !segment)
        return;
    // Hides everything first and then reveals what belongs to the chosen segment, so no earlier
    // state is left over. The select button appears with the projects only, since select mode here
    // works on that page.
    projects->setHidden(true);
    folders->setHidden(true);
    select->setHidden(true);
    if (segment->selectedSegmentIndex() == 0) {
        projects->setHidden(false);
        select->setHidden(false);
    } else {
        folders->setHidden(false);
    }
}

void LMProjectsContainerVC::onBack()
{
    // The start screen switches back to its home tab; it is the page's parentVC.
    if (auto* host = dynamic_cast<shell::LMStartScreenHost*>(parentVC.lock().get()))
        host->selectTab(0);
}

void LMProjectsContainerVC::enterSelectMode()
{
    bars.show(true);
    if (!mProjectsVC)
        return;
    // The mode is set before the delegate call and the reload, so both work with the new value.
    // The delegate is this container, so the call comes back to updateSelectionHeader() and sets
    // the count, which is 0 when no record is flagged.
    mProjectsVC->isSelectMode = true;
    if (mProjectsVC->delegate)
        mProjectsVC->delegate->updateSelectionHeader(mProjectsVC->selectedProjects(), mProjectsVC->isSelectMode);
    if (auto grid = mProjectsVC->projectsCollectionView.lock())
        grid->reloadData();
}

// The bar is not hidden here: setSelectMode(false) clears the flags and calls
// updateSelectionHeader(), which hides it.
void LMProjectsContainerVC::onCancelProjectSelection()
{
    if (mProjectsVC)
        mProjectsVC->setSelectMode(false);
}

void LMProjectsContainerVC::onDeleteProjects()
{
    if (mProjectsVC)
        mProjectsVC->confirmDeleteSelected();
}

void LMProjectsContainerVC::updateSelectionHeader(const std::vector<Ref<LMLocalProject>>& selected, bool isSelectMode)
{
    // Cancelling and a finished deletion both arrive here through setSelectMode(false), so this
    // one branch restores the normal header for both.
    if (!isSelectMode) {
        bars.show(false);
        return;
    }
    bars.showSelectedCount(selected.size());
}

void LMProjectsContainerVC::setStartScreen(std::weak_ptr<shell::LMStartScreenHost> startScreen)
{
    // The pages may already be embedded: the start screen hands itself over once this page's view is loaded.
    parentVC = std::dynamic_pointer_cast<ui::ViewController>(startScreen.lock());
    // Each page holds its own copy of the link, so both need the new one. If the start screen has
    // expired, the copies are empty, and opening a project from the grid does nothing.
    if (mProjectsVC)
        mProjectsVC->parentVC = parentVC;
    if (mFoldersVC)
        mFoldersVC->parentVC = parentVC;
}

void LMProjectsContainerVC::scrollProjectsToTop()
{
    // An empty list has no item 0 to scroll to.
    if (!mProjectsVC || mProjectsVC->projectList.empty())
        return;
    if (auto grid = mProjectsVC->projectsCollectionView.lock())
        grid->scrollToItem({ 0, 0 }, ui::CollectionViewScrollPosition::Top, false);
}

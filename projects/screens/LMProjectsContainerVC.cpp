#include "projects/screens/LMProjectsContainerVC.h"

#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMFolderListVC.h"
#include "projects/screens/ProjectScreenSupport.h"

namespace {
constexpr double kHeaderHeight = 56;
}

void LMProjectsContainerVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    auto root = ui::View::create(bounds);
    projectscreens::setScreenBackground(*root);
    double width = bounds.width();
    using Mask = ui::AutoresizingMask;

    auto header = ui::View::create({ 0, 0, width, kHeaderHeight });
    header->setAutoresizingMask(Mask::FlexibleWidth);
    header->setAccessibilityIdentifier("viewMainHeader");
    auto back = projectscreens::makeButton("", "btnBack", { 8, 10, 36, 36 });
    projectscreens::setSymbol(*back, "chevron.left", 20);
    back->addAction([this](ui::Control&) { onBack(); }, ui::ControlEvent::TouchUpInside);
    header->addSubview(back);
    auto segment = ui::SegmentedControl::create({ "Projects", "Folders" }, { width / 2 - 100, 12, 200, 32 });
    segment->setSelectedSegmentIndex(0);
    segment->setAccessibilityIdentifier("segmentControl");
    segment->setAutoresizingMask(Mask::FlexibleLeftMargin | Mask::FlexibleRightMargin);
    segment->addAction([this](ui::Control&) { showSelectedPage(); }, ui::ControlEvent::ValueChanged);
    header->addSubview(segment);
    auto select = projectscreens::makeButton("Select", "btnProjectsSelect", { width - 76, 10, 68, 36 });
    select->setAutoresizingMask(Mask::FlexibleLeftMargin);
    select->addAction([this](ui::Control&) { enterSelectMode(); }, ui::ControlEvent::TouchUpInside);
    header->addSubview(select);
    root->addSubview(header);

    auto selectHeader = ui::View::create({ 0, 0, width, kHeaderHeight });
    selectHeader->setAutoresizingMask(Mask::FlexibleWidth);
    selectHeader->setAccessibilityIdentifier("viewProjectsSelectHeader");
    auto cancel = projectscreens::makeButton("Cancel", "btnProjectsCancel", { 8, 10, 72, 36 });
    cancel->addAction([this](ui::Control&) { onCancelProjectSelection(); }, ui::ControlEvent::TouchUpInside);
    selectHeader->addSubview(cancel);
    auto count = projectscreens::makeLabel("Select projects", "lblSelectedProjects", { 88, 10, width - 176, 36 });
    count->setTextAlignment(text::TextAlignment::Center);
    count->setAutoresizingMask(Mask::FlexibleWidth);
    selectHeader->addSubview(count);
    auto remove = projectscreens::makeButton("Delete", "btnProjectsDelete", { width - 80, 10, 72, 36 });
    remove->setTitleColor(ui::DynamicColor(gfx::Color::fromRGBA8(230, 50, 50)));
    remove->setAutoresizingMask(Mask::FlexibleLeftMargin);
    remove->addAction([this](ui::Control&) { onDeleteProjects(); }, ui::ControlEvent::TouchUpInside);
    selectHeader->addSubview(remove);
    root->addSubview(selectHeader);

    gfx::Rect pageFrame { 0, kHeaderHeight, width, bounds.height() - kHeaderHeight };
    auto projects = ui::View::create(pageFrame);
    projects->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    projects->setAccessibilityIdentifier("viewProjectsContainer");
    root->addSubview(projects);
    auto folders = ui::View::create(pageFrame);
    folders->setAutoresizingMask(Mask::FlexibleWidth | Mask::FlexibleHeight);
    folders->setAccessibilityIdentifier("viewFoldersContainer");
    root->addSubview(folders);

    segmentControl = segment;
    viewProjectsContainer = projects;
    viewFoldersContainer = folders;
    viewMainHeader = header;
    btnProjectsSelect = select;
    viewProjectsSelectHeader = selectHeader;
    lblSelectedProjects = count;
    btnProjectsDelete = remove;
    setView(root);
}

void LMProjectsContainerVC::embedPages()
{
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
    mProjectsVC->parentVC = parentVC;
    mProjectsVC->delegate = this;
    place(mProjectsVC, viewProjectsContainer);
    mFoldersVC = instantiate<LMFolderListVC>();
    mFoldersVC->parentVC = parentVC;
    place(mFoldersVC, viewFoldersContainer);
}

void LMProjectsContainerVC::viewDidLoad()
{
    embedPages();
    if (auto header = viewMainHeader.lock())
        header->setHidden(false);
    if (auto header = viewProjectsSelectHeader.lock())
        header->setHidden(true);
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
    if (auto header = viewMainHeader.lock())
        header->setHidden(true);
    if (auto header = viewProjectsSelectHeader.lock())
        header->setHidden(false);
    if (!mProjectsVC)
        return;
    mProjectsVC->isSelectMode = true;
    if (mProjectsVC->delegate)
        mProjectsVC->delegate->updateSelectionHeader(mProjectsVC->selectedProjects(), mProjectsVC->isSelectMode);
    if (auto grid = mProjectsVC->projectsCollectionView.lock())
        grid->reloadData();
}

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
    if (!isSelectMode) {
        if (auto header = viewMainHeader.lock())
            header->setHidden(false);
        if (auto header = viewProjectsSelectHeader.lock())
            header->setHidden(true);
        return;
    }
    auto button = btnProjectsDelete.lock();
    auto label = lblSelectedProjects.lock();
    if (button)
        projectscreens::setButtonActive(*button, !selected.empty());
    if (label)
        label->setText(selected.empty() ? "Select projects" : std::to_string(selected.size()) + " projects selected");
}

void LMProjectsContainerVC::setStartScreen(std::weak_ptr<shell::LMStartScreenHost> startScreen)
{
    // The pages may already be embedded: the start screen hands itself over once this page's view is loaded.
    parentVC = std::dynamic_pointer_cast<ui::ViewController>(startScreen.lock());
    if (mProjectsVC)
        mProjectsVC->parentVC = parentVC;
    if (mFoldersVC)
        mFoldersVC->parentVC = parentVC;
}

void LMProjectsContainerVC::scrollProjectsToTop()
{
    if (!mProjectsVC || mProjectsVC->projectList.empty())
        return;
    if (auto grid = mProjectsVC->projectsCollectionView.lock())
        grid->scrollToItem({ 0, 0 }, ui::CollectionViewScrollPosition::Top, false);
}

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

namespace {
constexpr double kHeaderHeight = 56;
}

void LMProjectSelectVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    double width = bounds.width();
    using Mask = ui::AutoresizingMask;
    auto root = ui::View::create(bounds);
    projectscreens::setScreenBackground(*root);
    auto cancel = projectscreens::makeButton("Cancel", "btnCancel", { 8, 10, 72, 36 });
    cancel->addAction([this](ui::Control&) { onCancel(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(cancel);
    auto title = projectscreens::makeLabel("Select Projects", "lblTitle", { 88, 10, width - 176, 36 });
    title->setTextAlignment(text::TextAlignment::Center);
    title->setAutoresizingMask(Mask::FlexibleWidth);
    root->addSubview(title);
    auto add = projectscreens::makeButton("Add", "btnAdd", { width - 80, 10, 72, 36 });
    add->setAutoresizingMask(Mask::FlexibleLeftMargin);
    add->addAction([this](ui::Control&) { addSelectedProjects(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(add);
    root->addSubview(makeGrid({ 0, kHeaderHeight, width, bounds.height() - kHeaderHeight }));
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
    if (isFavoriteFolder)
        store.setFavoriteProjects(selected);
    else if (folder)
        store.addProjectsToFolder(folder, selected);
    if (auto listener = delegate.lock())
        listener->didAddProjects(*this, selected);
    dismiss(true);
}

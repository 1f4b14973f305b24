/*
 * Runs the full-screen grid of recent projects. Records come from LMRecentManager into
 * projectList, and the layout, the cells and the tap handlers all index into that list, so a
 * change to it is followed by a reload of the grid. Selection is kept as a flag on the records
 * themselves, where the cells, the header and the batch delete read it. loadView() builds the
 * views, then viewDidLoad() fills the list, connects the grid and starts listening for the refresh
 * notification, which reads the list again.
 */
#include "projects/screens/LMRecentProjectListVC.h"

#include "controls/ScreenBuilders.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "shell/AppData.h"

// The caller keeps `load`, the token of the view's current download, so showing another record
// first drops the old download and the old picture. A local record gets its image before the
// function returns and leaves `load` null; a web thumbnail arrives later through the callback.
void loadRecentProjectThumbnail(const LMRecentProject& record, ui::ImageView& view, Ref<kit::ImageLoadToken>& load)
{
    if (load)
        load->cancel();
    load = nullptr;
    view.setImage(nullptr);
    if (record.isLocal) {
        view.setImage(projectscreens::projectThumbnail(record.projectId));
        return;
    }
    // The download can outlast the view, so the callback holds it weakly and does nothing once it
    // is gone.
    std::weak_ptr<ui::View> weakView = view.shared_from_this();
    load = kit::ImageDownloader::shared().loadImage(
        record.thumbnail, [weakView](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
            // A failed download brings no image, and the view then stays empty as it was cleared
            // above.
            if (auto target = std::dynamic_pointer_cast<ui::ImageView>(weakView.lock()); target && image)
                target->setImage(image);
        });
}

LMRecentProjectCell::LMRecentProjectCell() = default;

LMRecentProjectCell::~LMRecentProjectCell()
{
    // Ends a download whose picture no longer has a cell to go to.
    if (m_load)
        m_load->cancel();
}

void LMRecentProjectCell::configure(const Ref<LMRecentProject>& record, bool isSelectMode)
{
    recentProject = record;
    loadRecentProjectThumbnail(*record, *m_thumb.imageView, m_load);
    m_thumb.btnMore->setHidden(isSelectMode);
    // Both conditions count: outside select mode the mark stays off even if the record's flag is
    // set.
    setChecked(isSelectMode && record->isSelected);
}

void LMRecentProjectCell::onMore()
{
    // Passes the button itself, which didTapMore() uses as the anchor of its menu. A cell not yet
    // configured has no record and stays silent.
    if (recentProject && delegate)
        delegate->didTapMore(recentProject, *m_thumb.btnMore);
}

LMRecentProjectListVC::~LMRecentProjectListVC()
{
    // The list was given this screen as its delegate and data source by bare pointer, so the tie
    // is cut before the screen goes.
    controls::detachList(m_collectionView);
}

void LMRecentProjectListVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    projectscreens::setScreenBackground(*root);
    header = projectscreens::addSelectModeHeader(
        *root, *this, "Recent Projects", true, [this] { confirmDeleteSelected(); },
        [this](ui::Button& button) { toggleSelectMode(button); });
    // This first layout is a placeholder; setupCollectionView() puts in the one that takes its
    // sizes and column count from this screen.
    m_collectionView = projectscreens::addListBelowBar(*root, kit::WaterfallLayout::create(), "projectsCollectionView");
    m_collectionView->registerClass<LMRecentProjectCell>(LMRecentProjectCell::kReuseIdentifier);
    projectsCollectionView = m_collectionView;
    setView(root);
}

void LMRecentProjectListVC::viewDidLoad()
{
    // No limit is passed, unlike the home row, which asks for 20 records.
    projectList = LMRecentManager::shared().getRecentProjects(std::nullopt);
    setupCollectionView();
    // Observing comes last, since reloadProjects() needs the grid that loadView() made.
    observe(refreshRecentProjectsNotification, [this](const base::Notification&) { reloadProjects(); });
}

void LMRecentProjectListVC::reloadProjects()
{
    projectList = LMRecentManager::shared().getRecentProjects(std::nullopt);
    m_collectionView->reloadData();
}

void LMRecentProjectListVC::setupCollectionView()
{
    updateSelectUI();
    m_collectionView->setDelegate(this);
    m_collectionView->setDataSource(this);
    // The layout gets this screen as its delegate and asks it for item sizes and the column count,
    // so projectList must be filled by now.
    m_collectionView->setCollectionViewLayout(projectscreens::makeProjectsWaterfall(this, 20));
    m_collectionView->reloadData();
}

size_t LMRecentProjectListVC::selectedCount() const
{
    // Counted from the flags each time, so there is no separate counter to keep in step with the
    // list.
    return std::count_if(projectList.begin(), projectList.end(), [](auto& p) { return p->isSelected; });
}

void LMRecentProjectListVC::updateSelectUI()
{
    header.show(isSelectMode, selectedCount() > 0);
}

void LMRecentProjectListVC::toggleSelectMode(ui::Button& button)
{
    // The button's selected state stands for the mode before the tap, so the new mode is its
    // opposite.
    isSelectMode = !button.isSelected();
    if (!isSelectMode) {
        // Leaving the mode drops the selection, so that the next entry doesn't start with old
        // marks.
        for (auto& record : projectList)
            record->isSelected = false;
    }
    updateSelectUI();
    // Cells take the mode in configure(), so they must be configured again to swap the more button
    // for the check mark or back.
    m_collectionView->reloadData();
}

size_t LMRecentProjectListVC::numberOfItems(ui::CollectionView&, size_t)
{
    return projectList.size();
}

Ref<ui::CollectionViewCell> LMRecentProjectListVC::cellForItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    auto cell = collectionView.dequeueReusableCell(LMRecentProjectCell::kReuseIdentifier, path);
    auto recentCell = std::dynamic_pointer_cast<LMRecentProjectCell>(cell);
    if (!recentCell)
        return cell;
    recentCell->delegate = this;
    // A cell has to be returned even for a path past the end of the list, so it is hidden instead.
    // Cells are reused, which is why the normal path shows it again.
    if (path.item >= projectList.size()) {
        recentCell->setHidden(true);
        return cell;
    }
    recentCell->setHidden(false);
    recentCell->configure(projectList[path.item], isSelectMode);
    return cell;
}

gfx::Size LMRecentProjectListVC::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    if (path.item >= projectList.size())
        return { 1, 1 };
    auto& record = *projectList[path.item];
    // A record without a stored thumbnail size is laid out as a 1 by 1 square, as is a path past
    // the end, so the layout never gets a zero side from here.
    if (record.thumbWidth == 0 || record.thumbHeight == 0)
        return { 1, 1 };
    return { double(record.thumbWidth), double(record.thumbHeight) };
}

size_t LMRecentProjectListVC::collectionViewColumnCountForSection(
    ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return projectscreens::columnCount();
}

void LMRecentProjectListVC::collectionViewDidSelectItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    if (path.item >= projectList.size())
        return;
    auto record = projectList[path.item];
    // A tap has two meanings: it opens the project in normal use and flips the record's flag in
    // select mode.
    if (!isSelectMode) {
        shell::AppData::shared().openRecentProject(*record, navigationController());
        return;
    }
    record->isSelected = !record->isSelected;
    // Updates the one cell in place rather than reloading the grid. If the grid has no cell for
    // the path, the cast gives null and the flag alone carries the change until configure() reads
    // it.
    if (auto* cell = dynamic_cast<LMRecentProjectCell*>(collectionView.cellForItem(path)))
        cell->setChecked(record->isSelected);
    header.showAnySelected(selectedCount() > 0);
}

void LMRecentProjectListVC::confirmDeleteSelected()
{
    auto selected = projectscreens::selectedRecords(projectList);
    if (selected.empty())
        return;
    // The closure owns its own copy of the selected records, so the ones deleted are those counted
    // in the message, even if projectList is read again while the alert is up. With three records
    // flagged the text says "Delete 3 projects?".
    projectscreens::confirmDestructive(*this,
        "Delete " + std::to_string(selected.size()) + " projects? This can't be undo.", "Delete",
        [this, selected] { deleteProjects(selected); });
}

// Removes a batch from the recent list, then leaves select mode whatever the store answered for
// the single records.
void LMRecentProjectListVC::deleteProjects(const std::vector<Ref<LMRecentProject>>& records)
{
    auto& store = LMRecentManager::shared();
    for (auto& record : records)
        store.deleteRecentProject(*record, false);
    // One notification is posted for the batch after the loop, so observers such as the home row
    // read the list with the removals done. An empty batch posts nothing.
    if (!records.empty())
        base::NotificationCenter::defaultCenter().post(refreshRecentProjectsNotification);
    // Read from the store rather than edited here, so a record the store kept shows up again.
    projectList = store.getRecentProjects(std::nullopt);
    isSelectMode = false;
    // The flags are on the records, so they are cleared on the fresh list before updateSelectUI()
    // counts them.
    for (auto& record : projectList)
        record->isSelected = false;
    updateSelectUI();
    m_collectionView->reloadData();
}

void LMRecentProjectListVC::makeCopy(const Ref<LMRecentProject>& record)
{
    auto& projects = LMProjectManager::shared();
    // When the project can't be duplicated there is no id, and nothing is recorded.
    auto newId = projects.duplicateProject(record->projectId);
    if (!newId)
        return;
    // The copy gets its project row too (which also records it as the newest recent project), so it shows
    // in the project lists and not only here.
    auto size = projects.thumbnailSize(*newId);
    // Falls back to a plain recent entry in two cases: the copy has no thumbnail size, so
    // saveProject() isn't called at all, or saveProject() fails. Either way the copy still gets
    // its entry in the recent list.
    if (!size || !LMProjectFolderManager::shared().saveProject(*newId, *size, false, true))
        LMRecentManager::shared().addRecentProject(*newId);
}

void LMRecentProjectListVC::didTapMore(const Ref<LMRecentProject>& record, ui::View& sender)
{
    using Style = ui::AlertActionStyle;
    auto sheet = ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    // The actions hold the record by Ref, so it stays valid if projectList is replaced while the
    // sheet is open.
    sheet->addAction(ui::AlertAction::create("Open", Style::Default,
        [this, record](auto&) { shell::AppData::shared().openRecentProject(*record, navigationController()); }));
    // makeCopy() duplicates through the project manager by project id, so it is offered for local
    // records alone.
    if (record->isLocal) {
        sheet->addAction(
            ui::AlertAction::create("Make a Copy", Style::Default, [this, record](auto&) { makeCopy(record); }));
    }
    sheet->addAction(ui::AlertAction::create("Delete", Style::Destructive, [this, record](auto&) {
        // If the store refuses, the grid keeps the entry.
        if (!LMRecentManager::shared().deleteRecentProject(*record, true))
            return;
        // Matches by id and not by pointer, since a reload may have put new objects in projectList
        // since the sheet opened. If the entry is already gone, erase_if() simply finds nothing.
        auto id = record->id;
        std::erase_if(projectList, [id](const Ref<LMRecentProject>& entry) { return entry->id == id; });
        m_collectionView->reloadData();
    }));
    sheet->addAction(ui::AlertAction::create("Cancel", Style::Cancel));
    // Where the sheet is presented as a popover it needs a view to point at, and this has to be
    // set before present().
    if (auto* popover = sheet->popoverPresentationController())
        popover->setSourceView(sender.shared_from_this());
    present(sheet, true);
}

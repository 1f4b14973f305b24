/*
 * Shows the folder grid, where items 0 and 1 are the fixed "New folder" and "Favorites" entries
 * and item n from 2 on stands for folderList[n - 2]. The cell and selection handlers and the
 * context menu share that offset of two, so it has to change in all of them together. Data flows
 * from LMProjectFolderManager into folderList and lastFavoriteProject, and reloadGrid then makes
 * the grid ask for its cells again. Creating, renaming and deleting go through alerts whose
 * handlers call the store and report a refusal. loadView must have built the grid before
 * setupCollectionView runs, because that method uses m_collectionView without a null test.
 */
#include "projects/screens/LMFolderListVC.h"

#include <cmath>

#include "controls/ScreenBuilders.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMFolderProjectsVC.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMFolder.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "shell/NamedColors.h"

// The m_ members own the three views, while igvPreview, igvIcon and lblTitle are weak references
// to the same objects. The preview is added first, so the icon added after it is drawn on top.
LMFolderCell::LMFolderCell()
{
    m_preview = ui::ImageView::create();
    m_preview->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_preview->setClipsToBounds(true);
    ui::DynamicBackground::set(*m_preview, ui::DynamicColor::secondarySystemBackground());
    m_preview->layer().setCornerRadius(6);
    m_preview->layer().setBorderColor(gfx::Color::darkGray());
    m_preview->layer().setBorderWidth(0.5);
    m_preview->setAccessibilityIdentifier("igvPreview");
    contentView().addSubview(m_preview);
    m_icon = ui::ImageView::create();
    m_icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_icon->setTintColor(shell::NamedColors::app_white().value_or(ui::DynamicColor::label()));
    m_icon->setAccessibilityIdentifier("igvIcon");
    contentView().addSubview(m_icon);
    m_title = ui::Label::create();
    m_title->setTextColor(shell::NamedColors::app_white().value_or(ui::DynamicColor::label()));
    m_title->setAccessibilityIdentifier("lblTitle");
    contentView().addSubview(m_title);
    igvPreview = m_preview;
    igvIcon = m_icon;
    lblTitle = m_title;
}

// The bottom 25 points are kept for the title and the cover takes the rest. In a 106 x 131 cell
// the cover is 106 x 106, the 32-point icon starts at (37, 37), which centres it on the cover, and
// the title sits at y 109 with a width of 102. The max keeps the cover height from going negative
// in a cell lower than 25 points.
void LMFolderCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    double side = bounds.width();
    m_preview->setFrame({ 0, 0, side, std::max(0.0, bounds.height() - 25) });
    m_icon->setFrame({ side / 2 - 16, (bounds.height() - 25) / 2 - 16, 32, 32 });
    m_title->setFrame({ 2, bounds.height() - 22, side - 4, 20 });
}

// An empty name means "no symbol": the icon view is hidden and its image dropped. The argument is
// moved into iconName first, so the lines below must read iconName and not name.
void LMFolderCell::showIcon(std::string name)
{
    iconName = std::move(name);
    m_icon->setHidden(iconName.empty());
    m_icon->setImage(iconName.empty() ? nullptr : controls::drawnSymbolImage(iconName, 32));
}

// Cells are reused, so the configure methods set title, cover and symbol on each path. Leaving out
// the null image here would let the cover of a folder shown earlier in this cell remain behind the
// plus.
void LMFolderCell::configureNewFolder()
{
    m_title->setText("New folder");
    m_preview->setImage(nullptr);
    showIcon("plus");
}

void LMFolderCell::configureFavorites(const std::optional<std::string>& projectId)
{
    m_title->setText("Favorites");
    // A missing id and an empty id are treated alike: both give the heart instead of a cover.
    if (projectId && !projectId->empty()) {
        m_preview->setImage(LMProjectManager::shared().thumbnailImage(*projectId));
        showIcon({});
    } else {
        m_preview->setImage(nullptr);
        showIcon("heart");
    }
}

void LMFolderCell::configure(const LMFolder& folder)
{
    m_title->setText(folder.name);
    // previewProjectId decides between cover and symbol. A folder whose id is empty gets the
    // symbol, and one with an id gets that project's thumbnail with the symbol hidden.
    if (!folder.previewProjectId.empty()) {
        m_preview->setImage(LMProjectManager::shared().thumbnailImage(folder.previewProjectId));
        showIcon({});
    } else {
        m_preview->setImage(nullptr);
        showIcon("photo.on.rectangle");
    }
}

// The grid was given this screen as delegate and data source, so the link is dropped before the
// screen goes away.
LMFolderListVC::~LMFolderListVC()
{
    controls::detachList(m_collectionView);
}

void LMFolderListVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    m_collectionView = ui::CollectionView::create(root->bounds(), ui::CollectionViewFlowLayout::create());
    m_collectionView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_collectionView->setAccessibilityIdentifier("foldersCollectionView");
    // cellForItem dequeues with the same identifier. Without this registration under
    // kReuseIdentifier the grid would not know to build LMFolderCell objects for it.
    m_collectionView->registerClass<LMFolderCell>(LMFolderCell::kReuseIdentifier);
    root->addSubview(m_collectionView);
    foldersCollectionView = m_collectionView;
    setView(root);
}

// The two notifications have different costs: a folder refresh fetches the whole list again, while
// a favourite change only touches the cover of item 1.
void LMFolderListVC::viewDidLoad()
{
    setupCollectionView();
    observe(refreshProjectFoldersNotification, [this](const base::Notification&) { reloadFolderList(); });
    observe(
        didUpdateFavoriteInProjectNotification, [this](const base::Notification& note) { updateFavoriteCover(note); });
}

// Computes the cell size from the shorter screen side, so portrait and landscape give the same
// result. The 40 is the left and right section inset of 20 each, and 15 is the gap between
// columns; both must match setupCollectionView. For a 390 x 844 screen and 3 columns, (390 - 40 -
// 30) / 3 is 106.67, floored to 106, giving 106 x 131. Rounding down keeps the row from being
// wider than the screen. The extra 25 is the title strip that LMFolderCell lays out, and columns
// must be at least 1.
gfx::Size LMFolderListVC::itemSize(gfx::Size screenSize, size_t columns)
{
    double w = std::min(screenSize.width, screenSize.height);
    double c = double(columns);
    double width = std::floor((w - 40 - (c - 1) * 15) / c);
    return { width, width + 25 };
}

void LMFolderListVC::setupCollectionView()
{
    if (auto* flow = dynamic_cast<ui::CollectionViewFlowLayout*>(&m_collectionView->collectionViewLayout())) {
        flow->setItemSize(itemSize(ui::Screen::main().bounds().size, projectscreens::columnCount()));
        flow->setMinimumInteritemSpacing(15);
        flow->setMinimumLineSpacing(15);
        flow->setSectionInset({ 10, 20, 30, 20 });
        flow->setLineAlignment(ui::FlowLineAlignment::Leading);
    }
    m_collectionView->setDelegate(this);
    m_collectionView->setDataSource(this);
    // The store is only asked for data when mayHaveRows() says there may be some. Otherwise
    // folderList and lastFavoriteProject keep their values, and the final reload still shows the
    // two fixed entries.
    if (LMProjectFolderManager::mayHaveRows()) {
        auto& store = LMProjectFolderManager::shared();
        lastFavoriteProject = store.getLatestFavoriteProject();
        reloadGrid();
        folderList = store.getAllFolders();
    }
    reloadGrid();
}

// Does nothing until loadView has created the grid, so callers need not check for it.
void LMFolderListVC::reloadGrid()
{
    if (m_collectionView)
        m_collectionView->reloadData();
}

void LMFolderListVC::reloadFolderList()
{
    folderList = LMProjectFolderManager::shared().getAllFolders();
    reloadGrid();
}

// Keeps the favourites cover in step with one changed project. A project that became a favourite
// is taken as cover only if there was none, and an existing cover stays. When the project that
// lost its flag is the current cover, the store is asked for a replacement, which may be null and
// then brings back the heart. Other changes leave the grid alone.
void LMFolderListVC::updateFavoriteCover(const base::Notification& note)
{
    // The pointer form of any_cast gives null for another payload type instead of throwing, so a
    // notification without a project is ignored.
    auto* changed = std::any_cast<Ref<LMLocalProject>>(&note.object);
    if (!changed || !*changed)
        return;
    auto& project = **changed;
    if (project.isFavorite) {
        if (!lastFavoriteProject) {
            lastFavoriteProject = *changed;
            reloadGrid();
        }
        return;
    }
    if (lastFavoriteProject && lastFavoriteProject->projectId == project.projectId) {
        lastFavoriteProject = LMProjectFolderManager::shared().getLatestFavoriteProject();
        reloadGrid();
    }
}

// The two extra items are the fixed entries, so an empty folderList still gives 2 and three
// folders give 5.
size_t LMFolderListVC::numberOfItems(ui::CollectionView&, size_t)
{
    return folderList.size() + 2;
}

Ref<ui::CollectionViewCell> LMFolderListVC::cellForItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    auto cell = collectionView.dequeueReusableCell(LMFolderCell::kReuseIdentifier, path);
    // A reused cell may have been hidden by the last branch below, so it is made visible before it
    // is filled.
    cell->setHidden(false);
    auto folderCell = std::dynamic_pointer_cast<LMFolderCell>(cell);
    if (!folderCell)
        return cell;
    if (path.item == 0) {
        folderCell->configureNewFolder();
    } else if (path.item == 1) {
        folderCell->configureFavorites(
            lastFavoriteProject ? std::optional<std::string>(lastFavoriteProject->projectId) : std::nullopt);
    } else if (path.item - 2 < folderList.size()) {
        folderCell->configure(*folderList[path.item - 2]);
    } else {
        // Reached when the grid asks for an item beyond the current folderList; hiding the cell
        // avoids reading past the end of the vector.
        folderCell->setHidden(true);
    }
    return cell;
}

void LMFolderListVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    // Handled before the navigation lookup because the alert is presented by this screen and needs
    // no navigation controller.
    if (path.item == 0) {
        showNewFolderAlert();
        return;
    }
    auto* navigation = navigationController();
    if (!navigation)
        return;
    if (path.item == 1) {
        // isFavoriteFolder and parentVC are set before the push, because the pushed screen reads
        // the first when its view loads and opens projects through the second.
        auto screen = instantiate<LMFolderProjectsVC>();
        screen->isFavoriteFolder = true;
        screen->parentVC = parentVC;
        navigation->pushViewController(screen, true);
        return;
    }
    if (path.item - 2 >= folderList.size())
        return;
    auto screen = instantiate<LMFolderProjectsVC>();
    screen->projectFolder = folderList[path.item - 2];
    screen->parentVC = parentVC;
    navigation->pushViewController(screen, true);
}

std::optional<ui::Menu> LMFolderListVC::collectionViewContextMenuForItems(
    ui::CollectionView&, const std::vector<ui::IndexPath>& paths, gfx::Point)
{
    // Only a single folder gets a menu. The test for items below 2 excludes the fixed entries and
    // comes before the subtraction, so the index used afterwards is in range.
    if (paths.size() != 1 || paths[0].item < 2 || paths[0].item - 2 >= folderList.size())
        return std::nullopt;
    return folderMenu(folderList[paths[0].item - 2]);
}

// Both handlers capture the folder itself and not its position, so they still act on the chosen
// folder if folderList is reloaded while the menu is open.
ui::Menu LMFolderListVC::folderMenu(const Ref<LMFolder>& folder)
{
    ui::Menu menu;
    menu.title = folder->name;
    menu.actions.push_back(
        { "Rename", "square.and.pencil", false, false, [this, folder] { showRenameAlert(folder); } });
    menu.actions.push_back({ "Delete", "trash", true, false, [this, folder] { confirmDeleteFolder(folder); } });
    return menu;
}

// Builds the part shared by the create and rename alerts. Callers add the "Save" action themselves
// and must store the alert in folderNameAlertVC, since textFieldDidChange finds the alert there.
Ref<ui::AlertController> LMFolderListVC::makeNameAlert(const std::string& title, const std::string& text)
{
    auto alert = ui::AlertController::create(title, "Enter a name for this folder.");
    alert->addTextField([this, text](ui::TextField& field) {
        field.setPlaceholder("Title");
        field.setText(text);
        field.addAction([this](ui::Control& control) { textFieldDidChange(static_cast<ui::TextField&>(control)); },
            ui::ControlEvent::EditingChanged);
    });
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Destructive));
    return alert;
}

void LMFolderListVC::showNewFolderAlert()
{
    auto alert = makeNameAlert("New folder", "");
    auto save = ui::AlertAction::create("Save", ui::AlertActionStyle::Default, [this](auto&) {
        // The alert is looked up through the weak folderNameAlertVC. Capturing it strongly would
        // let the alert own an action whose handler owns the alert, and neither would be released.
        auto open = folderNameAlertVC.lock();
        if (!open || open->textFields().empty())
            return;
        auto name = open->textFields().front()->text();
        // Success adds nothing to folderList here; the new folder appears once reloadFolderList
        // has run.
        if (!name.empty() && !LMProjectFolderManager::shared().createFolder(name))
            projectscreens::tellChangeRefused("Folder not made");
    });
    // The field starts empty, so Save stays off until textFieldDidChange sees some text.
    save->setEnabled(false);
    alert->addAction(save);
    folderNameAlertVC = alert;
    present(alert, true);
}

void LMFolderListVC::showRenameAlert(const Ref<LMFolder>& folder)
{
    auto alert = makeNameAlert("Rename", folder->name);
    auto save = ui::AlertAction::create("Save", ui::AlertActionStyle::Default, [this, folder](auto&) {
        auto open = folderNameAlertVC.lock();
        if (!open || open->textFields().empty())
            return;
        auto name = open->textFields().front()->text();
        if (name.empty())
            return;
        // After a successful rename the grid is redrawn from the entries already in folderList,
        // without fetching them again. A refusal leaves the grid untouched.
        if (LMProjectFolderManager::shared().renameFolder(name, *folder))
            reloadGrid();
        else
            projectscreens::tellChangeRefused("Folder not renamed");
    });
    // The field starts with the current name, so Save stays off until the first edit that leaves
    // some text.
    save->setEnabled(false);
    alert->addAction(save);
    folderNameAlertVC = alert;
    present(alert, true);
}

void LMFolderListVC::textFieldDidChange(ui::TextField& field)
{
    auto open = folderNameAlertVC.lock();
    if (!open)
        return;
    for (auto& action : open->actions()) {
        // Save is recognised by its title, so this string must stay equal to the one used when the
        // alerts are built.
        if (action->title() == "Save")
            action->setEnabled(!field.text().empty());
    }
}

void LMFolderListVC::confirmDeleteFolder(const Ref<LMFolder>& folder)
{
    projectscreens::confirmDestructive(
        *this, "Delete the \"" + folder->name + "\" folder? This can't be undo.", "Delete", [this, folder] {
            if (!LMProjectFolderManager::shared().deleteFolder(folder->id)) {
                projectscreens::tellChangeRefused("Folder not deleted");
                return;
            }
            auto id = folder->id;
            // Matches by id and not by pointer, so the entry is also found if folderList was
            // fetched again while the confirmation was open. The captured folder keeps its record
            // alive through the erase.
            std::erase_if(folderList, [id](const Ref<LMFolder>& entry) { return entry->id == id; });
            reloadGrid();
        });
}

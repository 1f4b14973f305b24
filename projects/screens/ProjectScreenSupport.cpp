/*
 * Builds the bars, buttons and lists that the project screens share, and carries out the actions
 * behind them: opening, uploading and deleting a project and fetching its thumbnail. The builders
 * add their views to a parent and hand back references, while the select-mode structs keep weak
 * ones, so their updates do nothing for a view that has gone. A deletion goes through the folder
 * manager's row, the project manager's folder and the recent rows, in that order, and posts a
 * notice or notification depending on how far it got. Thumbnails are found through the project
 * manager and decoded through one shared least-recently-used cache.
 */
#include "projects/screens/ProjectScreenSupport.h"

#include <chrono>
#include <system_error>

#include "editor/LMProgressHUD.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "projects/store/StoreNotices.h"
#include "services/LMProjectUpload.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"

namespace projectscreens {

namespace {
    constexpr double kBarButtonTop = 10;
    constexpr double kBarButtonHeight = 36;
    constexpr double kBarMargin = 8;
}

Ref<ui::View> addBar(ui::View& parent, double width, const std::string& identifier)
{
    // The width only sets the starting frame; the mask lets the bar stretch with its parent
    // afterwards.
    auto bar = ui::View::create({ 0, 0, width, kBarHeight });
    bar->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    bar->setAccessibilityIdentifier(identifier);
    parent.addSubview(bar);
    return bar;
}

Ref<ui::Button> addBackButton(ui::View& bar, std::function<void()> action)
{
    auto back = controls::addButton(
        bar, "", "btnBack", { kBarMargin, kBarButtonTop, kBarButtonHeight, kBarButtonHeight }, std::move(action));
    setSymbol(*back, "chevron.left", 20);
    return back;
}

Ref<ui::Label> addBarTitle(
    ui::View& bar, const std::string& text, const std::string& identifier, double width, double inset)
{
    // The inset is taken off both sides: a width of 390 with an inset of 88 puts the title at 88
    // and makes it 390 - 176 = 214 wide.
    auto title = makeLabel(text, identifier, { inset, kBarButtonTop, width - 2 * inset, kBarButtonHeight });
    title->setTextAlignment(text::TextAlignment::Center);
    title->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    bar.addSubview(title);
    return title;
}

Ref<ui::Button> addTrailingButton(ui::View& bar, const std::string& title, const std::string& identifier, double width,
    double buttonWidth, std::function<void()> action)
{
    // Placed from the right: in a bar 390 wide, a 72-wide button starts at 390 - 8 - 72 = 310.
    auto button = makeButton(
        title, identifier, { width - kBarMargin - buttonWidth, kBarButtonTop, buttonWidth, kBarButtonHeight });
    // The left margin takes up a change of the bar's width, so the gap at the right stays 8.
    button->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    // Calling an empty std::function throws, so no handler is attached without an action.
    // addSelectBar and addSelectModeHeader rely on this: they pass none and attach their own
    // handler to the returned button.
    if (action)
        button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    bar.addSubview(button);
    return button;
}

void setDestructiveTitle(ui::Button& button)
{
    button.setTitleColor(ui::DynamicColor(gfx::Color::fromRGBA8(230, 50, 50)));
}

void showEdge(ui::Layer& layer)
{
    layer.setBorderColor(gfx::Color::fromWhite(0.5).withAlpha(0.45));
    layer.setBorderWidth(0.5);
}

SelectBar addSelectBar(ui::View& parent, double width, const SelectBarNames& names, std::function<void()> onCancel,
    std::function<void()> onRemove)
{
    SelectBar bar;
    bar.view = addBar(parent, width, names.bar);
    bar.cancel = controls::addButton(
        *bar.view, "Cancel", names.cancel, { kBarMargin, kBarButtonTop, 72, kBarButtonHeight }, std::move(onCancel));
    // Escape leaves the selection as Cancel does (the bar hides, and its keys with it, once the selection ends).
    bar.view->setEscapeButton(bar.cancel);
    // An inset of 88 clears Cancel, which ends at 8 + 72 = 80. The same room is kept at the right,
    // so a remove button wider than 80 would reach into the title's frame.
    bar.count = addBarTitle(*bar.view, "Select projects", "lblSelectedProjects", width, 88);
    bar.remove = addTrailingButton(*bar.view, names.removeTitle, names.remove, width, names.removeWidth);
    setDestructiveTitle(*bar.remove);
    // onRemove is called without a test, so the caller has to supply one.
    bar.remove->addAction(
        [onRemove = std::move(onRemove)](ui::Control&) { onRemove(); }, ui::ControlEvent::TouchUpInside);
    return bar;
}

// Keeps weak references to the views that change with the selection. Cancel is left out because
// neither show nor showSelectedCount touches it.
SelectBars::SelectBars(const Ref<ui::View>& mainBar, const SelectBar& selectBar)
    : main(mainBar)
    , select(selectBar.view)
    , count(selectBar.count)
    , remove(selectBar.remove)
{
}

void SelectBars::show(bool selecting) const
{
    // Each bar is looked up on its own, so one that has gone does not keep the other from
    // switching.
    if (auto bar = main.lock())
        bar->setHidden(selecting);
    if (auto bar = select.lock())
        bar->setHidden(!selecting);
}

void SelectBars::showSelectedCount(size_t selected) const
{
    // The button and the label are updated together from the same number, so a count of 0 both
    // disables removal and brings the prompt back.
    if (auto button = remove.lock())
        setButtonActive(*button, selected > 0);
    if (auto label = count.lock())
        label->setText(selected == 0 ? "Select projects" : std::to_string(selected) + " projects selected");
}

void setButtonActive(ui::Button& button, bool active)
{
    button.setEnabled(active);
    button.setAlpha(active ? 1.0 : 0.6);
}

void SelectModeHeader::show(bool selecting, bool anySelected) const
{
    auto backButton = back.lock();
    auto selectButton = select.lock();
    auto removeButton = remove.lock();
    // The three buttons change together or not at all, so a header that is partly torn down is
    // never left half switched.
    if (!backButton || !selectButton || !removeButton)
        return;
    selectButton->setHidden(false);
    // Back and Delete sit in the same left corner, so exactly one of them may be visible.
    backButton->setHidden(selecting);
    removeButton->setHidden(!selecting);
    // The selected state switches the title to Done, and it is also what
    // RecentItemsGrid::toggleSelectMode reads to learn the current mode.
    selectButton->setSelected(selecting);
    showAnySelected(anySelected);
}

void SelectModeHeader::showAnySelected(bool anySelected) const
{
    if (auto button = remove.lock())
        setButtonActive(*button, anySelected);
}

// Back and Delete get the same left corner, so SelectModeHeader::show has to run once to choose
// which of them appears. Both onDelete and onToggle are needed.
SelectModeHeader addSelectModeHeader(ui::View& root, ui::ViewController& screen, const std::string& title,
    bool tintedBack, std::function<void()> onDelete, std::function<void(ui::Button&)> onToggle)
{
    double width = root.bounds().width();
    // The handler holds the screen by plain reference, so the screen has to outlive this button's
    // taps. Without a navigation controller a tap does nothing.
    auto back = controls::addButton(
        root, "", "btnBack", { kBarMargin, kBarButtonTop, kBarButtonHeight, kBarButtonHeight }, [&screen] {
            if (auto* navigation = screen.navigationController())
                navigation->popViewController(true);
        });
    if (tintedBack)
        setSymbol(*back, "chevron.left", 20);
    else
        back->setImage(controls::drawnSymbolImage("chevron.left", 20));
    addBarTitle(root, title, "lblTitle", width, 88);
    auto remove = controls::addButton(
        root, "Delete", "btnDeleteAll", { kBarMargin, kBarButtonTop, 72, kBarButtonHeight }, std::move(onDelete));
    setDestructiveTitle(*remove);
    auto select = addTrailingButton(root, "Select", "btnSelect", width, 72);
    select->setTitle("Done", ui::ControlState::Selected);
    // The control handed to the handler is the button it was added to, so the downcast holds.
    select->addAction(
        [onToggle = std::move(onToggle)](ui::Control& control) { onToggle(static_cast<ui::Button&>(control)); },
        ui::ControlEvent::TouchUpInside);
    return { back, select, remove };
}

Ref<ui::CollectionView> addListBelowBar(
    ui::View& root, Ref<ui::CollectionViewLayout> layout, const std::string& identifier)
{
    auto bounds = root.bounds();
    // The list starts where the bar ends: a root 800 high leaves it 800 - 56 = 744. Both flexible
    // masks then keep it filling the rest as the root changes size.
    auto list = ui::CollectionView::create(
        { 0, kBarHeight, bounds.width(), bounds.height() - kBarHeight }, std::move(layout));
    list->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    list->setAccessibilityIdentifier(identifier);
    root.addSubview(list);
    return list;
}

void confirmDestructive(ui::ViewController& presenter, const std::string& message, const std::string& action,
    std::function<void()> onConfirm)
{
    // Cancel gets no handler, so it leaves everything as it was. onConfirm is called without a
    // test and must not be empty; what it captures has to stay valid until the person answers.
    auto alert = ui::AlertController::create(message, std::nullopt);
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::create(
        action, ui::AlertActionStyle::Destructive, [onConfirm = std::move(onConfirm)](auto&) { onConfirm(); }));
    presenter.present(alert, true);
}

void applyFavoriteChange(std::vector<Ref<LMLocalProject>>& list, const base::Notification& note)
{
    // The pointer form of any_cast gives null for another type instead of throwing, so a
    // notification carrying something else is ignored, as is one with an empty reference.
    auto* changed = std::any_cast<Ref<LMLocalProject>>(&note.object);
    if (!changed || !*changed)
        return;
    for (auto& project : list) {
        // Matched by id because the list may hold another object for the same project. The loop
        // goes on after a match, so duplicates of a project are updated too.
        if (project->projectId == (*changed)->projectId)
            project->isFavorite = (*changed)->isFavorite;
    }
}

size_t columnCount()
{
    return shell::AppData::shared().iphoneFlag ? 2 : 4;
}

void setScreenBackground(ui::View& root)
{
    // The system background stands in when the named colour is not available.
    ui::DynamicBackground::set(
        root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
}

void openLocalProject(const std::string& projectId, ui::NavigationController* navigationController)
{
    if (!navigationController)
        return;
    // The opener of recent projects makes the editing screen with localProjectId for a local record.
    LMRecentProject record;
    // Only the id and the local flag are filled in; the other fields of the record keep their
    // defaults.
    record.projectId = projectId;
    record.isLocal = true;
    shell::AppData::shared().openRecentProject(record, navigationController);
}

bool canUploadProject(const std::string& projectId)
{
    auto token = services::WebServiceEnvironment::current().legacyAccessToken();
    // The token is tested first, so the project manager is not asked about the web project unless
    // there is a token to upload with.
    return token && !token->empty() && LMProjectManager::shared().hasWebProject(projectId);
}

std::string uploadEntryTitle()
{
    auto base = services::WebServiceEnvironment::current().configString(services::config::kApiBaseUrl);
    auto url = base::Url::parse(base);
    // An address that does not parse, or has no host, gives the general wording, so the entry
    // always has a readable title.
    std::string domain = url && url->host() ? *url->host() : std::string("the web service");
    return "Upload to " + domain + " Web App";
}

void uploadProject(const std::string& projectId)
{
    // Goes up before the upload starts and comes down only in the callback, on success and failure
    // alike, so it stays for as long as the upload has not answered.
    LMProgressHUD::show();
    services::LMProjectUpload::uploadProjectToWeb(projectId, [](bool success) {
        base::log("Uploading local project To Web: ", success ? "true" : "false");
        LMProgressHUD::dismiss();
    });
}

namespace {

    // The notice of a change the projects file refused, and why it did.
    StoreNotice refusal(StoreNotice::Kind kind, std::string refused = {})
    {
        // The reason is read from the manager's present state, so this has to be called right
        // after the refused change. Held is tested first and wins even with a connection open;
        // otherwise an open connection means the write failed, and none means the file was not
        // open.
        auto& rows = LMProjectFolderManager::shared();
        return { .store = StoreNotice::Store::Projects,
            .kind = kind,
            .storeFile = base::Paths::documents() / LMProjectFolderManager::kDatabaseFile,
            .refusal = rows.isHeld()  ? StoreNotice::Refusal::Held
                : rows.dbConnection() ? StoreNotice::Refusal::NotWritten
                                      : StoreNotice::Refusal::NotOpen,
            .refused = std::move(refused) };
    }

} // namespace

void tellChangeRefused(const std::string& refused)
{
    store_notices::post(refusal(StoreNotice::Kind::ChangeRefused, refused));
}

// The row goes first because it is the step that may refuse: a refusal then leaves the folder and
// the recent rows untouched. Once the row is gone the result is true, whatever happens to the
// folder.
bool deleteLocalProject(const std::string& projectId)
{
    auto& rows = LMProjectFolderManager::shared();
    if (!rows.deleteProject(projectId)) {
        // The card and the folder stay: the person hears why, once however many were asked at once.
        store_notices::post(refusal(StoreNotice::Kind::DeleteRefused));
        return false;
    }
    if (!LMProjectManager::shared().deleteProject(projectId)) {
        // The next start's reconciliation gives the folder its row back, so it shows again and can be deleted.
        base::log("Project folder ", projectId, " could not be removed; it is left to the project reconciliation");
        // There is no return here: the row is already gone, so the recent rows still have to
        // follow it.
        base::UserDefaults::standard()->set(LMProjectFolderManager::kImportedProjects, false);
    }
    // The notification is posted only when recent rows were really deleted, which spares its
    // observers a needless refresh.
    if (LMRecentManager::shared().deleteRecentProjects(projectId))
        base::NotificationCenter::defaultCenter().post(refreshRecentProjectsNotification);
    return true;
}

ThumbnailCache& ThumbnailCache::shared()
{
    // Made on first use with the default capacity of 64 and kept until the program ends.
    static ThumbnailCache cache;
    return cache;
}

// A capacity of 0 is raised to 1, so the picture just decoded is still kept after the trimming in
// image().
ThumbnailCache::ThumbnailCache(size_t capacity)
    : m_capacity(capacity ? capacity : 1)
{
}

// Looks the file up by its present version and decodes it only on a miss. m_order runs from the
// most to the least recently used key, and each entry stores its place in it, so a hit moves to
// the front without a search.
Ref<gfx::Image> ThumbnailCache::image(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overloads report a missing or unreadable file without throwing; either
    // failure gives no image.
    auto size = std::filesystem::file_size(path, error);
    if (error)
        return nullptr;
    auto modified = std::filesystem::last_write_time(path, error);
    if (error)
        return nullptr;
    // A rewritten file gets a new time or size and so a new key. The entry of its former version
    // is not looked up again and drops out from the back as others are used.
    Key key { path.string(), std::int64_t(modified.time_since_epoch().count()), size };
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        // splice moves the node without copying it, so the stored position stays valid.
        m_order.splice(m_order.begin(), m_order, found->second.position);
        return found->second.image;
    }
    auto decoded = gfx::decodeImageFile(path);
    // A failed decode is not remembered, so the next request tries the file again.
    if (!decoded.hasValue())
        return nullptr;
    // The key has to be in the list before the entry is made, because the entry stores begin() as
    // its position.
    m_order.push_front(key);
    m_entries[key] = Entry { decoded.value(), m_order.begin() };
    // With a capacity of 64, the 65th picture pushes out the one at the back. The new picture is
    // at the front, so it is not the one dropped.
    while (m_entries.size() > m_capacity) {
        // The map entry goes first: its key is read from the list's last node, which pop_back
        // destroys.
        m_entries.erase(m_order.back());
        m_order.pop_back();
    }
    return decoded.value();
}

void ThumbnailCache::clear()
{
    // Both containers are emptied together, since the entries hold iterators into the list.
    m_entries.clear();
    m_order.clear();
}

Ref<gfx::Image> projectThumbnail(const std::string& projectId)
{
    // A project without a thumbnail location gives none before the cache is asked.
    auto file = LMProjectManager::shared().thumbnailURL(projectId);
    if (!file)
        return nullptr;
    return ThumbnailCache::shared().image(*file);
}

} // namespace projectscreens

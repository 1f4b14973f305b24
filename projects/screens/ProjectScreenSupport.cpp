#include "projects/screens/ProjectScreenSupport.h"

#include <chrono>
#include <system_error>

#include "editor/LMProgressHUD.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Url.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "services/LMProjectUpload.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"

namespace projectscreens {

void setButtonActive(ui::Button& button, bool active)
{
    button.setEnabled(active);
    button.setAlpha(active ? 1.0 : 0.6);
}

void showSelectModeButtons(ui::Button& back, ui::Button& select, ui::Button& remove, bool selecting)
{
    select.setHidden(false);
    back.setHidden(selecting);
    remove.setHidden(!selecting);
    select.setSelected(selecting);
}

void confirmDestructive(ui::ViewController& presenter, const std::string& message, const std::string& action,
    std::function<void()> onConfirm)
{
    auto alert = ui::AlertController::create(message, std::nullopt);
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::create(
        action, ui::AlertActionStyle::Destructive, [onConfirm = std::move(onConfirm)](auto&) { onConfirm(); }));
    presenter.present(alert, true);
}

void applyFavoriteChange(std::vector<Ref<LMLocalProject>>& list, const base::Notification& note)
{
    auto* changed = std::any_cast<Ref<LMLocalProject>>(&note.object);
    if (!changed || !*changed)
        return;
    for (auto& project : list) {
        if (project->projectId == (*changed)->projectId)
            project->isFavorite = (*changed)->isFavorite;
    }
}

size_t columnCount()
{
    return shell::AppData::shared().iphoneFlag ? 2 : 4;
}

namespace {

    std::string symbolPath(std::string_view name)
    {
        if (name == "plus")
            return R"(<path d="M12 4v16M4 12h16" stroke="#000" stroke-width="2.2" stroke-linecap="round" fill="none"/>)";
        if (name == "heart" || name == "heart.fill") {
            std::string fill = name == "heart" ? "none" : "#000";
            return R"(<path d="M12 20s-7-4.4-7-10a4 4 0 0 1 7-2.6A4 4 0 0 1 19 10c0 5.6-7 10-7 10z" stroke="#000" stroke-width="1.8" fill=")"
                + fill + R"("/>)";
        }
        if (name == "photo.on.rectangle")
            return R"(<rect x="6" y="3" width="15" height="12" rx="2" stroke="#000" stroke-width="1.6" fill="none"/><rect x="3" y="8" width="15" height="12" rx="2" stroke="#000" stroke-width="1.6" fill="#fff"/><path d="M5 18l4-4 3 3 2-2 3 3" stroke="#000" stroke-width="1.4" fill="none"/>)";
        if (name == "checkmark.circle" || name == "checkmark.circle.fill")
            return R"(<circle cx="12" cy="12" r="9" fill="#000"/><path d="M7.5 12.5l3 3 6-6.5" stroke="#fff" stroke-width="2" fill="none" stroke-linecap="round"/>)";
        if (name == "ellipsis")
            return R"(<circle cx="5" cy="12" r="2" fill="#000"/><circle cx="12" cy="12" r="2" fill="#000"/><circle cx="19" cy="12" r="2" fill="#000"/>)";
        if (name == "chevron.left")
            return R"(<path d="M15 4l-8 8 8 8" stroke="#000" stroke-width="2.2" fill="none" stroke-linecap="round"/>)";
        return R"(<circle cx="12" cy="12" r="8" fill="#000"/>)";
    }

} // namespace

Ref<gfx::Image> symbolImage(std::string_view name, double pointSize)
{
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
        + symbolPath(name) + "</svg>";
    auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
    auto image = gfx::renderSvg(bytes, { pointSize * 3, pointSize * 3 }, 1 << 20);
    if (!image.hasValue())
        return nullptr;
    return image.value()->withScaleAndOrientation(3, gfx::ImageOrientation::Up);
}

void setSymbol(ui::Button& button, std::string_view name, double pointSize)
{
    button.setImage(symbolImage(name, pointSize));
    button.imageView().setTintColor(shell::NamedColors::app_white().value_or(ui::DynamicColor::label()));
}

void setScreenBackground(ui::View& root)
{
    ui::DynamicBackground::set(
        root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
}

Ref<ui::Button> makeButton(const std::string& title, const std::string& identifier, gfx::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setTitle(title);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

Ref<ui::Label> makeLabel(const std::string& text, const std::string& identifier, gfx::Rect frame)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setTextColor(shell::NamedColors::app_white().value_or(ui::DynamicColor::label()));
    label->setAccessibilityIdentifier(identifier);
    return label;
}

void openLocalProject(const std::string& projectId, ui::NavigationController* navigationController)
{
    if (!navigationController)
        return;
    // The opener of recent projects makes the editing screen with localProjectId for a local record.
    LMRecentProject record;
    record.projectId = projectId;
    record.isLocal = true;
    shell::AppData::shared().openRecentProject(record, navigationController);
}

bool canUploadProject(const std::string& projectId)
{
    auto token = services::WebServiceEnvironment::current().legacyAccessToken();
    return token && !token->empty() && LMProjectManager::shared().hasWebProject(projectId);
}

std::string uploadEntryTitle()
{
    auto base = services::WebServiceEnvironment::current().configString(services::config::kApiBaseUrl);
    auto url = base::Url::parse(base);
    std::string domain = url && url->host() ? *url->host() : std::string("the web service");
    return "Upload to " + domain + " Web App";
}

void uploadProject(const std::string& projectId)
{
    LMProgressHUD::show();
    services::LMProjectUpload::uploadProjectToWeb(projectId, [](bool success) {
        base::log("Uploading local project To Web: ", success ? "true" : "false");
        LMProgressHUD::dismiss();
    });
}

bool deleteLocalProject(const std::string& projectId)
{
    if (!LMProjectFolderManager::shared().deleteProject(projectId))
        return false;
    if (!LMProjectManager::shared().deleteProject(projectId)) {
        // The next start's reconciliation gives the folder its row back, so it shows again and can be deleted.
        base::log("Project folder ", projectId, " could not be removed; it is left to the project reconciliation");
        base::UserDefaults::standard()->set(LMProjectFolderManager::kImportedProjects, false);
    }
    if (LMRecentManager::shared().deleteRecentProjects(projectId))
        base::NotificationCenter::defaultCenter().post(refreshRecentProjectsNotification);
    return true;
}

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache cache;
    return cache;
}

ThumbnailCache::ThumbnailCache(size_t capacity)
    : m_capacity(capacity ? capacity : 1)
{
}

Ref<gfx::Image> ThumbnailCache::image(const std::filesystem::path& path)
{
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error)
        return nullptr;
    auto modified = std::filesystem::last_write_time(path, error);
    if (error)
        return nullptr;
    Key key { path.string(), std::int64_t(modified.time_since_epoch().count()), size };
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        m_order.splice(m_order.begin(), m_order, found->second.position);
        return found->second.image;
    }
    auto decoded = gfx::decodeImageFile(path);
    if (!decoded.hasValue())
        return nullptr;
    m_order.push_front(key);
    m_entries[key] = Entry { decoded.value(), m_order.begin() };
    while (m_entries.size() > m_capacity) {
        m_entries.erase(m_order.back());
        m_order.pop_back();
    }
    return decoded.value();
}

void ThumbnailCache::clear()
{
    m_entries.clear();
    m_order.clear();
}

Ref<gfx::Image> projectThumbnail(const std::string& projectId)
{
    auto file = LMProjectManager::shared().thumbnailURL(projectId);
    if (!file)
        return nullptr;
    return ThumbnailCache::shared().image(*file);
}

} // namespace projectscreens

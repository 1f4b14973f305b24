#include "shell/AppData.h"

#include "platform/base/Log.h"
#include "platform/cloud/RemoteConfig.h"
#include "shell/AppUtils.h"

namespace shell {

namespace {

    // The editor, the meme style list and the image wizard are not part of the app yet; the openers say
    // so instead of pretending to open anything.
    void editorNotAvailable(std::string_view opener)
    {
        base::log("AppData.", opener, ": the editor is not available yet; nothing was opened");
    }

} // namespace

void AppData::openRecentProject(const LMRecentProject&, ui::NavigationController*)
{
    editorNotAvailable("openRecentProject");
}

void AppData::openBlankAppIconProject(
    const Ref<gfx::Image>&, const std::optional<std::string>&, ui::NavigationController*)
{
    editorNotAvailable("openBlankAppIconProject");
}

void AppData::openCutoutEditor(const Ref<gfx::Image>&, ui::NavigationController*)
{
    editorNotAvailable("openCutoutEditor");
}

void AppData::openGraphicEditor(const std::string&, bool, const std::optional<std::string>&, ui::NavigationController*)
{
    editorNotAvailable("openGraphicEditor");
}

void AppData::openEditorWithImage(
    const Ref<gfx::Image>&, const std::optional<std::string>&, LM_MODE, ui::NavigationController*)
{
    editorNotAvailable("openEditorWithImage");
}

void AppData::openEditorWithVideo(
    const std::optional<base::Url>&, LM_MODE, ui::NavigationController*, LM_EDIT_SOURCE_TYPE)
{
    editorNotAvailable("openEditorWithVideo");
}

void AppData::openEditorForGIF(
    const std::optional<base::Url>& url, LM_MODE mode, ui::NavigationController* navigationController)
{
    openEditorWithVideo(url, mode, navigationController, LM_EDIT_SOURCE_TYPE::_GIF);
}

void AppData::openEditorForVideo(
    const std::optional<base::Url>& url, LM_MODE mode, ui::NavigationController* navigationController)
{
    openEditorWithVideo(url, mode, navigationController, LM_EDIT_SOURCE_TYPE::_VIDEO);
}

void AppData::openTemplate(
    const LMTemplate&, const Ref<gfx::Image>&, const std::optional<std::string>&, LM_MODE, ui::NavigationController*)
{
    editorNotAvailable("openTemplate");
}

void AppData::openMemeStyleList(const Ref<gfx::Image>&, const std::optional<std::string>&, ui::NavigationController*)
{
    editorNotAvailable("openMemeStyleList");
}

void AppData::openMemeStyleListForURL(const std::optional<base::Url>&, LM_EDIT_SOURCE_TYPE, ui::NavigationController*)
{
    editorNotAvailable("openMemeStyleListForURL");
}

void AppData::openMemeStyleListForGIF(
    const std::optional<base::Url>& url, ui::NavigationController* navigationController)
{
    openMemeStyleListForURL(url, LM_EDIT_SOURCE_TYPE::_GIF, navigationController);
}

void AppData::openMemeStyleListForVideo(
    const std::optional<base::Url>& url, ui::NavigationController* navigationController)
{
    openMemeStyleListForURL(url, LM_EDIT_SOURCE_TYPE::_VIDEO, navigationController);
}

void AppData::openImageWizard(
    const Ref<gfx::Image>&, const std::optional<std::string>&, LM_MODE, ui::NavigationController*)
{
    editorNotAvailable("openImageWizard");
}

base::Json AppData::customCanvasSize(bool allowCustom, double width, double height)
{
    base::Json item = base::Json::object();
    item["Name"] = "Custom";
    item["Width"] = width;
    item["Height"] = height;
    item["AllowCustom"] = allowCustom;
    base::Json description = base::Json::object();
    description["key"] = "Custom";
    description["name"] = "Custom";
    description["item"] = std::move(item);
    return description;
}

void AppData::appStoreURL(const std::optional<std::string>& appStoreIdentifier) const
{
    if (!appStoreIdentifier || appStoreIdentifier->empty())
        return;
    auto host = m_remoteConfig->stringValue("app_store_host");
    if (host.empty())
        return;
    AppUtils::openURL("https://" + host + "/us/app/id" + *appStoreIdentifier + "?mt=8");
}

} // namespace shell

/*
 * Opens the editor, the meme style list and the image wizard by filling an inputs structure and
 * handing it to a screen made from a storyboard. The public openers choose the inputs; makeScene
 * creates the screen and finds its receiver, and the inputs are applied before the screen is
 * pushed, so it has them when it appears. Most openers finish at once, but openTemplate first
 * fetches its document and continues in a callback. The file also builds the canvas description
 * the editor takes and opens store pages.
 */
#include "shell/AppData.h"

#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "shell/AlertRequest.h"
#include "shell/EditorInputs.h"
#include "shell/JsonDocumentFetch.h"
#include "shell/LMGraphicSelection.h"
#include "shell/LMTemplate.h"

#include "platform/base/Log.h"
#include "platform/cloud/RemoteConfig.h"
#include "shell/AppUtils.h"

namespace shell {

namespace {

    constexpr double kSquareCanvasSide = 1800;

    // A screen of a storyboard scene that takes `Receiver`'s inputs; none (and a console line) when the
    // scene is not registered yet or does not take them.
    template<typename Receiver>
    std::pair<Ref<ui::ViewController>, Receiver*> makeScene(
        std::string_view opener, std::string_view storyboardName, std::string_view identifier)
    {
        auto storyboard = ui::Storyboard::named(storyboardName);
        auto screen = storyboard ? storyboard->instantiateViewController(identifier) : nullptr;
        // The cast is what tells whether the screen takes these inputs, and it gives null for a
        // null screen as well. The two results are therefore both set or both null, so callers
        // test only the screen.
        auto* receiver = dynamic_cast<Receiver*>(screen.get());
        if (!receiver) {
            base::log("AppData.", opener, ": ", storyboardName, "/", identifier,
                screen ? " takes no inputs" : " is not available", "; nothing was opened");
            return { nullptr, nullptr };
        }
        return { screen, receiver };
    }

    void openEditor(std::string_view opener, const LMEditorInputs& inputs, ui::NavigationController* navigation)
    {
        auto [screen, receiver] = makeScene<LMEditorInputReceiver>(opener, "PhotoEdit", "LMEditMainVC");
        if (!screen)
            return;
        // The receiver points into the screen that `screen` holds, so it stays valid only while
        // that reference or the navigation stack keeps the screen alive.
        receiver->applyEditorInputs(inputs);
        if (navigation)
            navigation->pushViewController(screen, true);
    }

    void openMemeStyleListWith(
        std::string_view opener, const LMMemeStyleListInputs& inputs, ui::NavigationController* navigation)
    {
        auto [screen, receiver] = makeScene<LMMemeStyleListInputReceiver>(opener, "MemeLayout", "LMMemeStyleListVC");
        if (!screen)
            return;
        receiver->applyMemeStyleListInputs(inputs);
        if (navigation)
            navigation->pushViewController(screen, true);
    }

    LMEditorInputs squareDesignCanvas()
    {
        LMEditorInputs inputs;
        inputs.editMode = LM_MODE::_DESIGN;
        inputs.canvasSize = gfx::Size { kSquareCanvasSide, kSquareCanvasSide };
        // The size is given twice, as canvasSize and inside the design item, and the two must
        // agree.
        inputs.designItem = AppData::customCanvasSize(false, kSquareCanvasSide, kSquareCanvasSide);
        return inputs;
    }

    void showTemplateFailure(ui::ViewController* screen)
    {
        presentAlertController(screen,
            { "Error", std::string("This template could not be opened. Please try again."),
                { { "OK", AlertRequest::Action::Style::Default, {} } } });
    }

} // namespace

void AppData::openEditorWithInputs(const LMEditorInputs& inputs, ui::NavigationController* navigation)
{
    openEditor("openEditorWithInputs", inputs, navigation);
}

void AppData::openRecentProject(const LMRecentProject& project, ui::NavigationController* navigation)
{
    // Checked before anything else so that no project file is loaded when there is nowhere to show
    // it.
    if (!navigation)
        return;
    LMEditorInputs inputs;
    if (project.isLocal) {
        // A local project travels as its id alone, leaving the editor inputs without a document.
        // Any other project is loaded here and passed as a template with its JSON.
        inputs.localProjectId = project.projectId;
    } else if (auto json = LMRecentManager::shared().loadJSON(project.fileName); json && json->is_object()) {
        inputs.isEditTemplate = true;
        inputs.webProjectInfo = *json;
        inputs.isEmojiEditMode = project.isEmoji;
    }
    openEditor("openRecentProject", inputs, navigation);
}

void AppData::openBlankAppIconProject(
    const Ref<gfx::Image>& image, const std::optional<std::string>& imageUrl, ui::NavigationController* navigation)
{
    if (!navigation)
        return;
    auto path = base::Bundle(m_bundlePath).pathForResource("app_glyphor_blank", "lumetto");
    if (!path)
        return;
    // The read is given a limit of 64 MiB, since 64 << 20 is 67108864 bytes. A file that is
    // missing, unreadable or not a JSON object ends the call without opening anything.
    auto bytes = base::readFile(*path, 64 << 20);
    if (!bytes.hasValue())
        return;
    auto json = base::parseJson(bytes.value());
    if (!json || !json->is_object())
        return;
    LMEditorInputs inputs;
    inputs.isEditTemplate = true;
    inputs.webProjectInfo = std::move(*json);
    inputs.image = image;
    inputs.imageUrl = imageUrl;
    inputs.isAppIconEditMode = true;
    openEditor("openBlankAppIconProject", inputs, navigation);
}

void AppData::openCutoutEditor(const Ref<gfx::Image>& cutoutImage, ui::NavigationController* navigation)
{
    auto inputs = squareDesignCanvas();
    inputs.cutoutImage = cutoutImage;
    openEditor("openCutoutEditor", inputs, navigation);
}

void AppData::openGraphicEditor(const std::string& url, bool isBasicShape, const std::optional<std::string>& gifData,
    ui::NavigationController* navigation)
{
    auto inputs = squareDesignCanvas();
    // The canvas takes the same forms as a pick posted to it.
    inputs.graphicItem = gifData ? gifSelectionItem(*gifData, url) : graphicSelectionItem(url, isBasicShape);
    openEditor("openGraphicEditor", inputs, navigation);
}

void AppData::openEditorWithImage(const Ref<gfx::Image>& image, const std::optional<std::string>& imageUrl,
    LM_MODE mode, ui::NavigationController* navigation)
{
    if (!image)
        return;
    auto size = image->size();
    // A canvas may be made from this size below, so an image without a positive width and height
    // opens nothing.
    if (size.width <= 0 || size.height <= 0)
        return;
    // A single image in collage or photo mode opens as a design whose canvas matches it. A 1200 by
    // 800 image sent with _COLLAGE gets mode _DESIGN and a canvas of 1200 by 800; with _MEME it
    // keeps its mode and no canvas is set.
    if (mode == LM_MODE::_COLLAGE || mode == LM_MODE::_PHOTO)
        mode = LM_MODE::_DESIGN;
    LMEditorInputs inputs;
    inputs.editMode = mode;
    inputs.image = image;
    inputs.imageUrl = imageUrl;
    if (mode == LM_MODE::_DESIGN) {
        inputs.canvasSize = size;
        inputs.designItem = customCanvasSize(false, size.width, size.height);
        inputs.canvasBackgroundImageUrl = imageUrl.value_or("");
    }
    openEditor("openEditorWithImage", inputs, navigation);
}

void AppData::openEditorWithVideo(const std::optional<base::Url>& url, LM_MODE mode,
    ui::NavigationController* navigation, LM_EDIT_SOURCE_TYPE sourceType)
{
    LMEditorInputs inputs;
    // Every mode except _MEME becomes _PHOTO, so a caller passing _DESIGN with a video also gets
    // _PHOTO. GIFs and videos share this path and differ only in the source type.
    inputs.editMode = mode == LM_MODE::_MEME ? LM_MODE::_MEME : LM_MODE::_PHOTO;
    inputs.editVideoURL = url;
    inputs.editSourceType = sourceType;
    openEditor("openEditorWithVideo", inputs, navigation);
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

void AppData::openTemplate(const LMTemplate& item, const Ref<gfx::Image>& memeBaseImage,
    const std::optional<std::string>& memeImageUrl, LM_MODE mode, ui::NavigationController* navigation)
{
    if (!navigation)
        return;
    base::log("Open Template ", item.src);
    // The progress display goes up before the address is checked, so each way out from here has to
    // dismiss it: the early return below and the first step of the callback.
    kit::ProgressHud::show();
    auto url = base::Url::parse(item.src);
    // An address without a scheme is refused before any fetch, and no alert is shown for it.
    if (!url || !url->scheme()) {
        kit::ProgressHud::dismiss();
        return;
    }
    // The fetch can outlast the screen, so the callback holds the navigation weakly and gives up
    // quietly if it has gone. The pointer is kept as a ViewController and cast back to the
    // navigation type before use.
    WeakRef<ui::ViewController> weakNavigation = navigation->weak_from_this();
    LMEditorInputs inputs;
    inputs.editMode = mode;
    inputs.isEditTemplate = true;
    inputs.memeBaseImage = memeBaseImage;
    inputs.memeImageUrl = memeImageUrl;
    inputs.isEmojiEditMode = item.isEmoji;
    inputs.isAppIconEditMode = item.isAppIcon;
    // The inputs are filled now and moved into the callback, which adds only the document. The
    // lambda is mutable because it changes its own copy, and the address is copied as well since
    // `item` is a reference that may not live that long.
    fetchJsonDocument(item.src,
        [weakNavigation, source = item.src, inputs = std::move(inputs)](
            base::Expected<FetchedJsonDocument> fetched) mutable {
            kit::ProgressHud::dismiss();
            auto target = std::dynamic_pointer_cast<ui::NavigationController>(weakNavigation.lock());
            if (!target)
                return;
            // An error page, or an answer that is no project document, is not opened as a template.
            auto* document = fetched.hasValue() && fetched.value().isSuccess() && fetched.value().json.hasValue()
                ? &fetched.value().json.value()
                : nullptr;
            if (!document || !document->is_object()) {
                base::log("AppData.openTemplate: no project document at ", source);
                showTemplateFailure(target.get());
                return;
            }
            // The document is moved out of `fetched`, which the callback owns, so a large project
            // is not copied; `document` must not be read after this.
            inputs.webProjectInfo = std::move(*document);
            openEditor("openTemplate", inputs, target.get());
        });
}

void AppData::openMemeStyleList(
    const Ref<gfx::Image>& image, const std::optional<std::string>& imageUrl, ui::NavigationController* navigation)
{
    LMMemeStyleListInputs inputs;
    inputs.image = image;
    inputs.imageUrl = imageUrl;
    openMemeStyleListWith("openMemeStyleList", inputs, navigation);
}

void AppData::openMemeStyleListForURL(
    const std::optional<base::Url>& url, LM_EDIT_SOURCE_TYPE sourceType, ui::NavigationController* navigation)
{
    LMMemeStyleListInputs inputs;
    inputs.videoURL = url;
    // Same scene as openMemeStyleList, but with the video address and its source type set and the
    // image left unset.
    inputs.editSourceType = sourceType;
    openMemeStyleListWith("openMemeStyleListForURL", inputs, navigation);
}

void AppData::openImageWizard(const Ref<gfx::Image>& image, const std::optional<std::string>& imageUrl, LM_MODE mode,
    ui::NavigationController* navigation)
{
    if (!image || !navigation)
        return;
    auto [screen, receiver]
        = makeScene<LMImageWizardInputReceiver>("openImageWizard", "SelectPhoto", "LMImageWizardVC");
    if (!screen)
        return;
    // The values are given by position, so their order has to follow the fields of the inputs
    // structure.
    receiver->applyImageWizardInputs({ mode, true, image, imageUrl, {} });
    navigation->pushViewController(screen, true);
}

// The result is a nested description: "key" and "name" on the outside, and the size with its
// "AllowCustom" flag under "item". Width and height are stored as given, without a range check.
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

// True means that an address was built and passed on, not that a page opened. An empty identifier
// or an empty configured host gives false, and nothing is opened.
bool AppData::appStoreURL(const std::optional<std::string>& appStoreIdentifier) const
{
    if (!appStoreIdentifier || appStoreIdentifier->empty())
        return false;
    auto host = m_remoteConfig->stringValue("app_store_host");
    if (host.empty())
        return false;
    AppUtils::openURL("https://" + host + "/us/app/id" + *appStoreIdentifier + "?mt=8");
    return true;
}

} // namespace shell

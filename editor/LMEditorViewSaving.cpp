/*
 * Builds the project document from the canvas and stores it with a thumbnail. saveProject picks or
 * creates the project folder and, after a short delay, calls buildProjectDocument, which collects
 * the JSON, renders the thumbnail, saves both and clears out unused assets. One dictionary builder
 * serves three forms: the local document, the web document made after a successful local save, and
 * a design preview with its title and creator left blank. The local pass must run before the web
 * pass, because it assigns webProjectId and saves files whose paths the web form can reuse.
 */
#include "editor/LMEditorView.h"

#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "photoedit/BundleImages.h"
#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/av/Time.h"
#include "platform/base/Date.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"

namespace {

// The save waits this long after the HUD shows, so the HUD is drawn before the canvas is.
constexpr double kSaveDelaySeconds = 0.3;

std::int64_t millisecondsNow()
{
    return base::Date::now().millisecondsSince1970();
}

// Takes the place of a container whose hook is not registered, so the stage still gets a child
// with that knownObject.
base::Json emptyContainer(const char* knownObject)
{
    return base::Json {
        { "type", "Container" },
        { "knownObject", knownObject },
        { "width", 0 },
        { "height", 0 },
        { "x", 0 },
        { "y", 0 },
        { "children", base::Json::array() },
    };
}

} // namespace

base::Json LMEditorView::buildProjectDictionary(const std::string& projectId, bool isLocal, bool isDesignPreview)
{
    auto& appData = shell::AppData::shared();
    auto& registry = LMDocumentRegistry::shared();
    auto canvasSize = viewMainImageContainer->bounds().size;
    std::string createdBy = appData.me ? appData.me->accountID : std::string();
    base::Json renderer { { "width", canvasSize.width }, { "height", canvasSize.height } };

    base::Json document = base::Json::object();
    if (isLocal) {
        // The web id is made on the first local save and kept in the member, so later saves and
        // the web document carry the same one. A preview leaves the member untouched.
        if (!isDesignPreview && (!webProjectId || webProjectId->empty()))
            webProjectId = base::Uuid::generate().toString();
        document["version"] = "v1";
        document["mode"] = shell::rawValue(m_inputs.mEditMode);
        document["title"] = isDesignPreview ? std::string() : webProjectTitle;
        document["id"] = projectId;
        document["webId"] = isDesignPreview ? std::string() : webProjectId.value_or("");
        if (isDesignPreview)
            document["created"] = "";
        else
            document["created"] = millisecondsNow();
        document["createdBy"] = isDesignPreview ? std::string() : createdBy;
        document["renderer"] = renderer;

        auto videoName = LMProjectManager::shared().setBaseVideo(projectId, m_inputs.editVideoURL);
        if (!videoName.empty())
            document[m_inputs.editSourceType == shell::LM_EDIT_SOURCE_TYPE::_GIF ? "gif" : "video"]
                = base::Json { { "url", videoName } };
        // The local form writes these keys only when there is an image, and leaves the effect out
        // when there is none. The web form below has both keys regardless, with an empty object
        // for no effect.
        if (m_inputs.image) {
            document["imageSettings"] = imageSettingsToDictionary(true);
            if (auto effect = appliedEffectToDictionary())
                document["appliedEffect"] = *effect;
        }
        document["isEmojiMode"] = m_inputs.isEmojiEditMode;
    } else {
        document["mode"] = shell::rawValue(m_inputs.mEditMode);
        document["title"] = webProjectTitle;
        document["id"] = webProjectId.value_or("");
        document["created"] = millisecondsNow();
        document["createdBy"] = createdBy;
        document["renderer"] = renderer;
        document["imageSettings"] = imageSettingsToDictionary(false);
        document["appliedEffect"] = appliedEffectToDictionary().value_or(base::Json::object());
    }
    // Sections come before the stage. The paint section sets paintImageLocalUrl when it writes,
    // and the paint record that exportObjects adds to the web stage reads that path.
    for (const auto& section : registry.sections()) {
        if (!isLocal && !section.inWebForm)
            continue;
        if (!section.write)
            continue;
        if (auto value = section.write(*this, projectId, isLocal))
            document[section.key] = *value;
    }

    base::Json stage {
        { "type", "Container" },
        { "knownObject", "Stage" },
        { "width", canvasSize.width },
        { "height", canvasSize.height },
        { "x", 0 },
        { "y", 0 },
    };
    auto children = base::Json::array();
    const auto& hooks = registry.stageHooks;
    auto borderContainer = [&] {
        return hooks.borderContainerWrite ? hooks.borderContainerWrite(*this, projectId, isLocal)
                                          : emptyContainer("BorderContainer");
    };
    // The child order is fixed: the mode's own content, then the border container, then the
    // objects.
    switch (m_inputs.mEditMode) {
    case shell::LM_MODE::_DESIGN:
        if (hooks.designBackgroundWrite)
            children.push_back(hooks.designBackgroundWrite(*this, isLocal));
        children.push_back(hooks.backgroundContainerWrite ? hooks.backgroundContainerWrite(*this, projectId, isLocal)
                                                          : emptyContainer("BackgroundContainer"));
        break;
    case shell::LM_MODE::_COLLAGE:
        children.push_back(hooks.collageWrite ? hooks.collageWrite(*this, projectId, isLocal) : base::Json::object());
        if (isLocal) {
            document["collageBackground"]
                = hooks.collageBackgroundValue ? hooks.collageBackgroundValue(*this, projectId) : std::string();
            document["collageBackgroundWebUrl"] = collageBackgroundImageWebUrl;
            if (hooks.collageCellsWrite) {
                if (auto cells = hooks.collageCellsWrite(*this, projectId, isLocal))
                    document["hotspots"] = *cells;
            }
        } else {
            // The web form names the background by its web address when it has one, and carries the cells too.
            document["collageBackground"] = collageBackgroundImageWebUrl.starts_with("https://")
                    || collageBackgroundImageWebUrl.starts_with("http://")
                ? collageBackgroundImageWebUrl
                : collageBackgroundImageLocalUrl;
            if (hooks.collageCellsWrite) {
                if (auto cells = hooks.collageCellsWrite(*this, projectId, isLocal))
                    document["hotspots"] = *cells;
            }
        }
        break;
    default:
        if (auto photo = photoToDictionary(projectId, isLocal))
            children.push_back(*photo);
        break;
    }
    children.push_back(borderContainer());
    children.push_back(exportObjects(projectId, isLocal));
    stage["children"] = children;
    document["stage"] = stage;
    return document;
}

void LMEditorView::saveProject(SaveCompletion completion)
{
    // This helper holds completion by reference, so it suits only the early returns; the delayed
    // block below takes its own copy.
    auto call = [&completion](bool saved, bool goOn, std::optional<std::string> message) {
        if (completion)
            completion(saved, goOn, message);
    };
    if (!shell::AppData::shared().enableExportProject) {
        call(false, true, std::nullopt);
        return;
    }
    // A project whose document could not be read is never written over by what the canvas shows.
    if (mOpenFailed) {
        call(false, false, std::string(kSaveFailedMessage));
        return;
    }
    auto& projects = LMProjectManager::shared();
    std::string projectId;
    bool isNewProject = false;
    // An empty id counts as none. A folder made here is remembered as new, so that a failed save
    // deletes it instead of leaving an empty project behind.
    if (m_inputs.localProjectId && !m_inputs.localProjectId->empty()) {
        projectId = *m_inputs.localProjectId;
    } else {
        projectId = projects.createNewProjectFolder().value_or("");
        isNewProject = true;
    }
    if (projectId.empty()) {
        // With no folder the caller gets goOn true and no message, as when export is switched off.
        // A project that failed to open or to save gets goOn false and kSaveFailedMessage.
        call(false, true, std::nullopt);
        return;
    }
    LMProgressHUD::show();
    // The block holds the view, so a canvas closed during the delay is still saved.
    auto self = std::static_pointer_cast<LMEditorView>(shared_from_this());
    base::DispatchQueue::main().asyncAfter(kSaveDelaySeconds, [self, projectId, isNewProject, completion] {
        bool saved = self->buildProjectDocument(projectId);
        // The edit flag is cleared only after a successful save, so a failed one still counts as
        // unsaved work.
        if (saved)
            self->mHasEdits = false;
        else if (isNewProject)
            LMProjectManager::shared().deleteProject(projectId);
        if (completion) {
            if (saved)
                completion(true, true, std::nullopt);
            else
                completion(false, false, std::string(kSaveFailedMessage));
        }
    });
}

bool LMEditorView::buildProjectDocument(const std::string& projectId)
{
    auto& projects = LMProjectManager::shared();
    // The new files go in beside the old ones; the old ones go only once the new document is in place, so
    // a failed save leaves the former document with every file it names.
    auto document = buildProjectDictionary(projectId, true);
    auto thumbnail = renderThumbnail();
    bool saved = projects.saveProject(projectId, document, thumbnail);
    if (!saved) {
        // The failed attempt may already have written asset files. Dropping what the former
        // document does not name removes those and keeps its own; if no former document loads,
        // nothing is deleted here.
        if (auto former = projects.loadProject(projectId))
            projects.removeUnreferencedAssets(projectId, *former);
        return false;
    }
    projects.removeUnreferencedAssets(projectId, document);
    auto size = thumbnail ? thumbnail->size() : gfx::Size {};
    auto self = std::static_pointer_cast<LMEditorView>(shared_from_this());
    // When called from saveProject's block on the main queue, this runs only after that block has
    // returned, completion included.
    base::DispatchQueue::main().async([self, projectId, size] { self->recordSavedProject(projectId, size); });
    // Later saves find this id and reuse the folder rather than create another project.
    m_inputs.localProjectId = projectId;
    buildWebProjectDocument(projectId);
    return true;
}

void LMEditorView::recordSavedProject(const std::string& projectId, gfx::Size thumbnailSize)
{
    LMProjectFolderManager::shared().saveProject(projectId, thumbnailSize, false, true);
}

void LMEditorView::buildWebProjectDocument(const std::string& projectId)
{
    if (shell::AppData::shared().appTarget != shell::LM_APP_TARGET::_LUMETTO)
        return;
    // Meme, collage and editable video canvases get no web document. The id test matters because
    // the web form would otherwise be written with an empty id.
    if (m_inputs.mEditMode == shell::LM_MODE::_MEME || m_inputs.mEditMode == shell::LM_MODE::_COLLAGE
        || mIsEditableVideo || !webProjectId)
        return;
    LMProjectManager::shared().saveWebProject(projectId, buildProjectDictionary(projectId, false));
}

std::optional<std::string> LMEditorView::buildDesignPreviewProject()
{
    auto& projects = LMProjectManager::shared();
    std::string previewId(LMProjectManager::kDesignPreviewProjectId);
    // Previews share one fixed id, so the folder of the last one is deleted first and the new one
    // starts without its files.
    projects.deleteProject(previewId);
    auto created = projects.createProjectFolder(previewId);
    if (!created)
        return std::nullopt;
    auto document = buildProjectDictionary(previewId, true, true);
    projects.saveProject(previewId, document, nullptr);
    return previewId;
}

Ref<gfx::Image> LMEditorView::renderThumbnail()
{
    // Clearing the selection hides the editing handles, which would otherwise be drawn into the
    // thumbnail. The selection is not restored afterwards.
    deselectAll();

    // A video canvas shows its first frame in the thumbnail, over the video holder.
    Ref<ui::ImageView> firstFrameView;
    if (mIsEditableVideo) {
        if (auto frame = videoFirstFrame()) {
            firstFrameView = ui::ImageView::create(giphyView->frame());
            firstFrameView->setImage(frame);
            viewMainImageContainer->insertSubviewAbove(firstFrameView, *giphyView);
        }
    }
    Ref<gfx::Image> drawn;
    auto size = viewMainImageContainer->bounds().size;
    if (size.width > 0 && size.height > 0) {
        // Pending layout is carried out before drawing, so the layers are drawn at their current
        // places.
        layoutIfNeeded();
        auto bitmap = gfx::BitmapContext::create(size, ui::Screen::main().scale());
        if (bitmap.hasValue()) {
            auto& context = *bitmap.value();
            viewMainImageContainer->layer().renderInContext(context.context());
            drawn = context.makeImage();
        }
    }
    // The frame view was added for the drawing alone and must leave again, or it would go on
    // covering the video holder.
    if (firstFrameView)
        firstFrameView->removeFromSuperview();
    // A canvas with no area, or a bitmap that cannot be made, gives the bundled icon instead.
    return drawn ? drawn : photoedit::bundleImageNamed("app_icon_lumetto");
}

Ref<gfx::Image> LMEditorView::videoFirstFrame()
{
    if (!mIsEditableVideo || !m_inputs.editVideoURL)
        return nullptr;
    auto asset = av::Asset::open(*m_inputs.editVideoURL);
    if (!asset.hasValue())
        return nullptr;
    auto generator = av::ImageGenerator::create(asset.value());
    // The track transform turns the frame the way the video is shown, and zero tolerance on both
    // sides asks for the frame at time zero itself rather than a nearby one.
    generator->setAppliesPreferredTrackTransform(true);
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    generator->setRequestedTimeToleranceAfter(av::Time::zero());
    auto frame = generator->copyImage(av::Time::zero());
    return frame.hasValue() ? frame.value() : nullptr;
}

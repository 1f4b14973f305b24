/*
 * Restores the editor from a JSON document, either a project stored on the device or a template.
 * Both loaders refuse a document without a usable mode, then set the mode, titles, meme style and
 * edit size before they walk the stage children, because the readers work on that state. Photos
 * and sticker containers are restored directly, while collages, design backgrounds, videos and
 * further sections go through optional hooks and readers in LMDocumentRegistry. A collage can put
 * off part of its stage, which loadStageChildren then reads, with m_stageContainersRead guarding
 * against adding the same objects twice.
 */
#include "editor/LMEditorView.h"

#include <algorithm>

#include "editor/LMObjectView.h"
#include "platform/base/UserDefaults.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "shell/AppUtils.h"

namespace {

// An empty result means the document can't be loaded. It covers a value that is not an object, an
// empty object, and a mode that is absent or not a string.
std::optional<shell::LM_MODE> documentMode(const base::Json& document)
{
    if (!document.is_object() || document.empty())
        return std::nullopt;
    const auto* mode = base::member(document, "mode");
    if (!mode || !mode->is_string())
        return std::nullopt;
    return shell::modeFromRawValue(mode->get<std::string>());
}

// Gives null both for an absent key and for a value of another type, so callers need a single
// test.
const base::Json* objectMember(const base::Json& document, std::string_view key)
{
    const auto* value = base::member(document, key);
    return value && value->is_object() ? value : nullptr;
}

// Null unless the whole list consists of objects, so the loops over it can look up members of each
// child without checking its type.
const base::Json* stageChildren(const base::Json& document)
{
    const auto* stage = objectMember(document, "stage");
    if (!stage)
        return nullptr;
    const auto* children = base::member(*stage, "children");
    return children && base::isArrayOfObjects(*children) ? children : nullptr;
}

bool isDigits(const std::string& text)
{
    // The empty check is needed because all_of is true for an empty range. Comparing with '0' and
    // '9' keeps the test independent of the locale and well defined for negative char values.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Looks up the mode without changing the editor. A project that can't be loaded or has no usable
// mode counts as a photo project.
shell::LM_MODE LMEditorView::storedProjectMode(const std::string& projectId)
{
    auto document = LMProjectManager::shared().loadProject(projectId);
    if (document) {
        if (auto mode = documentMode(*document))
            return *mode;
    }
    return shell::LM_MODE::_PHOTO;
}

void LMEditorView::readMemeStyle(const base::Json& document)
{
    if (const auto* meme = objectMember(document, "meme")) {
        if (const auto* type = base::member(*meme, "type"); type && type->is_string()) {
            // An absent or unknown type leaves mMemeStyle at its earlier value, and applyMemeStyle
            // below runs in either case.
            if (auto style = shell::memeStyleFromRawValue(type->get<std::string>()))
                mMemeStyle = *style;
        }
    }
    applyMemeStyle();
}

// Picks the reader by the child's knownObject name; containers with other names are skipped. An
// empty projectId means there is no local folder to read files from.
void LMEditorView::readContainer(const std::string& projectId, const base::Json& child)
{
    const auto* knownObject = base::member(child, "knownObject");
    if (!knownObject || !knownObject->is_string())
        return;
    const auto& hooks = LMDocumentRegistry::shared().stageHooks;
    const auto& name = knownObject->get_ref<const std::string&>();
    if (name == "BackgroundContainer") {
        if (hooks.backgroundContainerRead)
            hooks.backgroundContainerRead(*this, projectId, child);
    } else if (name == "BorderContainer") {
        if (hooks.borderContainerRead)
            hooks.borderContainerRead(*this, projectId, child);
    } else if (name == "StickerContainer") {
        importObjects(projectId, child, mIsLocalProject, projectImportScale, 0, 0);
    }
}

void LMEditorView::readSections(const std::string& projectId, const base::Json& document, bool stageChildrenOnly)
{
    for (const auto& section : LMDocumentRegistry::shared().sections()) {
        // With stageChildrenOnly set, just the sections marked readWithStageChildren are read.
        // Such a section can be read twice for one document, once by loadProjectDocument and again
        // by loadStageChildren, so its reader has to cope with that.
        if (!section.read || (stageChildrenOnly && !section.readWithStageChildren))
            continue;
        if (const auto* value = objectMember(document, section.key))
            section.read(*this, projectId, *value, document);
    }
}

void LMEditorView::readCollageSettings(const std::string& projectId, const base::Json& document)
{
    if (m_inputs.mEditMode != shell::LM_MODE::_COLLAGE)
        return;
    const auto& hooks = LMDocumentRegistry::shared().stageHooks;
    if (hooks.collageBackgroundRead)
        hooks.collageBackgroundRead(*this, projectId, document);
    if (const auto* cells = base::member(document, "hotspots"); cells && cells->is_array() && hooks.collageCellsRead)
        hooks.collageCellsRead(*this, projectId, *cells);
}

// Returns false before any editor state has changed if the project can't be loaded or has no
// usable mode, so the caller can keep what is on screen.
bool LMEditorView::loadProjectDocument(const std::string& projectId)
{
    auto loaded = LMProjectManager::shared().loadProject(projectId);
    if (!loaded)
        return false;
    const auto& document = *loaded;
    auto mode = documentMode(document);
    if (!mode)
        return false;

    mIsLocalProject = true;
    m_inputs.mEditMode = *mode;
    mIsEditableVideo = false;
    m_inputs.isEmojiEditMode = base::boolOr(document, "isEmojiMode", false);
    webProjectId = base::stringOr(document, "webId", "");
    webProjectTitle = base::stringOr(document, "title", "");
    readMemeStyle(document);
    if (const auto* renderer = objectMember(document, "renderer")) {
        projectEditSize = { shell::AppUtils::cgFloatValue(base::member(*renderer, "width")),
            shell::AppUtils::cgFloatValue(base::member(*renderer, "height")) };
    } else {
        projectEditSize = {};
    }
    // Cleared before the hooks run. If it is true after collageRead, the Container children that
    // follow and the collage settings are left to a later loadStageChildren call, and
    // m_stageContainersRead stays false so that call will read them.
    collageReadsStage = false;
    const auto& hooks = LMDocumentRegistry::shared().stageHooks;
    for (const char* key : { "gif", "video" }) {
        const auto* video = objectMember(document, key);
        // An entry without a string url is ignored, so the hook can count on having one.
        if (video && base::member(*video, "url") && base::member(*video, "url")->is_string() && hooks.loadProjectVideo)
            hooks.loadProjectVideo(*this, projectId, key, *video);
    }
    // Children are handled in document order, so what a Graphics child sets affects the containers
    // listed after it.
    if (const auto* children = stageChildren(document)) {
        for (const auto& child : *children) {
            const auto* type = base::member(child, "type");
            if (!type || !type->is_string())
                continue;
            const auto& name = type->get_ref<const std::string&>();
            if (name == "Sprite") {
                restorePhoto(projectId, child);
            } else if (name == "Graphics") {
                if (m_inputs.mEditMode == shell::LM_MODE::_COLLAGE && hooks.collageRead)
                    hooks.collageRead(*this, projectId, child, document);
                else if (m_inputs.mEditMode == shell::LM_MODE::_DESIGN && hooks.designBackgroundRead)
                    hooks.designBackgroundRead(*this, child);
            } else if (name == "Container" && !collageReadsStage) {
                readContainer(projectId, child);
            }
        }
    }
    restoreImageSettings(document);
    if (!collageReadsStage)
        readCollageSettings(projectId, document);
    readSections(projectId, document, false);
    // A collage whose layout arrives later reads the same document's stage again; its containers were read
    // here, so the objects must not come twice.
    m_stageContainersRead = !collageReadsStage;
    return true;
}

void LMEditorView::loadStageChildren(const std::optional<base::Json>& loaded)
{
    if (!loaded)
        return;
    const auto& document = *loaded;
    // Documents that are not local projects (templates, web layouts) read no files of a local folder.
    std::string projectId = mIsLocalProject ? base::stringOr(document, "id", "") : std::string();
    // Takes just the containers; photos and graphics are left to the loaders. Setting the flag
    // makes a second call skip them, while the image settings, collage settings and marked
    // sections below are read on each call.
    if (const auto* children = stageChildren(document); children && !m_stageContainersRead) {
        for (const auto& child : *children) {
            if (base::stringOr(child, "type", "") == "Container")
                readContainer(projectId, child);
        }
        m_stageContainersRead = true;
    }
    restoreImageSettings(document);
    readCollageSettings(projectId, document);
    readSections(projectId, document, true);
}

void LMEditorView::loadTemplateDocument(const std::optional<base::Json>& loaded)
{
    if (!loaded || !loaded->is_object() || loaded->empty())
        return;
    const auto& document = *loaded;
    auto mode = documentMode(document);
    if (!mode)
        return;
    mIsLocalProject = false;
    m_inputs.mEditMode = *mode;
    mIsEditableVideo = false;
    // A template comes from the catalogue: its "id" becomes the web id only when it is a number, and
    // its records never name files of a local project, so they are read without a project folder.
    std::string templateId = base::stringOr(document, "id", "");
    // An id of "4821" becomes the web id, while "a-21" or an empty one leaves webProjectId as it
    // was.
    if (isDigits(templateId))
        webProjectId = templateId;
    webProjectTitle = base::stringOr(document, "title", "");
    readMemeStyle(document);
    if (const auto* renderer = objectMember(document, "renderer")) {
        double ratio = shell::AppUtils::cgFloatValue(base::member(*renderer, "devicePixelRatio"));
        // A ratio that reads as 0 is taken as 1, which avoids dividing by zero. Otherwise the size
        // goes from device pixels to points: a width of 1500 at ratio 2 gives 750.
        if (ratio == 0)
            ratio = 1;
        projectEditSize = { shell::AppUtils::cgFloatValue(base::member(*renderer, "width")) / ratio,
            shell::AppUtils::cgFloatValue(base::member(*renderer, "height")) / ratio };
    } else {
        projectEditSize = {};
    }
    const auto& hooks = LMDocumentRegistry::shared().stageHooks;
    if (const auto* children = stageChildren(document)) {
        for (const auto& child : *children) {
            auto type = base::stringOr(child, "type", "");
            if (type == "Sprite") {
                restorePhoto(std::string(), child);
            } else if (type == "Graphics") {
                if (m_inputs.mEditMode == shell::LM_MODE::_COLLAGE) {
                    if (hooks.collageRead)
                        hooks.collageRead(*this, std::string(), child, document);
                    // A collage template ends here, hook or no hook. Its containers, settings and
                    // sections, and the instruction popup, are not handled by this call.
                    return;
                }
                if (m_inputs.mEditMode == shell::LM_MODE::_DESIGN && hooks.designBackgroundRead)
                    hooks.designBackgroundRead(*this, child);
            }
        }
    }
    loadStageChildren(document);

    // Runs after loadStageChildren so that objects it has added are searched too. The waiting
    // photo goes into the first hotspot and is then cleared, so it is placed once; without a
    // hotspot it stays waiting.
    if (m_inputs.memeBaseImage && hooks.isHotspot && hooks.placeMemePhoto) {
        for (const auto& view : arrayObjects) {
            auto* object = dynamic_cast<LMObjectView*>(view.get());
            if (!object || !hooks.isHotspot(*object))
                continue;
            hooks.placeMemePhoto(*object, m_inputs.memeBaseImage, m_inputs.memeImageUrl);
            m_inputs.memeBaseImage = nullptr;
            m_inputs.memeImageUrl.reset();
            break;
        }
    }
    showInstructionPopupIfNeeded();
}

void LMEditorView::showInstructionPopupIfNeeded()
{
    auto& defaults = *shell::AppData::shared().userDefaults;
    bool shownHotspot = defaults.boolValue("Instruction_Show_Hotspot");
    bool shownCollage = defaults.boolValue("Instruction_Show_Collage");
    const auto& hooks = LMDocumentRegistry::shared().stageHooks;
    if (hooks.firstCollageCell) {
        if (auto cell = hooks.firstCollageCell(*this)) {
            // Returns even when the collage popup has been shown before, so a document with a
            // collage cell never falls through to the hotspot popup.
            if (shownCollage)
                return;
            // The flag is stored before the popup is requested and also when there is no host, so
            // the popup is asked for at most once across launches.
            defaults.set("Instruction_Show_Collage", true);
            (void)defaults.synchronize();
            if (auto* screen = host())
                screen->showInstructionPopup(cell);
            return;
        }
    }
    if (shownHotspot || !hooks.isHotspot)
        return;
    // The first hotspot in arrayObjects is the popup's anchor. Without one the flag stays unset,
    // and a later document can still show the popup.
    for (const auto& view : arrayObjects) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        if (!object || !hooks.isHotspot(*object))
            continue;
        defaults.set("Instruction_Show_Hotspot", true);
        (void)defaults.synchronize();
        if (auto* screen = host())
            screen->showInstructionPopup(view);
        return;
    }
}

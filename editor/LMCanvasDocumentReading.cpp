/*
 * Turns a stored project or a template, held as a JSON document, into the live state of a canvas.
 * Both entry points settle mode and bounds first, then walk the stage's children: a sprite becomes
 * the photo, graphics go to the collage or design reader, and containers give background, border
 * and objects. Photo settings, collage settings and registered sections follow. A large sticker
 * container is read in shares on main queue timers, with its progress in m_pendingObjects, which
 * finishOpening and cancelOpening also act on. The photo must come before the containers, because
 * it sets the scale at which their objects are placed.
 */
#include "editor/LMCanvasDocument.h"

#include <algorithm>
#include <span>
#include <utility>

#include "editor/BundleAddresses.h"
#include "editor/CanvasDocumentHost.h"
#include "editor/DocumentFields.h"
#include "editor/LMCanvasInputs.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorHost.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/LMVideoBackground.h"
#include "editor/LimitedPicture.h"
#include "editor/ViewGeometry.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Session.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "shell/AppUtils.h"

namespace {

using Placing = CanvasDocumentHost::ObjectRecords::Placing;

// An empty document, a missing mode and a mode that is not a string all give no mode. The callers
// differ on that: opening refuses the document, while storedProjectMode falls back to photo.
std::optional<shell::LM_MODE> documentMode(const base::Json& document)
{
    if (!document.is_object() || document.empty())
        return std::nullopt;
    const auto* mode = base::member(document, "mode");
    if (!mode || !mode->is_string())
        return std::nullopt;
    return shell::modeFromRawValue(mode->get<std::string>());
}

// A missing key and a value of another type both give null, so callers need one test. The pointer
// reaches into the given document and is good only while that document lives.
const base::Json* objectMember(const base::Json& document, std::string_view key)
{
    const auto* value = base::member(document, key);
    return value && value->is_object() ? value : nullptr;
}

// An array that fails isArrayOfObjects counts as no stage at all, so the loops over the result can
// treat each child as an object.
const base::Json* stageChildren(const base::Json& document)
{
    const auto* stage = objectMember(document, "stage");
    if (!stage)
        return nullptr;
    const auto* children = base::member(*stage, "children");
    return children && base::isArrayOfObjects(*children) ? children : nullptr;
}

// 64 MiB, or 67,108,864 bytes, set as the limit on the response when a photo is downloaded.
constexpr std::size_t kMaximumPhotoBytes = 64 * 1024 * 1024;

// A view without a copy: the string has to outlive the span. The cast is needed because the
// decoder takes unsigned bytes.
std::span<const std::uint8_t> bytesOf(const std::string& data)
{
    return { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
}

// The emptiness test is needed because all_of is true for an empty range. Just ASCII digits pass,
// so "123" does, while "-1" and "12a" do not.
bool isDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first sprite alone decides: a container whose second child has a dataUrl, but whose first
// has none, names no picture.
bool namesBackgroundPicture(const base::Json& child)
{
    if (base::stringOr(child, "knownObject", "") != "BackgroundContainer")
        return false;
    const auto* sprites = base::member(child, "children");
    if (!sprites || !sprites->is_array() || sprites->empty() || !(*sprites)[0].is_object())
        return false;
    const auto* dataUrl = base::member((*sprites)[0], "dataUrl");
    return dataUrl && dataUrl->is_string() && !dataUrl->get_ref<const std::string&>().empty();
}

// The canvas has one background: of many containers naming a picture, the last one's is the one it keeps, and the
// only one read.
const base::Json* lastBackgroundPicture(const base::Json& children)
{
    // The address of the child itself is returned, since readContainer later compares it with the
    // address of the container it is given. A copy would never match.
    const base::Json* last = nullptr;
    for (const auto& child : children) {
        if (namesBackgroundPicture(child))
            last = &child;
    }
    return last;
}

// The project whose document is kept while it opens, and the document once read.
struct KeptStoredDocument {
    std::string projectId;
    std::shared_ptr<const base::Json> document;
};

// There is a single slot for the whole process, filled and emptied by StoredDocumentKept. A
// function-local static is built on first use.
std::optional<KeptStoredDocument>& keptStoredDocument()
{
    static std::optional<KeptStoredDocument> kept;
    return kept;
}

// The stored project's document, parsed once while it is kept.
std::shared_ptr<const base::Json> storedDocument(const std::string& projectId)
{
    auto& kept = keptStoredDocument();
    // The slot is used for its own project alone; any other id is loaded and parsed afresh, and
    // its result is not kept.
    bool keeps = kept && kept->projectId == projectId;
    if (keeps && kept->document)
        return kept->document;
    auto loaded = LMProjectManager::shared().loadProject(projectId);
    if (!loaded)
        return nullptr;
    auto document = std::make_shared<const base::Json>(std::move(*loaded));
    // A failed load returns before this, so the slot stays without a document and the next call
    // tries again. Once filled, it answers until the keeper ends, and a save made meanwhile is not
    // seen through it.
    if (keeps)
        kept->document = document;
    return document;
}

} // namespace

// Nothing is loaded here: the null document marks the project as one to keep, and the first
// storedDocument call fills it. As there is one slot, a second keeper replaces the first one's
// project, and the end of either empties it.
LMCanvasDocument::StoredDocumentKept::StoredDocumentKept(std::string projectId)
{
    keptStoredDocument() = KeptStoredDocument { std::move(projectId), nullptr };
}

LMCanvasDocument::StoredDocumentKept::~StoredDocumentKept()
{
    // Callers that still hold the shared pointer keep their document; only the slot lets go of it.
    keptStoredDocument().reset();
}

// A project that cannot be loaded, or whose mode cannot be read, is reported as a photo.
// loadProjectDocument is stricter and refuses to open such a project.
shell::LM_MODE LMCanvasDocument::storedProjectMode(const std::string& projectId)
{
    auto document = storedDocument(projectId);
    if (document) {
        if (auto mode = documentMode(*document))
            return *mode;
    }
    return shell::LM_MODE::_PHOTO;
}

shell::LM_EDIT_SOURCE_TYPE LMCanvasDocument::storedProjectSourceType(const std::string& projectId)
{
    auto document = storedDocument(projectId);
    // A clip counts when its entry is an object with a string "url". A null document makes both
    // tests false, so a project that fails to load is reported as an image.
    auto hasClip = [&](std::string_view key) {
        const auto* entry = document ? objectMember(*document, key) : nullptr;
        const auto* url = entry ? base::member(*entry, "url") : nullptr;
        return url && url->is_string();
    };
    // Video is tested first, so a document that has both entries is a video.
    if (hasClip("video"))
        return shell::LM_EDIT_SOURCE_TYPE::_VIDEO;
    if (hasClip("gif"))
        return shell::LM_EDIT_SOURCE_TYPE::_GIF;
    return shell::LM_EDIT_SOURCE_TYPE::_IMAGE;
}

// What is left of the sticker container of the design being opened. The document is kept whole: the container is
// a part of it.
struct LMCanvasDocument::PendingObjects {
    std::shared_ptr<const base::Json> document;
    // Points into the document above, which is why that shared pointer is held alongside: without
    // it, the timers between shares could find the array gone.
    const base::Json* children { nullptr };
    std::string projectId;
    // Project, locality and scale are copied at the start, so later shares are placed just as the
    // first was, even if the document's own members change in between.
    bool isLocal { false };
    double scale { 1 };
    // Index of the first child not yet read. Each share takes the children from here up to its
    // end, the end not included.
    std::size_t next { 0 };
    // The list's change is told once, when every object is in.
    std::optional<LMCanvasObjects::HeldListChanges> listedTogether;
};

// Hands one stage container to the reader its knownObject asks for. With inShares, a long sticker
// container has just its first share read before this returns; the rest follows through
// readPendingObjects.
void LMCanvasDocument::readContainer(const std::string& projectId, const base::Json& child, bool inShares)
{
    const auto* knownObject = base::member(child, "knownObject");
    const auto& hooks = LMDocumentRegistry::shared().stageRecords();
    // The conditional yields a std::string, which the reference keeps alive to the end of the
    // method. A container without a name gets an empty one and so goes the way of the unknown
    // parts.
    const auto& name = knownObject && knownObject->is_string() ? knownObject->get_ref<const std::string&>() : "";
    if (name != "BackgroundContainer" && name != "BorderContainer" && name != "StickerContainer") {
        // Nothing here shows it, yet it is the project's: the next save writes it back as it was.
        if (m_isLocalProject)
            m_unknownStageParts.push_back(child);
        return;
    }
    if (name == "BackgroundContainer") {
        // The last argument is true for the one container whose picture the canvas keeps, matched
        // by address. When no container names a picture, m_backgroundPicture is null and it is
        // true for each of them.
        m_canvas.designBackground().loadBackgroundContainer(
            projectId, child, !m_backgroundPicture || m_backgroundPicture == &child);
    } else if (name == "BorderContainer") {
        hooks.border()->read(m_canvas, projectId, child);
    } else if (name == "StickerContainer") {
        // A second container's objects go above all of the first's.
        finishOpening();
        const auto* children = base::member(child, "children");
        // Reading in shares needs the shared document to keep the children alive across timers.
        // m_pendingDocument is set only while loadProjectDocument hands over a container, so on
        // other paths the container is read whole here.
        if (!inShares || !m_pendingDocument || !children || !children->is_array()
            || children->size() <= kObjectsReadAtOnce) {
            importObjects(projectId, child, m_isLocalProject, m_projectImportScale, 0, 0);
            return;
        }
        auto pending = std::make_shared<PendingObjects>();
        pending->document = m_pendingDocument;
        pending->children = children;
        pending->projectId = projectId;
        pending->isLocal = m_isLocalProject;
        pending->scale = m_projectImportScale;
        // Taken before the first share is placed, so that share's list change is held back
        // together with those of the later ones.
        pending->listedTogether.emplace(m_canvas.objects());
        // The first share now, so the canvas opens with objects; the rest on the loop's next turns.
        if (m_canvas.placeObjects({ projectId, *children, 0, kObjectsReadAtOnce, m_isLocalProject, m_projectImportScale,
                {}, Placing::firstShare })
            == 0) {
            // Nothing of the first share could be read: there is nothing to place the rest above, so it is read now.
            m_canvas.placeObjects({ projectId, *children, kObjectsReadAtOnce, children->size(), m_isLocalProject,
                m_projectImportScale, {}, Placing::onTop });
            // The local PendingObjects ends here without reaching m_pendingObjects, which releases
            // the held list changes. No timer is started and no progress is shown.
            return;
        }
        pending->next = kObjectsReadAtOnce;
        m_pendingObjects = std::move(pending);
        LMProgressHUD::showProgress(double(kObjectsReadAtOnce) / double(children->size()), kOpeningStatus);
        // A count of 0 places nothing and only starts the timer for the next share.
        // m_pendingObjects has to be set before this, as the call reads its state from there.
        readPendingObjects(0);
    }
}

// Places up to count more children, then either closes the opening or sets a timer for the next
// share. With 50 children and shares of 20, for example, 20 are placed at the start, a timer
// brings 20 more, and the next takes the last 10 and finishes.
void LMCanvasDocument::readPendingObjects(std::size_t count)
{
    // A copy of the shared pointer, so the state stays alive after m_pendingObjects is cleared
    // below.
    auto pending = m_pendingObjects;
    if (!pending)
        return;
    std::size_t total = pending->children->size();
    std::size_t end = std::min(total, pending->next + count);
    if (end > pending->next) {
        m_canvas.placeObjects({ pending->projectId, *pending->children, pending->next, end, pending->isLocal,
            pending->scale, {}, Placing::nextShare });
        pending->next = end;
    }
    if (pending->next >= total) {
        // Cleared before the held list changes are released, so whatever that change reaches finds
        // no opening under way.
        m_pendingObjects = nullptr;
        pending->listedTogether.reset();
        LMProgressHUD::dismiss();
        return;
    }
    if (count > 0)
        LMProgressHUD::showProgress(double(pending->next) / double(total), kOpeningStatus);
    // On a timer rather than as a posted task: a frame that is due is drawn first, so the HUD shows each share.
    auto weakCanvas = m_canvas.weakCanvas();
    base::DispatchQueue::main().asyncAfter(0, [weakCanvas, pending] {
        auto canvas = weakCanvas.lock();
        // A timer may fire after the opening was finished, cancelled or replaced by another.
        // Comparing the pointers makes such a late timer do nothing, and the weak canvas covers
        // one that is gone.
        if (canvas && canvas->document().m_pendingObjects == pending)
            canvas->document().readPendingObjects(kObjectsReadAtOnce);
    });
}

// Asking for as many children as the container has in total always reaches its end, whatever was
// read before. The timer still waiting then finds m_pendingObjects changed and stops.
void LMCanvasDocument::finishOpening()
{
    if (auto pending = m_pendingObjects)
        readPendingObjects(pending->children->size());
}

// Objects already placed stay on the canvas; the unread ones are dropped. The exchange empties the
// member first, so a waiting timer finds no match, and m_openFailed records that the design is
// incomplete.
void LMCanvasDocument::cancelOpening()
{
    auto pending = std::exchange(m_pendingObjects, nullptr);
    if (!pending)
        return;
    pending->listedTogether.reset();
    m_openFailed = true;
    LMProgressHUD::dismiss();
}

// Sections run in the registry's order, and one whose key is missing or is not an object is
// skipped. stageChildrenOnly limits the pass to sections that ask to be read with the stage's
// children.
void LMCanvasDocument::readSections(const std::string& projectId, const base::Json& document, bool stageChildrenOnly)
{
    for (const auto& section : LMDocumentRegistry::shared().sections()) {
        if (stageChildrenOnly && !section->readWithStageChildren())
            continue;
        if (const auto* value = objectMember(document, section->key()))
            section->read(m_canvas, projectId, *value, document);
    }
}

// Depends on the canvas's edit mode, so setEditMode must have run. The background is read before
// the cells, and a "hotspots" value that is not an array leaves the cells unread.
void LMCanvasDocument::readCollageSettings(const std::string& projectId, const base::Json& document)
{
    if (m_canvas.inputs().mEditMode != shell::LM_MODE::_COLLAGE)
        return;
    const auto& hooks = LMDocumentRegistry::shared().stageRecords();
    hooks.collage()->readBackground(m_canvas, projectId, document);
    if (const auto* cells = base::member(document, "hotspots"); cells && cells->is_array())
        hooks.collage()->readCells(m_canvas, projectId, *cells);
}

// Each check that can refuse the project comes before the first change to the canvas, so a false
// result leaves the canvas as it was, with at most a failure message set. True can still mean that
// objects are waiting in m_pendingObjects.
bool LMCanvasDocument::loadProjectDocument(const std::string& projectId)
{
    m_openFailureMessage.reset();
    m_openCutMessage.reset();
    // Kept while objects of it are still to be read.
    auto loaded = storedDocument(projectId);
    if (!loaded)
        return false;
    auto mode = documentMode(*loaded);
    if (!mode)
        return false;
    // Three outcomes: a refusal stops the opening, a cut document takes the place of the loaded
    // one, and with neither the document is used as it is.
    auto fit = fitWithinBounds(*loaded);
    if (fit.refusal) {
        base::log("LMCanvasDocument: project ", projectId, " not opened: ", *fit.refusal);
        m_openFailureMessage = std::move(fit.refusal);
        return false;
    }
    if (fit.cutDocument) {
        // The design as it was goes beside the project before the cut one can be saved over it; where it cannot,
        // nothing of it is opened.
        auto kept = keepWhole(projectId, *loaded);
        if (!kept.hasValue()) {
            base::log("LMCanvasDocument: project ", projectId, " not kept whole: ", kept.error().toString());
            m_openFailureMessage = "This design holds more than the editor can open, and it could not be kept "
                                   "whole before part of it was left out. It was left as it is.";
            return false;
        }
        base::log("LMCanvasDocument: project ", projectId, " opened cut, kept whole in ", kept.value().string());
        m_openCutMessage = cutMessage(fit.cuts, kept.value());
        // From here on the cut copy is the document, also for the objects read in later shares. A
        // document held in the keeper's slot stays whole.
        loaded = std::make_shared<const base::Json>(std::move(*fit.cutDocument));
    }
    const auto& document = *loaded;

    m_isLocalProject = true;
    m_unknownStageParts.clear();
    m_canvas.setEditMode(*mode);
    m_canvas.videoBackground().setEditableVideo(false);
    m_canvas.setEmojiEditMode(base::boolOr(document, "isEmojiMode", false));
    m_webProjectId = base::stringOr(document, "webId", "");
    m_webProjectTitle = base::stringOr(document, "title", "");
    m_canvas.meme().readMemeStyle(document);
    if (const auto* renderer = objectMember(document, "renderer")) {
        m_projectEditSize
            = { document_fields::number(*renderer, "width"), document_fields::number(*renderer, "height") };
    } else {
        m_projectEditSize = {};
    }
    // Cleared before the walk over the stage. If it becomes true on the way, the containers after
    // that point and the collage settings are left for loadStageChildren.
    m_collageReadsStage = false;
    for (const char* key : { "gif", "video" }) {
        const auto* video = objectMember(document, key);
        if (video && base::member(*video, "url") && base::member(*video, "url")->is_string())
            m_canvas.videoBackground().loadVideoBackground(projectId, *video,
                std::string_view(key) == "gif" ? shell::LM_EDIT_SOURCE_TYPE::_GIF : shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    }
    const auto& hooks = LMDocumentRegistry::shared().stageRecords();
    if (const auto* children = stageChildren(document)) {
        // Has to be known before the walk, since each background container is compared with it as
        // it is read.
        m_backgroundPicture = lastBackgroundPicture(*children);
        for (const auto& child : *children) {
            const auto* type = base::member(child, "type");
            if (!type || !type->is_string())
                continue;
            const auto& name = type->get_ref<const std::string&>();
            if (name == "Sprite") {
                restorePhoto(projectId, child);
            } else if (name == "Graphics") {
                if (m_canvas.inputs().mEditMode == shell::LM_MODE::_COLLAGE)
                    hooks.collage()->read(m_canvas, projectId, child, document);
                else if (m_canvas.inputs().mEditMode == shell::LM_MODE::_DESIGN)
                    m_canvas.designBackground().loadDesignItem(child);
            } else if (name == "Container" && !m_collageReadsStage) {
                // Lent to readContainer for this call alone, so that a sticker container read in
                // shares can hold on to the document.
                m_pendingDocument = loaded;
                readContainer(projectId, child, true);
                m_pendingDocument = nullptr;
            }
        }
    }
    // The pointer reaches into this document and must not outlast the walk.
    m_backgroundPicture = nullptr;
    // Comes after the stage because it hands the canvas's current image to the effect chain, and
    // restorePhoto is what puts the project's photo there.
    restoreImageSettings(document);
    if (!m_collageReadsStage)
        readCollageSettings(projectId, document);
    readSections(projectId, document, false);
    // A collage whose layout arrives later reads the same document's stage again; its containers were read
    // here, so the objects must not come twice.
    m_stageContainersRead = !m_collageReadsStage;
    return true;
}

// Can run more than once for a document: the containers are read the first time only, guarded by
// m_stageContainersRead, while image settings, collage settings and the chosen sections are read
// on each call.
void LMCanvasDocument::loadStageChildren(const std::optional<base::Json>& loaded)
{
    if (!loaded)
        return;
    const auto& document = *loaded;
    // Documents that are not local projects (templates, web layouts) read no files of a local folder.
    std::string projectId = m_isLocalProject ? base::stringOr(document, "id", "") : std::string();
    if (const auto* children = stageChildren(document); children && !m_stageContainersRead) {
        m_backgroundPicture = lastBackgroundPicture(*children);
        for (const auto& child : *children) {
            if (base::stringOr(child, "type", "") == "Container")
                readContainer(projectId, child);
        }
        m_backgroundPicture = nullptr;
        m_stageContainersRead = true;
    }
    restoreImageSettings(document);
    readCollageSettings(projectId, document);
    readSections(projectId, document, true);
}

// Unlike a stored project, a template that is empty or has no readable mode is dropped without a
// message, while one refused for its bounds raises an alert. A cut template is announced and still
// opened.
void LMCanvasDocument::loadTemplateDocument(const std::optional<base::Json>& given)
{
    if (!given || !given->is_object() || given->empty())
        return;
    auto mode = documentMode(*given);
    if (!mode)
        return;
    // A web design goes through the stored one's bounds; nothing of it is stored, so there is nothing to keep.
    auto fit = fitWithinBounds(*given);
    if (fit.refusal) {
        base::log("LMCanvasDocument: template not opened: ", *fit.refusal);
        if (auto* screen = m_canvas.host())
            screen->showObjectRefusedAlert(*fit.refusal);
        return;
    }
    if (fit.cutDocument) {
        if (auto* screen = m_canvas.host())
            screen->showObjectRefusedAlert(cutMessage(fit.cuts, std::nullopt));
    }
    const auto& loaded = fit.cutDocument ? fit.cutDocument : given;
    const auto& document = *loaded;
    m_isLocalProject = false;
    m_canvas.setEditMode(*mode);
    m_canvas.videoBackground().setEditableVideo(false);
    // A template comes from the catalogue: its "id" becomes the web id only when it is a number, and
    // its records never name files of a local project, so they are read without a project folder.
    std::string templateId = base::stringOr(document, "id", "");
    if (isDigits(templateId))
        m_webProjectId = templateId;
    m_webProjectTitle = base::stringOr(document, "title", "");
    m_canvas.meme().readMemeStyle(document);
    if (const auto* renderer = objectMember(document, "renderer")) {
        double ratio = document_fields::scale(*renderer, "devicePixelRatio");
        // A zero ratio would make the divisions below meaningless, so it counts as 1. Otherwise a
        // renderer 1500 wide at a ratio of 2 gives an edit width of 750.
        if (ratio == 0)
            ratio = 1;
        m_projectEditSize = { document_fields::bounded(document_fields::number(*renderer, "width") / ratio),
            document_fields::bounded(document_fields::number(*renderer, "height") / ratio) };
    } else {
        m_projectEditSize = {};
    }
    const auto& hooks = LMDocumentRegistry::shared().stageRecords();
    if (const auto* children = stageChildren(document)) {
        for (const auto& child : *children) {
            auto type = base::stringOr(child, "type", "");
            if (type == "Sprite") {
                restorePhoto(std::string(), child);
            } else if (type == "Graphics") {
                if (m_canvas.inputs().mEditMode == shell::LM_MODE::_COLLAGE) {
                    hooks.collage()->read(m_canvas, std::string(), child, document);
                    // The collage reader has been given the whole document, so this method ends
                    // here: the containers, the settings, the meme photo and the instruction popup
                    // below are not handled by this call.
                    return;
                }
                if (m_canvas.inputs().mEditMode == shell::LM_MODE::_DESIGN)
                    m_canvas.designBackground().loadDesignItem(child);
            }
        }
    }
    loadStageChildren(document);

    // Runs after the containers, because the photo slots are among the objects they bring. Only
    // the first slot is tried, and the base image is let go only if that slot took it.
    if (m_canvas.inputs().memeBaseImage) {
        for (const auto& view : m_canvas.objects().arrayObjects()) {
            auto* object = dynamic_cast<LMObjectView*>(view.get());
            if (!object || !hooks.photoSlots()->isSlot(*object))
                continue;
            if (hooks.photoSlots()->placeMemePhoto(
                    *object, m_canvas.inputs().memeBaseImage, m_canvas.inputs().memeImageUrl))
                m_canvas.setMemeBaseImage(nullptr, std::nullopt);
            break;
        }
    }
    showInstructionPopupIfNeeded();
}

// The chain gets its image before the settings are restored onto it. A restored effect is then
// passed through currentEffectRecord, which replaces the record as stored.
void LMCanvasDocument::restoreImageSettings(const base::Json& document)
{
    auto& chain = *m_canvas.photoEffectChain();
    chain.setImage(m_canvas.inputs().image);
    chain.restoreImageSettings(document, m_isLocalProject);
    if (chain.appliedEffect)
        chain.appliedEffect = currentEffectRecord(std::move(*chain.appliedEffect));
}

// Shows at most one popup per call, and a collage cell comes before a photo slot. When there is a
// cell but its popup was already shown, the slots are not considered either.
void LMCanvasDocument::showInstructionPopupIfNeeded()
{
    auto& defaults = *shell::AppData::shared().userDefaults;
    bool shownHotspot = defaults.boolValue("Instruction_Show_Hotspot");
    bool shownCollage = defaults.boolValue("Instruction_Show_Collage");
    const auto& hooks = LMDocumentRegistry::shared().stageRecords();
    if (auto cell = hooks.collage()->firstCell(m_canvas)) {
        if (shownCollage)
            return;
        // The flag is saved before the popup is asked for, so it counts as shown even when the
        // canvas has no host.
        defaults.set("Instruction_Show_Collage", true);
        (void)defaults.synchronize();
        if (auto* screen = m_canvas.host())
            screen->showInstructionPopup(cell);
        return;
    }
    if (shownHotspot)
        return;
    for (const auto& view : m_canvas.objects().arrayObjects()) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        if (!object || !hooks.photoSlots()->isSlot(*object))
            continue;
        defaults.set("Instruction_Show_Hotspot", true);
        (void)defaults.synchronize();
        if (auto* screen = m_canvas.host())
            screen->showInstructionPopup(view);
        return;
    }
}

// Places the whole container at once, on top of what is there, shifted by dx and dy. A container
// without a children array adds nothing.
void LMCanvasDocument::importObjects(
    const std::string& projectId, const base::Json& container, bool isLocal, double scale, double dx, double dy)
{
    const auto* children = base::member(container, "children");
    if (!children || !children->is_array())
        return;
    m_canvas.placeObjects({ projectId, *children, 0, children->size(), isLocal, scale, { dx, dy }, Placing::onTop });
}

void LMCanvasDocument::restorePhoto(const std::string& projectId, const base::Json& record)
{
    double width = document_fields::number(record, "width");
    double height = document_fields::number(record, "height");
    // When there is a texture frame, its size replaces the record's own width and height
    // altogether; the two are not mixed.
    if (const auto* texture = base::member(record, "textureFrame"); texture && texture->is_object()) {
        width = document_fields::number(*texture, "width");
        height = document_fields::number(*texture, "height");
    }
    std::optional<std::string> dataUrl;
    if (const auto* value = base::member(record, "dataUrl"); value && value->is_string())
        dataUrl = value->get<std::string>();
    // The canvas's current image is the fallback: it stays when the record names no file, when the
    // reference is not accepted or when the file cannot be loaded.
    auto picture = m_canvas.inputs().image;
    std::optional<std::string> imageUrl;
    if (const auto* value = base::member(record, "webUrl"); value && value->is_string())
        imageUrl = value->get<std::string>();

    bool downloading = false;
    auto kind = imagePathKind(dataUrl ? std::optional<std::string_view>(*dataUrl) : std::nullopt);
    if (kind == LMImagePathKind::web) {
        // A dataUrl on the web takes the place of the record's webUrl, so the address shown is the
        // one being downloaded.
        imageUrl = dataUrl;
        downloading = true;
    } else if (kind == LMImagePathKind::dataFile) {
        // One file name under "data/", resolved inside the project's folder; anything else names no file.
        if (isProjectDataReference(*dataUrl)) {
            // Read no larger than the canvas keeps it: the file itself stays whole.
            auto largest = shell::AppUtils::imageSizeLimits(shell::AppUtils::mainScreen());
            if (auto loaded = LMProjectManager::shared().loadAssetImageUnder(projectId, dataUrl, largest))
                picture = limitedPicture(loaded);
        }
    }
    // The photo is shown before its download starts, because an address that is not https
    // completes inside startPhotoDownload, and that result has to arrive after this state.
    m_canvas.showPhoto({ picture, imageUrl, { width, height }, downloading });
    if (downloading)
        startPhotoDownload(*dataUrl);

    // Ratio of the canvas's width to the stored one: a design saved 375 wide on a canvas 750 wide
    // gives 2. A stored width of 0 gives 1 instead of a division by zero.
    m_projectImportScale = m_projectEditSize.width == 0 ? 1.0 : m_canvas.canvasSize().width / m_projectEditSize.width;

    if (base::boolOr(record, "flipHorizontal", false))
        flipPhoto(true);
    if (base::boolOr(record, "flipVertical", false))
        flipPhoto(false);
}

// Toggles one axis and keeps the other. With only the vertical flip set, a horizontal call asks
// the canvas for both. The flags change only if the canvas accepts, so they keep matching what is
// shown.
void LMCanvasDocument::flipPhoto(bool horizontal)
{
    bool flippedHorizontally = horizontal ? !m_isFlipHorizontalPhoto : m_isFlipHorizontalPhoto;
    bool flippedVertically = horizontal ? m_isFlipVerticalPhoto : !m_isFlipVerticalPhoto;
    if (!m_canvas.showPhotoFlipped(flippedHorizontally, flippedVertically))
        return;
    m_isFlipHorizontalPhoto = flippedHorizontally;
    m_isFlipVerticalPhoto = flippedVertically;
}

// The canvas's answer is not consulted here, unlike in flipPhoto: the flags are cleared either
// way.
void LMCanvasDocument::clearPhotoFlips()
{
    m_canvas.showPhotoFlipped(false, false);
    m_isFlipHorizontalPhoto = false;
    m_isFlipVerticalPhoto = false;
}

void LMCanvasDocument::startPhotoDownload(const std::string& address)
{
    // Only https is fetched; any other address completes at once without data.
    auto url = base::Url::parse(address);
    if (!url || url->scheme() != "https") {
        // Called directly, before this method returns, so the caller must already have shown the
        // photo as downloading.
        onPhotoDataLoaded(std::nullopt);
        return;
    }
    auto request = net::Request::get(url->absoluteString());
    request.maximumResponseBytes = kMaximumPhotoBytes;
    // The download keeps the canvas (and so its document) until it has run.
    auto self = m_canvas.sharedCanvas();
    net::Session::shared().send(request, [self](base::Expected<net::Response> answer) {
        // The answer is passed to the main queue before it touches the document, as the canvas is
        // worked on there.
        shell::AppUtils::completeOnMain(
            answer, [self](bool, std::optional<std::string> data) { self->document().onPhotoDataLoaded(data); });
    });
}

void LMCanvasDocument::onPhotoDataLoaded(const std::optional<std::string>& data)
{
    // Stays empty when no data came or decoding failed. The canvas is told in either case, so a
    // download that failed ends as well.
    std::optional<Ref<gfx::Image>> picture;
    if (data) {
        // Decoding refuses pictures past the size limit before it allocates them.
        auto decoded = gfx::decodeImageKeepingSource(bytesOf(*data));
        if (decoded.hasValue())
            picture = limitedPicture(decoded.value());
    }
    m_canvas.showDownloadedPhoto(std::move(picture));
}

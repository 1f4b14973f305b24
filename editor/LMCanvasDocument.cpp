#include "editor/LMCanvasDocument.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <span>
#include <utility>

#include "editor/CanvasDocumentHost.h"
#include "editor/LMCanvasInputs.h"
#include "editor/LMEditorHost.h"
#include "editor/LMProgressHUD.h"
#include "editor/LMVideoBackground.h"
#include "photoedit/BundleImages.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/HelpedTask.h"
#include "platform/base/Log.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/BitmapPool.h"
#include "platform/gfx/Image.h"
#include "projects/store/LMKeptCanvases.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"

namespace {

// The save waits this long after the HUD shows, so the HUD is drawn before the canvas is.
constexpr double kSaveDelaySeconds = 0.3;

} // namespace

// Pictures encoded one after another by a pool task from the moment the save is asked for (while the HUD comes
// up and the save waits for it), then by the main thread too once it has drawn the thumbnail: the encodes spread
// over every CPU (each picture's rows go to several threads) but leave the drawing, which only the main thread
// can do, its share of them. The thumbnail's encoding starts once the main thread finds no picture left to take.
struct LMCanvasDocument::PictureEncodes {
    explicit PictureEncodes(std::vector<Ref<gfx::Image>> pictures)
        : pictures(std::move(pictures))
    {
    }

    // Encodes pictures no thread took yet, until none is left.
    void work()
    {
        for (size_t index = next++; index < pictures.size(); index = next++) {
            LMProjectManager::shared().encodeAssetImages(std::span(&pictures[index], 1));
            std::lock_guard lock(mutex);
            ++done;
            finished.notify_all();
        }
    }

    // Waits for the pictures other threads took. A task the pool dropped took none.
    void wait()
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done == pictures.size(); });
    }

    const std::vector<Ref<gfx::Image>> pictures;
    std::atomic<size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable finished;
    size_t done { 0 };

    // The pictures encoded, one pool task taking them from now on.
    static std::shared_ptr<PictureEncodes> start(std::vector<Ref<gfx::Image>> pictures)
    {
        auto encodes = std::make_shared<PictureEncodes>(std::move(pictures));
        if (!encodes->pictures.empty())
            base::ThreadPool::shared().submit([encodes] { encodes->work(); });
        return encodes;
    }
};

LMCanvasDocument::LMCanvasDocument(CanvasDocumentHost& canvas)
    : m_canvas(canvas)
{
}

LMCanvasDocument::~LMCanvasDocument() = default;

bool LMCanvasDocument::open()
{
    if (std::exchange(m_pendingObjects, nullptr))
        LMProgressHUD::dismiss();
    m_webProjectId.reset();
    m_isOpenFromTemplate = false;
    m_openedCut = false;
    const auto& inputs = m_canvas.inputs();
    if (inputs.localProjectId && !inputs.localProjectId->empty()) {
        m_isOpenFromTemplate = true;
        // A document that cannot be read must not open as an empty canvas that the next save would
        // write over the project: the open fails and the folder stays as it is.
        if (!loadProjectDocument(*inputs.localProjectId)) {
            m_openFailed = true;
            if (auto* screen = m_canvas.host())
                screen->showOpenFailedAlert(m_openFailureMessage.value_or(kOpenFailedMessage));
        } else if (m_openCutMessage) {
            // Told once; the cut design is an edit the next save stores.
            m_openedCut = true;
            if (auto* screen = m_canvas.host())
                screen->showObjectRefusedAlert(*m_openCutMessage);
        }
        return true;
    }
    const auto& webProjectInfo = inputs.webProjectInfo;
    if (inputs.isEditTemplate && webProjectInfo && webProjectInfo->is_object() && !webProjectInfo->empty()) {
        m_isOpenFromTemplate = true;
        loadTemplateDocument(webProjectInfo);
        return true;
    }
    return false;
}

void LMCanvasDocument::saveProject(SaveCompletion completion, std::function<void()> whileEncoding)
{
    auto call = [&completion](bool saved, bool goOn, std::optional<std::string> message) {
        if (completion)
            completion(saved, goOn, message);
    };
    if (!shell::AppData::shared().enableExportProject) {
        call(false, true, std::nullopt);
        return;
    }
    // What is left of the design being opened is read first: the save writes all of it.
    finishOpening();
    // A project whose document could not be read is never written over by what the canvas shows.
    if (m_openFailed) {
        m_lastSaveFailure = base::makeError(base::ErrorCode::Parse, "the stored project could not be read");
        call(false, false, std::string(kSaveFailedMessage));
        return;
    }
    auto& projects = LMProjectManager::shared();
    std::string projectId;
    bool isNewProject = false;
    if (m_canvas.inputs().localProjectId && !m_canvas.inputs().localProjectId->empty()) {
        projectId = *m_canvas.inputs().localProjectId;
    } else {
        // A new project is built aside and appears whole once saved. Nowhere to build it is a failed save, never
        // a canvas left as if it were kept.
        auto begun = projects.beginNewProject();
        if (!begun.hasValue()) {
            base::log("LMCanvasDocument: ", begun.error().toString());
            m_lastSaveFailure = begun.error();
            call(false, false, std::string(kSaveFailedMessage));
            return;
        }
        projectId = begun.value();
        isNewProject = true;
    }
    LMProgressHUD::show();
    // The pictures the canvas shows now are encoded while the save waits: the same bytes it would make then.
    auto encodes = PictureEncodes::start(objectPictures());
    // The queued save keeps the canvas (and so its document) until it has run.
    auto self = m_canvas.sharedCanvas();
    base::DispatchQueue::main().asyncAfter(kSaveDelaySeconds,
        [self, projectId, isNewProject, completion, whileEncoding = std::move(whileEncoding), encodes]() mutable {
            auto& document = self->document();
            // An earlier save of the same new canvas, asked for before this one (Back, then the window's close),
            // has stored it meanwhile: this one writes into that project, never into a second copy.
            if (const auto& stored = self->inputs().localProjectId; isNewProject && stored && !stored->empty()) {
                LMProjectManager::shared().deleteProject(projectId);
                projectId = *stored;
                isNewProject = false;
            }
            bool saved = document.buildProjectDocument(projectId, whileEncoding, encodes);
            if (saved) {
                document.m_hasEdits = false;
                document.m_openedCut = false;
                document.discardKeptCopy();
            } else if (isNewProject)
                LMProjectManager::shared().deleteProject(projectId);
            if (completion) {
                if (saved)
                    completion(true, true, std::nullopt);
                else
                    completion(false, false, std::string(kSaveFailedMessage));
            }
        });
}

base::Expected<std::filesystem::path> LMCanvasDocument::keepCopy()
{
    auto& projects = LMProjectManager::shared();
    auto failure = base::makeError(base::ErrorCode::NotFound, "there is no place to keep it");
    for (const auto& place : LMKeptCanvases::places()) {
        if (!LMKeptCanvases::prepare(place)) {
            failure = base::makeError(base::ErrorCode::PermissionDenied, place.string() + " cannot be used");
            continue;
        }
        auto begun = projects.beginNewProject(place);
        if (!begun.hasValue()) {
            failure = begun.error();
            continue;
        }
        auto document = buildProjectDictionary(begun.value(), true);
        bool saved = projects.saveProject(begun.value(), document, renderThumbnail());
        auto kept = saved ? projects.publishProject(begun.value())
                          : base::Expected<std::string>(projects.lastSaveFailure().value_or(failure));
        if (kept.hasValue()) {
            discardKeptCopy();
            m_keptCopy = place / kept.value();
            return *m_keptCopy;
        }
        failure = kept.error();
        projects.deleteProject(begun.value());
    }
    return failure;
}

void LMCanvasDocument::discardKeptCopy()
{
    if (!m_keptCopy)
        return;
    if (auto discarded = LMKeptCanvases::discard(*m_keptCopy); !discarded.hasValue())
        base::log("LMCanvasDocument: ", discarded.error().toString());
    m_keptCopy.reset();
}

bool LMCanvasDocument::buildProjectDocument(const std::string& projectId, const std::function<void()>& whileEncoding)
{
    return buildProjectDocument(projectId, whileEncoding, PictureEncodes::start(objectPictures()));
}

bool LMCanvasDocument::buildProjectDocument(const std::string& projectId, const std::function<void()>& whileEncoding,
    const std::shared_ptr<PictureEncodes>& encodes)
{
    auto& projects = LMProjectManager::shared();
    // The new files go in beside the old ones; the old ones go only once both forms that could name them
    // are written, so neither a failed save nor one cut off between the two forms leaves a form naming a file
    // that is gone.
    // The thumbnail and the pictures the save shrinks are made once.
    gfx::BitmapPool::MadeOnce madeOnce;
    auto thumbnail = renderThumbnail();
    encodes->work();
    // Once no object picture is left to take, the thumbnail is encoded beside the last ones and the document:
    // the encoding is the longest part of a save after the object pictures, and would otherwise leave every other
    // CPU idle while the document is built.
    std::shared_ptr<base::HelpedTask<std::optional<LMProjectPictures>>> thumbnailEncode;
    if (thumbnail) {
        thumbnailEncode = base::HelpedTask<std::optional<LMProjectPictures>>::start([thumbnail] {
            // Made once, as on the main thread: the sticker's shrunk pictures.
            gfx::BitmapPool::MadeOnce madeOnce;
            return LMProjectManager::encodeProjectPictures(thumbnail);
        });
    }
    encodes->wait();
    auto document = buildProjectDictionary(projectId, true);
    // Both forms are taken before the work done meanwhile may change the canvas (an export sorts its objects).
    auto webDocument = webProjectDictionary(projectId);
    // Once the document is written: the web form, then the files neither form names any more, and the work
    // given for meanwhile, all while the thumbnail may still be encoding.
    bool formsWritten = false;
    auto writeForms = [&] {
        if (std::exchange(formsWritten, true))
            return;
        if (webDocument)
            projects.saveWebProject(projectId, *webDocument);
        projects.removeAssetsNamedByNeitherForm(projectId);
    };
    bool ranMeanwhile = false;
    auto meanwhile = [&] {
        if (whileEncoding && !std::exchange(ranMeanwhile, true))
            whileEncoding();
    };
    std::function<std::optional<LMProjectPictures>()> pictures;
    if (thumbnail) {
        pictures = [&] {
            writeForms();
            meanwhile();
            return thumbnailEncode->take();
        };
    }
    bool saved = projects.saveProjectEncoded(projectId, document, pictures);
    meanwhile();
    if (!saved) {
        m_lastSaveFailure = projects.lastSaveFailure();
        projects.removeAssetsNamedByNeitherForm(projectId);
        return false;
    }
    writeForms();
    // A new project goes in among the others whole, everything of it written.
    auto published = projects.publishProject(projectId);
    if (!published.hasValue()) {
        m_lastSaveFailure = published.error();
        return false;
    }
    auto size = thumbnail ? thumbnail->size() : gfx::Size {};
    // The thumbnail as written: upright, one pixel a point.
    auto pixels = size * (thumbnail ? thumbnail->scale() : 1);
    pixels = { std::round(pixels.width), std::round(pixels.height) };
    auto self = m_canvas.sharedCanvas();
    base::DispatchQueue::main().async([self, projectId = published.value(), size, pixels] {
        self->document().recordSavedProject(projectId, size, pixels);
    });
    m_canvas.setLocalProjectId(published.value());
    m_canvas.videoBackground().adoptStoredVideo(published.value());
    return true;
}

void LMCanvasDocument::recordSavedProject(
    const std::string& projectId, gfx::Size thumbnailSize, gfx::Size thumbnailPixels)
{
    LMProjectFolderManager::shared().saveProject(projectId, thumbnailSize, false, true, thumbnailPixels);
}

std::optional<base::Json> LMCanvasDocument::webProjectDictionary(const std::string& projectId)
{
    if (shell::AppData::shared().appTarget != shell::LM_APP_TARGET::_LUMETTO)
        return std::nullopt;
    if (m_canvas.inputs().mEditMode == shell::LM_MODE::_MEME || m_canvas.inputs().mEditMode == shell::LM_MODE::_COLLAGE
        || m_canvas.videoBackground().isEditableVideo() || !m_webProjectId)
        return std::nullopt;
    return buildProjectDictionary(projectId, false);
}

void LMCanvasDocument::buildWebProjectDocument(const std::string& projectId)
{
    if (auto document = webProjectDictionary(projectId))
        LMProjectManager::shared().saveWebProject(projectId, *document);
}

std::optional<std::string> LMCanvasDocument::buildDesignPreviewProject()
{
    auto& projects = LMProjectManager::shared();
    std::string previewId(LMProjectManager::kDesignPreviewProjectId);
    projects.deleteProject(previewId);
    auto created = projects.createProjectFolder(previewId);
    if (!created)
        return std::nullopt;
    auto document = buildProjectDictionary(previewId, true, true);
    projects.saveProject(previewId, document, nullptr);
    return previewId;
}

Ref<gfx::Image> LMCanvasDocument::renderThumbnail()
{
    m_canvas.deselectAll();
    auto drawn = m_canvas.drawShownCanvas();
    return drawn ? drawn : photoedit::bundleImageNamed("app_icon_lumetto");
}

/*
 * Publishes a stored project in steps that hand over between threads. First uploadProjectToWeb
 * loads the document, thumbnail and redraw, then moves to a worker, where uploadStageAssets walks
 * the stage and uploadSpriteAsset sends one image at a time, blocking until its answer or the time
 * limit. Each successful answer also writes the address into the stored project through
 * updateWebUrl. The document is posted only if no required image fails, and a good answer starts
 * the thumbnail upload, whose result no longer affects the completion.
 */
#include "services/LMProjectUpload.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "projects/store/LMAccountProvider.h"
#include "projects/store/LMProjectManager.h"
#include "services/LMAPIHelper.h"
#include "services/ServiceRequest.h"
#include "services/WebServiceEnvironment.h"

namespace services {

namespace {

    std::atomic<double> s_waitSeconds { LMProjectUpload::kDefaultSleepTime };

    // One image upload's state, shared by the worker that waits and the completion that may arrive after
    // the worker has given up.
    struct SpriteUpload {
        // Guards the fields below, which the callback writes and the worker reads.
        std::mutex mutex;
        std::condition_variable finished;
        bool done { false };
        bool success { false };
        base::Json object;
    };

    enum class PathKind {
        Other = 0,
        Web = 1,
        ProjectFile = 2,
        InlineSvg = 3,
    };

    // Only ProjectFile leads to an upload; the other kinds pass unchanged. A project path starts
    // with "data/" and an inline drawing with "data:", so the two prefixes cannot both match.
    PathKind imagePathKind(const base::Json* path)
    {
        if (!path || !path->is_string())
            return PathKind::Other;
        const auto& text = path->get_ref<const std::string&>();
        if (text.starts_with("https://") || text.starts_with("http://"))
            return PathKind::Web;
        if (text.starts_with("data:image/svg+xml"))
            return PathKind::InlineSvg;
        if (text.starts_with("data/"))
            return PathKind::ProjectFile;
        return PathKind::Other;
    }

    // Only the path's letters are lowered, so the extension must be given in lower case:
    // "data/A.GIF" matches ".gif".
    bool hasExtension(const std::string& path, std::string_view extension)
    {
        if (path.size() < extension.size())
            return false;
        auto tail = path.substr(path.size() - extension.size());
        for (std::size_t i = 0; i < tail.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(tail[i])) != extension[i])
                return false;
        }
        return true;
    }

    // Takes the completion along to the main queue, so that what it holds is released there.
    void completeOnMain(LMProjectUpload::Completion completion, bool success)
    {
        base::DispatchQueue::main().async([completion = std::move(completion), success] {
            if (completion)
                completion(success);
        });
    }

    // What goes up for a project file: GIF files keep their bytes, other pictures their bitmap.
    LMUploadImage uploadImageFor(
        const std::string& projectId, const std::string& reference, const Ref<gfx::Image>& image)
    {
        // If the file's address or bytes cannot be had, a GIF falls through and goes up as its
        // bitmap.
        if (hasExtension(reference, ".gif")) {
            if (auto url = LMProjectManager::shared().assetURL(projectId, reference); url && url->isFileUrl()) {
                auto bytes = base::readFile(url->path());
                if (bytes.hasValue())
                    return LMAnimatedImage { bytes.value(), image };
            }
        }
        return image;
    }

} // namespace

double LMProjectUpload::waitSeconds()
{
    return s_waitSeconds.load();
}

void LMProjectUpload::setWaitSecondsForTesting(double seconds)
{
    s_waitSeconds.store(seconds);
}

void LMProjectUpload::uploadProjectToWeb(const std::string& projectId, Completion completion)
{
    auto& environment = WebServiceEnvironment::current();
    auto& store = LMProjectManager::shared();
    if (!environment.legacyAccessToken())
        return completeOnMain(std::move(completion), false);
    auto document = store.loadJSON(projectId, LMProjectManager::kWebProjectFile);
    if (!document)
        return completeOnMain(std::move(completion), false);
    auto thumbnail = store.thumbnailImage(projectId);
    if (!thumbnail)
        return completeOnMain(std::move(completion), false);
    auto redraw = LMAPIHelper::thumbnail480(thumbnail);
    if (!redraw)
        return completeOnMain(std::move(completion), false);
    // Shared, so the block carries a pointer and not a copy of the document, and the worker can
    // change it in place.
    auto held = std::make_shared<base::Json>(std::move(*document));
    base::DispatchQueue::global().async([held, projectId, completion, thumbnail, redraw]() mutable {
        postProjectToWeb(held, projectId, std::move(completion), thumbnail, redraw);
    });
}

void LMProjectUpload::postProjectToWeb(std::shared_ptr<base::Json> document, const std::string& projectId,
    Completion completion, Ref<gfx::Image> thumbnail, Ref<gfx::Image> redraw)
{
    // The document is changed in place here, so the body must be built after this step to carry
    // the new addresses. On failure nothing is posted, yet images already sent keep the "webUrl"
    // recorded for them in the stored project.
    if (!uploadStageAssets(*document, projectId))
        return completeOnMain(std::move(completion), false);
    std::string documentId;
    if (auto* id = base::member(*document, "id"); id && id->is_string())
        documentId = id->get<std::string>();
    auto pixels = thumbnail->pixelSize();
    auto redrawSize = redraw->size();
    base::Json body {
        { "imageName", documentId },
        { "imageSize", 0 },
        { "imageWidth", static_cast<double>(pixels.width) },
        { "imageHeight", static_cast<double>(pixels.height) },
        { "thumbWidth", redrawSize.width },
        { "thumbHeight", redrawSize.height },
        { "project", *document },
    };
    // The callback carries the document's id and the redraw along, as the thumbnail goes up under
    // that id only after the post is answered.
    LMAPIHelper::postProject(
        body, [documentId, redraw, completion = std::move(completion)](bool success, const base::Json& answer) {
            uploadProjectThumbnailToWeb(success, answer, documentId, redraw, completion);
        });
}

// Looks two levels deep: Sprites directly on the stage, and the children of a Container whatever
// their type. Other children are copied as they are. A document without a stage or a list of
// children has nothing to send and counts as success. The first image that fails ends the walk
// with false.
bool LMProjectUpload::uploadStageAssets(base::Json& document, const std::string& projectId)
{
    if (!document.is_object() || document.empty())
        return true;
    auto stage = document.find("stage");
    if (stage == document.end() || !stage->is_object())
        return true;
    auto children = stage->find("children");
    if (children == stage->end() || !base::isArrayOfObjects(*children))
        return true;

    // The new list is built aside and put in place at the end, so a failure part way leaves the
    // document's children as they were.
    base::Json rebuilt = base::Json::array();
    for (const auto& child : *children) {
        auto* type = base::member(child, "type");
        std::string kind = type && type->is_string() ? type->get<std::string>() : std::string();
        if (kind == "Sprite") {
            auto [success, object] = uploadSpriteAsset(child, projectId);
            if (!success)
                return false;
            rebuilt.push_back(std::move(object));
        } else if (auto* inner = base::member(child, "children");
                   kind == "Container" && inner && base::isArrayOfObjects(*inner)) {
            base::Json innerRebuilt = base::Json::array();
            for (const auto& innerChild : *inner) {
                auto [success, object] = uploadSpriteAsset(innerChild, projectId);
                if (!success)
                    return false;
                innerRebuilt.push_back(std::move(object));
            }
            auto container = child;
            container["children"] = std::move(innerRebuilt);
            rebuilt.push_back(std::move(container));
        } else {
            rebuilt.push_back(child);
        }
    }
    (*stage)["children"] = std::move(rebuilt);
    return true;
}

// Returns whether the object may go out, and the object to put in the outgoing document. Objects
// with no project file come back with true. For a Hotspot the function first calls itself on the
// nested "image", then goes on with the Hotspot's own "dataUrl".
std::pair<bool, base::Json> LMProjectUpload::uploadSpriteAsset(const base::Json& original, const std::string& projectId)
{
    base::Json object = original;
    auto* type = base::member(object, "type");
    if (type && type->is_string() && type->get_ref<const std::string&>() == "Hotspot") {
        if (auto* image = base::member(object, "image"); image && image->is_object()) {
            auto [imageSent, imageObject] = uploadSpriteAsset(*image, projectId);
            // A hotspot keeps its picture's local path when that picture fails.
            if (imageSent)
                object["image"] = std::move(imageObject);
        }
    }
    auto* dataUrl = base::member(object, "dataUrl");
    if (imagePathKind(dataUrl) != PathKind::ProjectFile)
        return { true, object };
    auto reference = dataUrl->get<std::string>();
    auto image = LMProjectManager::shared().loadAssetImage(projectId, reference);
    if (!image) {
        // A vector drawing is not a bitmap the service takes: it stays as it is, unsent.
        if (hasExtension(reference, ".svg"))
            return { true, object };
        return { false, object };
    }
    auto& environment = WebServiceEnvironment::current();
    auto accountID = LMAccountProvider::currentAccountID();
    if (!environment.legacyAccessToken() || !accountID)
        return { false, object };

    // Held by both the worker and the callback, so a late answer still finds its mutex and fields
    // after the worker has timed out and returned.
    auto upload = std::make_shared<SpriteUpload>();
    upload->object = object;
    LMAPIHelper::uploadProjectAsset(uploadImageFor(projectId, reference, image), *accountID,
        [upload, projectId, reference](bool succeeded, std::optional<std::string> address) {
            bool success = succeeded && address.has_value();
            // The stored project is updated before the worker is woken, so this step is over when
            // the next image starts. It runs outside the lock, because a worker whose time is up
            // needs the lock back before it can return.
            if (success)
                updateWebUrl(projectId, base::Json(reference), base::Json(*address));
            {
                std::lock_guard lock(upload->mutex);
                if (success) {
                    upload->object["dataUrl"] = *address;
                    upload->success = true;
                }
                // Set on failure too, otherwise the worker would sit out the whole limit.
                upload->done = true;
            }
            upload->finished.notify_all();
        });

    std::unique_lock lock(upload->mutex);
    // The predicate covers an answer that came before the wait began, and wake-ups without one.
    // The lock is given up while the worker sleeps, so the callback can take it.
    bool inTime
        = upload->finished.wait_for(lock, std::chrono::duration<double>(waitSeconds()), [&] { return upload->done; });
    if (!inTime) {
        base::log("Uploading an image of project ", projectId, " timed out");
        // The local object still has its project path; a late answer can still record "webUrl" but
        // no longer reaches this document.
        return { false, object };
    }
    return { upload->success, upload->object };
}

// Reads the stored project afresh, marks the matches and writes it back whole. The local path
// stays in "dataUrl", and the web address goes beside it. The walk does not stop at the first
// match, so a file that several objects use can be marked on each.
void LMProjectUpload::updateWebUrl(
    const std::string& projectId, const base::Json& localPath, const base::Json& webAddress)
{
    if (!localPath.is_string() || !webAddress.is_string())
        return;
    auto& store = LMProjectManager::shared();
    auto document = store.loadJSON(projectId, LMProjectManager::kProjectFile);
    if (!document)
        return;
    auto matches = [&](const base::Json& object) {
        auto* dataUrl = base::member(object, "dataUrl");
        return dataUrl && *dataUrl == localPath;
    };
    auto stage = document->find("stage");
    if (stage != document->end() && stage->is_object()) {
        auto children = stage->find("children");
        if (children != stage->end() && base::isArrayOfObjects(*children)) {
            for (auto& child : *children) {
                if (matches(child))
                    child["webUrl"] = webAddress;
                auto inner = child.find("children");
                if (inner == child.end() || !base::isArrayOfObjects(*inner))
                    continue;
                for (auto& object : *inner) {
                    auto* type = base::member(object, "type");
                    auto image = object.find("image");
                    bool isHotspotWithImage = type && type->is_string()
                        && type->get_ref<const std::string&>() == "Hotspot" && image != object.end()
                        && image->is_object();
                    // For a hotspot with a picture the file is looked for in the nested "image",
                    // so the mark goes there.
                    if (isHotspotWithImage) {
                        if (matches(*image))
                            (*image)["webUrl"] = webAddress;
                    } else if (matches(object)) {
                        object["webUrl"] = webAddress;
                    }
                }
            }
        }
    }
    auto& base = store.baseURL();
    if (!base)
        return;
    // An atomic write leaves either the old or the new project on disk, not half of one. A failure
    // is only logged and does not fail the upload.
    auto written
        = base::writeFileAtomically(*base / projectId / LMProjectManager::kProjectFile, base::dumpPretty(*document));
    if (!written.hasValue())
        base::log(written.error().message);
}

void LMProjectUpload::uploadProjectThumbnailToWeb(bool postSucceeded, const base::Json& answer,
    const std::string& documentId, Ref<gfx::Image> redraw, Completion completion)
{
    // Without a text "src" in the answer the project counts as not published, and no thumbnail is
    // sent.
    auto* src = postSucceeded && answer.is_object() ? base::member(answer, "src") : nullptr;
    if (!src || !src->is_string()) {
        if (completion)
            completion(false);
        return;
    }
    // The JPEG is made off the main thread; the project counts as published already.
    base::DispatchQueue::global().async([documentId, redraw] {
        auto jpeg = gfx::encodeJpeg(*redraw, 0.8);
        base::DispatchQueue::main().async([documentId, jpeg = std::move(jpeg)] {
            if (!jpeg.hasValue()) {
                base::log("Uploaded Project Thumbnail Image Failed");
                return;
            }
            auto bytes = std::make_shared<const std::string>(jpeg.value().begin(), jpeg.value().end());
            LMAPIHelper::uploadProjectThumbnail(documentId, bytes, [](bool success, std::optional<std::string> value) {
                if (success)
                    base::log("Uploaded Project Thumbnail Image");
                else
                    base::log("Uploaded Project Thumbnail Image Failed: ", value ? bodyExcerpt(*value) : "no answer");
            });
        });
    });
    // Called without waiting for the JPEG or its upload, so their failures show only in the log.
    if (completion)
        completion(true);
}

} // namespace services

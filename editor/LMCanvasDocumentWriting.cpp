/*
 * Turns the open canvas into the JSON document of a project, in a local form or a web form chosen
 * by isLocal. buildProjectDictionary writes the document's own fields, then the registered
 * sections, then a stage whose children run from the design, collage or photo record through the
 * border to the objects. Building is not a pure read: it sorts the objects, and a local build also
 * saves pictures and sets m_webProjectId and m_imageLocalUrl, which a later web build reads.
 */
#include "editor/LMCanvasDocument.h"

#include <algorithm>

#include "editor/BundleAddresses.h"
#include "editor/CanvasDocumentHost.h"
#include "editor/LMCanvasInputs.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEffectView.h"
#include "editor/LMObjectView.h"
#include "editor/LMPaintLayer.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/base/Date.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/Image.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"

namespace {

std::int64_t millisecondsNow()
{
    return base::Date::now().millisecondsSince1970();
}

// Stands in for a border the hook did not write, so the stage keeps a BorderContainer child with
// no size and no children.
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

std::vector<Ref<gfx::Image>> LMCanvasDocument::objectPictures() const
{
    std::vector<Ref<gfx::Image>> pictures;
    for (const auto& view : m_canvas.objects().arrayObjects()) {
        if (auto* effect = dynamic_cast<LMEffectView*>(view.get())) {
            for (const auto& picture : { effect->originalImage(), effect->fillImage() }) {
                // Effects may share a picture, so it goes in once: a first effect with original P
                // and fill Q and a second with original P give P, Q. Null pictures are passed
                // over.
                if (picture && std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                    pictures.push_back(picture);
            }
        }
    }
    return pictures;
}

base::Json LMCanvasDocument::exportObjects(const std::string& projectId, bool isLocal)
{
    // Records follow the array's order, so the sort has to come before the loop for the written
    // order to be the stacking order.
    m_canvas.objects().sortObjectsByZOrder();
    auto size = m_canvas.canvasSize();
    base::Json container {
        { "type", "Container" },
        { "knownObject", "StickerContainer" },
        { "width", size.width },
        { "height", size.height },
        { "x", 0 },
        { "y", 0 },
    };
    auto& registry = LMDocumentRegistry::shared();
    // New pictures are encoded side by side before the records, which then only write them.
    if (isLocal)
        LMProjectManager::shared().encodeAssetImages(objectPictures());
    auto children = base::Json::array();
    // Walks a copy of the list, since each writer is handed the live canvas and a change to its
    // array would upset the iteration.
    for (const auto& view : std::vector<Ref<ui::View>>(m_canvas.objects().arrayObjects())) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        if (!object)
            continue;
        // A view whose kind is not registered has no writer and leaves no record, so children can
        // be shorter than the object list.
        const auto* kind = registry.kindOf(*object);
        if (!kind)
            continue;
        children.push_back(kind->write(*object, m_canvas, projectId, isLocal));
    }
    // The web document carries the drawing among the objects, at the free-drawing view's place.
    if (!isLocal) {
        // The index is capped at the number of records, because skipped views can leave fewer
        // records than objects below the drawing: with 4 below and 3 records it goes in at 3, the
        // end. An uncapped index would point past the array.
        if (auto paint = m_canvas.paintLayer().paintImageObjectRecord(projectId))
            children.insert(children.begin() + std::min(m_canvas.objectsBelowDrawing(), children.size()), *paint);
    }
    container["children"] = children;
    return container;
}

// Gives nothing when the canvas has no photo or no place for it. x and y are the centre of the
// photo, which the 0.5 anchor matches.
std::optional<base::Json> LMCanvasDocument::photoToDictionary(const std::string& projectId, bool isLocal)
{
    auto place = m_canvas.photoPlace();
    if (!m_canvas.inputs().image || !place)
        return std::nullopt;
    // The picture's own size, not the size shown: a 1000 by 800 photo placed at 300 by 240 gets
    // width 300 and a textureFrame width of 1000.
    auto size = m_canvas.inputs().image->size();
    base::Json record {
        { "type", "Sprite" },
        { "width", place->size.width },
        { "height", place->size.height },
        { "x", place->center.x },
        { "y", place->center.y },
        { "rotation", 0 },
        { "alpha", place->alpha },
        { "anchor", { { "x", 0.5 }, { "y", 0.5 } } },
        { "blendMode", 0 },
        { "flipHorizontal", m_isFlipHorizontalPhoto },
        { "flipVertical", m_isFlipVerticalPhoto },
        { "mirrored", false },
        { "textureFrame",
            { { "x", 0.0 }, { "y", 0.0 }, { "width", size.width }, { "height", size.height }, { "type", 1.0 } } },
    };
    if (isLocal) {
        std::string path = LMProjectManager::shared().saveAssetImage(projectId, m_canvas.inputs().image);
        // Kept beyond this record, because the web branch falls back to this path.
        m_imageLocalUrl = path;
        record["dataUrl"] = path;
        record["webUrl"] = m_canvas.inputs().imageUrl.value_or("");
    } else {
        // The address must exist, begin with "http" and pass isMakersWebAddress to go into the web
        // record; otherwise m_imageLocalUrl is written.
        bool makersAddress = m_canvas.inputs().imageUrl && m_canvas.inputs().imageUrl->starts_with("http")
            && isMakersWebAddress(*m_canvas.inputs().imageUrl);
        record["dataUrl"] = makersAddress ? *m_canvas.inputs().imageUrl : m_imageLocalUrl;
    }
    return record;
}

base::Json LMCanvasDocument::buildProjectDictionary(const std::string& projectId, bool isLocal, bool isDesignPreview)
{
    finishOpening();
    auto& appData = shell::AppData::shared();
    auto& registry = LMDocumentRegistry::shared();
    auto canvasSize = m_canvas.canvasSize();
    std::string createdBy = appData.me ? appData.me->accountID : std::string();
    base::Json renderer { { "width", canvasSize.width }, { "height", canvasSize.height } };

    base::Json document = base::Json::object();
    if (isLocal) {
        // The web id is made on the first local build that is not a preview and then kept, so
        // later builds, local or web, name the same project. A preview makes none and leaves
        // title, webId, created and createdBy as empty strings.
        if (!isDesignPreview && (!m_webProjectId || m_webProjectId->empty()))
            m_webProjectId = base::Uuid::generate().toString();
        document["version"] = "v1";
        document["mode"] = shell::rawValue(m_canvas.inputs().mEditMode);
        document["title"] = isDesignPreview ? std::string() : m_webProjectTitle;
        document["id"] = projectId;
        document["webId"] = isDesignPreview ? std::string() : m_webProjectId.value_or("");
        if (isDesignPreview)
            document["created"] = "";
        else
            document["created"] = millisecondsNow();
        document["createdBy"] = isDesignPreview ? std::string() : createdBy;
        document["renderer"] = renderer;

        // An empty name leaves out both the "gif" and the "video" key; otherwise the source type
        // picks one of them.
        auto videoName = LMProjectManager::shared().setBaseVideo(projectId, m_canvas.inputs().editVideoURL);
        if (!videoName.empty())
            document[m_canvas.inputs().editSourceType == shell::LM_EDIT_SOURCE_TYPE::_GIF ? "gif" : "video"]
                = base::Json { { "url", videoName } };
        // Without a photo the local form leaves out both keys, and without an effect it leaves out
        // appliedEffect. The web form writes both regardless, with an empty object for no effect.
        if (m_canvas.inputs().image) {
            document["imageSettings"] = m_canvas.photoEffectChain()->imageSettingsDictionary(true);
            if (auto effect = m_canvas.photoEffectChain()->appliedEffectRecord())
                document["appliedEffect"] = storedEffectRecord(*effect);
        }
        document["isEmojiMode"] = m_canvas.inputs().isEmojiEditMode;
    } else {
        document["mode"] = shell::rawValue(m_canvas.inputs().mEditMode);
        document["title"] = m_webProjectTitle;
        document["id"] = m_webProjectId.value_or("");
        document["created"] = millisecondsNow();
        document["createdBy"] = createdBy;
        document["renderer"] = renderer;
        document["imageSettings"] = m_canvas.photoEffectChain()->imageSettingsDictionary(false);
        document["appliedEffect"] = m_canvas.photoEffectChain()->appliedEffectRecord().value_or(base::Json::object());
    }
    // Sections come after the fixed fields, so one with the same key would replace that field. A
    // section that returns nothing leaves its key out.
    for (const auto& section : registry.sections()) {
        if (!isLocal && !section->inWebForm())
            continue;
        if (auto value = section->write(m_canvas, projectId, isLocal))
            document[section->key()] = *value;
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
    const auto& hooks = registry.stageRecords();
    auto borderContainer = [&] {
        return hooks.border()->write(m_canvas, projectId, isLocal).value_or(emptyContainer("BorderContainer"));
    };
    switch (m_canvas.inputs().mEditMode) {
    case shell::LM_MODE::_DESIGN:
        children.push_back(m_canvas.designBackground().designItemDocument(isLocal));
        children.push_back(m_canvas.designBackground().backgroundContainerDocument(projectId, isLocal));
        break;
    case shell::LM_MODE::_COLLAGE:
        // An empty object takes this place when the hook writes no collage, so the border stays
        // the second child.
        children.push_back(hooks.collage()->writeCollage(m_canvas, projectId, isLocal).value_or(base::Json::object()));
        if (isLocal) {
            document["collageBackground"] = hooks.collage()->collageBackgroundValue(m_canvas, projectId);
            document["collageBackgroundWebUrl"] = storedBundleAddress(m_collageBackgroundImageWebUrl);
            if (auto cells = hooks.collage()->writeCells(m_canvas, projectId, isLocal))
                document["hotspots"] = *cells;
        } else {
            // The web form names the background by its web address when it has one, and carries the cells too.
            document["collageBackground"] = m_collageBackgroundImageWebUrl.starts_with("https://")
                    || m_collageBackgroundImageWebUrl.starts_with("http://")
                ? m_collageBackgroundImageWebUrl
                : m_collageBackgroundImageLocalUrl;
            if (auto cells = hooks.collage()->writeCells(m_canvas, projectId, isLocal))
                document["hotspots"] = *cells;
        }
        break;
    // Without a photo nothing is pushed here, and the border becomes the first child.
    default:
        if (auto photo = photoToDictionary(projectId, isLocal))
            children.push_back(*photo);
        break;
    }
    children.push_back(borderContainer());
    // Kept parts go between the border and the objects, so the objects container stays last: with
    // a photo, a border and two kept parts it is the fifth child.
    if (isLocal) {
        for (const auto& kept : m_unknownStageParts)
            children.push_back(kept);
    }
    children.push_back(exportObjects(projectId, isLocal));
    stage["children"] = children;
    document["stage"] = stage;
    return document;
}

#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

class LMEditorView;
class LMObjectView;

namespace ui {
class View;
}

// The one place where the project document meets the kinds that live in it. The canvas's readers and
// writers dispatch through here; each kind (image objects now; text, GIF, hotspot, collage, design
// background, meme, paint and border as they arrive) registers its record code once at start, and nothing
// else in the document code names it. Registration order is the class-test order of the writer. Main thread.
//
// Object kinds are the children of the sticker container, dispatched by their "type".
struct LMObjectRecordKind {
    // The record's "type": "Sprite", "Text", "GIF", "Hotspot".
    std::string type;
    // True for a view of this kind (the writer tests kinds in registration order).
    std::function<bool(const LMObjectView&)> owns;
    // A new view of the kind with frame (0, 0, 300, 300), its delegates set to the canvas.
    std::function<Ref<LMObjectView>(LMEditorView&)> make;
    // Fills the new view from its record (before it is added to the canvas).
    std::function<void(LMObjectView&, LMEditorView&, const std::string& projectId, const base::Json& record,
        bool isLocal, double scale)>
        read;
    std::function<base::Json(LMObjectView&, LMEditorView&, const std::string& projectId, bool isLocal)> write;
    // Makes an unselected copy, not yet on the canvas; null when the kind cannot be duplicated.
    std::function<Ref<LMObjectView>(LMObjectView&)> makeCopy;
};

// A top-level key of the document written and read by another subsystem ("meme", "keep_calm", "paint",
// "customBorder", "collageBackground", ...). Keys are written in registration order after the canvas's own.
struct LMDocumentSection {
    std::string key;
    // Absent: the key is not written. isLocal is false for the web form.
    std::function<std::optional<base::Json>(LMEditorView&, const std::string& projectId, bool isLocal)> write;
    // Called with the key's value when it is an object (or any value for keys that are not objects) and
    // the whole document.
    std::function<void(
        LMEditorView&, const std::string& projectId, const base::Json& value, const base::Json& document)>
        read;
    bool inWebForm { false };
    // Read by the stage-children reader (templates, collage layouts) as well as the project reader.
    bool readWithStageChildren { false };
};

// What the canvas asks of subsystems that plug into it: the collage (its layout record, cells and background),
// the "BorderContainer", template photo slots and GIF objects. The canvas's own parts (design background,
// paint layer, video background) are called directly. Absent hooks: the canvas writes an empty container
// where one is required and skips the record on reading.
struct LMStageRecordHooks {
    std::function<base::Json(LMEditorView&, const std::string& projectId, bool isLocal)> borderContainerWrite;
    std::function<void(LMEditorView&, const std::string& projectId, const base::Json& container)> borderContainerRead;
    // Collage: the layout record and its reader (which runs loadStageChildren once a web layout arrives).
    std::function<base::Json(LMEditorView&, const std::string& projectId, bool isLocal)> collageWrite;
    std::function<void(
        LMEditorView&, const std::string& projectId, const base::Json& record, const base::Json& document)>
        collageRead;
    // Collage mode only: "hotspots" (absent without a collage view), "collageBackground" and its reader.
    std::function<std::optional<base::Json>(LMEditorView&, const std::string& projectId, bool isLocal)>
        collageCellsWrite;
    std::function<void(LMEditorView&, const std::string& projectId, const base::Json& cells)> collageCellsRead;
    std::function<std::string(LMEditorView&, const std::string& projectId)> collageBackgroundValue;
    std::function<void(LMEditorView&, const std::string& projectId, const base::Json& document)> collageBackgroundRead;
    // Makes the collage's selected cell inactive and clears the selection; true when the cell was still
    // selected after its deactivation (the canvas then announces the change).
    std::function<bool(LMEditorView&)> deselectCollageCell;
    // Template photo slots on a meme template receive the picked photo.
    std::function<bool(LMObjectView&)> isHotspot;
    std::function<void(LMObjectView&, const std::any& image, const std::optional<std::string>& webUrl)> placeMemePhoto;
    // The collage a new collage canvas starts from; absent, the canvas starts without one.
    std::function<void(LMEditorView&)> setupCollage;
    // A template photo slot that is the active one.
    std::function<bool(LMObjectView&)> isActiveHotspot;
    // The collage's first cell when the canvas has a collage with cells (the instruction popup points at it).
    std::function<Ref<ui::View>(LMEditorView&)> firstCollageCell;
    // GIF objects: made from GIF bytes (null when they cannot be read).
    std::function<Ref<LMObjectView>(
        LMEditorView&, const std::string& gifData, const std::optional<std::string>& webUrl, bool isLarge)>
        makeGifObject;
};

// The meme captions' "meme" and "keep_calm" sections.
class LMDocumentRegistry;
void installMemeHooks(LMDocumentRegistry&);

class LMDocumentRegistry {
public:
    static LMDocumentRegistry& shared();

    // Replaces a kind of the same type.
    void registerObjectKind(LMObjectRecordKind);
    void registerSection(LMDocumentSection);
    void removeSection(const std::string& key);

    const std::vector<LMObjectRecordKind>& objectKinds() const { return m_objectKinds; }
    const LMObjectRecordKind* objectKind(const std::string& type) const;
    const LMObjectRecordKind* kindOf(const LMObjectView&) const;
    const std::vector<LMDocumentSection>& sections() const { return m_sections; }

    LMStageRecordHooks stageHooks;

private:
    LMDocumentRegistry();

    std::vector<LMObjectRecordKind> m_objectKinds;
    std::vector<LMDocumentSection> m_sections;
};

// The paint layer's "paint" section (registered by the registry itself).
void registerPaintLayer(LMDocumentRegistry&);

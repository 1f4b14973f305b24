#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

class CanvasDocumentHost;
class LMObjectView;

namespace ui {
class View;
}

// Where the project document meets the kinds that live in it. The writer, and the canvas making the objects of the
// records the reader hands it, dispatch object records by their "type" through here, the reader and writer top-level
// sections by their key; the collage, the border, template photo slots and GIF objects plug into the stage through
// LMStageRecordHooks. At its first use the registry registers the image ("Sprite"), template photo slot ("Hotspot") and
// GIF object kinds, the collage's stage hooks and the "paint", "meme" and "keep_calm" sections; the text module
// registers "Text" when it starts, and the editor's screens install the "customBorder" section and the border
// container's hooks. The canvas's own parts (the photo and its effect, the design and video backgrounds, the meme
// style) the reader and writer handle themselves. The writer tests kinds in registration order. Main thread.
//
// Object kinds are the children of the sticker container, dispatched by their "type". Each kind's module makes
// its own and registers it.
class LMObjectRecordKind {
public:
    explicit LMObjectRecordKind(std::string type)
        : m_type(std::move(type))
    {
    }
    virtual ~LMObjectRecordKind() = default;

    // The record's "type": "Sprite", "Text", "GIF", "Hotspot".
    const std::string& type() const { return m_type; }
    // True for a view of this kind (the writer tests kinds in registration order).
    virtual bool owns(const LMObjectView&) const = 0;
    // A new view of the kind with frame (0, 0, 300, 300), its delegates set to the canvas.
    virtual Ref<LMObjectView> make(CanvasDocumentHost&) const = 0;
    // Fills the new view from its record (before it is added to the canvas).
    virtual void read(LMObjectView&, CanvasDocumentHost&, const std::string& projectId, const base::Json& record,
        bool isLocal, double scale) const = 0;
    virtual base::Json write(LMObjectView&, CanvasDocumentHost&, const std::string& projectId, bool isLocal) const = 0;
    // Makes an unselected copy, not yet on the canvas; null when the kind cannot be duplicated.
    virtual Ref<LMObjectView> makeCopy(LMObjectView&) const { return nullptr; }

private:
    std::string m_type;
};

// A top-level key of the document written and read by another subsystem ("meme", "keep_calm", "paint",
// "customBorder", "collageBackground", ...). Keys are written in registration order after the canvas's own.
class LMDocumentSection {
public:
    // Whether the web form carries the key too, and whether the stage-children reader (templates, collage layouts)
    // reads it as well as the project reader.
    enum class InWebForm { No, Yes };
    enum class ReadWithStageChildren { No, Yes };

    LMDocumentSection(std::string key, InWebForm inWebForm, ReadWithStageChildren readWithStageChildren)
        : m_key(std::move(key))
        , m_inWebForm(inWebForm == InWebForm::Yes)
        , m_readWithStageChildren(readWithStageChildren == ReadWithStageChildren::Yes)
    {
    }
    virtual ~LMDocumentSection() = default;

    const std::string& key() const { return m_key; }
    bool inWebForm() const { return m_inWebForm; }
    bool readWithStageChildren() const { return m_readWithStageChildren; }
    // Absent: the key is not written. isLocal is false for the web form.
    virtual std::optional<base::Json> write(CanvasDocumentHost&, const std::string& projectId, bool isLocal) const = 0;
    // Called with the key's value when it is an object (or any value for keys that are not objects) and
    // the whole document.
    virtual void read(CanvasDocumentHost&, const std::string& projectId, const base::Json& value,
        const base::Json& document) const = 0;

private:
    std::string m_key;
    bool m_inWebForm;
    bool m_readWithStageChildren;
};

// What the canvas asks of subsystems that plug into its stage: the "BorderContainer", the collage (its layout record,
// cells and background), template photo slots and GIF objects. The canvas's own parts (design background, paint
// layer, video background) are called directly. Each subsystem installs its part, an implementation of one of the
// interfaces below, and keeps the registration; installs nest, as hooks do. Where no part of a kind is installed the
// canvas asks the interface itself, which gives nothing back: the canvas writes an empty container where one is
// required and skips the record on reading.
class LMStageRecordHooks {
public:
    class Border {
    public:
        virtual ~Border() = default;
        virtual std::optional<base::Json> write(CanvasDocumentHost&, const std::string& projectId, bool isLocal) const;
        virtual void read(CanvasDocumentHost&, const std::string& projectId, const base::Json& container) const;
    };
    class Collage {
    public:
        virtual ~Collage() = default;
        // The collage a new collage canvas starts from; without it, the canvas starts without one.
        virtual void setup(CanvasDocumentHost&) const;
        // The layout record and its reader (which runs loadStageChildren once a web layout arrives).
        virtual std::optional<base::Json> writeCollage(
            CanvasDocumentHost&, const std::string& projectId, bool isLocal) const;
        virtual void read(CanvasDocumentHost&, const std::string& projectId, const base::Json& record,
            const base::Json& document) const;
        // Collage mode only: "hotspots" (none without a collage view), "collageBackground" and its reader.
        virtual std::optional<base::Json> writeCells(
            CanvasDocumentHost&, const std::string& projectId, bool isLocal) const;
        virtual void readCells(CanvasDocumentHost&, const std::string& projectId, const base::Json& cells) const;
        virtual std::string collageBackgroundValue(CanvasDocumentHost&, const std::string& projectId) const;
        virtual void readBackground(
            CanvasDocumentHost&, const std::string& projectId, const base::Json& document) const;
        // Makes the selected cell inactive and clears the selection; true when the cell was still selected after
        // its deactivation (the canvas then announces the change).
        virtual bool deselectCell(CanvasDocumentHost&) const;
        // The first cell when the canvas has a collage with cells (the instruction popup points at it).
        virtual Ref<ui::View> firstCell(CanvasDocumentHost&) const;
    };
    // Template photo slots on a meme template receive the picked photo.
    class PhotoSlots {
    public:
        virtual ~PhotoSlots() = default;
        virtual bool isSlot(LMObjectView&) const;
        // A slot that is the active one.
        virtual bool isActiveSlot(LMObjectView&) const;
        // False, leaving the image where it is, when no part places photos in slots.
        virtual bool placeMemePhoto(
            LMObjectView&, const std::any& image, const std::optional<std::string>& webUrl) const;
    };
    class GifObjects {
    public:
        virtual ~GifObjects() = default;
        // Made from GIF bytes; null when they cannot be read.
        virtual Ref<LMObjectView> make(CanvasDocumentHost&, const std::string& gifData,
            const std::optional<std::string>& webUrl, bool isLarge) const;
    };

    template<typename Part> using Registration = typename base::Installed<std::shared_ptr<const Part>>::Registration;

    // In force while the registration lives.
    template<typename Part> [[nodiscard]] Registration<Part> install(std::shared_ptr<const Part> part)
    {
        return std::get<base::Installed<std::shared_ptr<const Part>>>(m_parts).install(std::move(part));
    }

    // The newest part of each kind installed, or the interface's own; held for the caller, so a part may be
    // uninstalled while it is asked.
    std::shared_ptr<const Border> border() const { return installed<Border>(); }
    std::shared_ptr<const Collage> collage() const { return installed<Collage>(); }
    std::shared_ptr<const PhotoSlots> photoSlots() const { return installed<PhotoSlots>(); }
    std::shared_ptr<const GifObjects> gifObjects() const { return installed<GifObjects>(); }
    bool makesGifObjects() const { return slot<GifObjects>().isInstalled(); }

private:
    template<typename Part> const base::Installed<std::shared_ptr<const Part>>& slot() const
    {
        return std::get<base::Installed<std::shared_ptr<const Part>>>(m_parts);
    }
    template<typename Part> std::shared_ptr<const Part> installed() const
    {
        static const auto nothing = std::make_shared<const Part>();
        const auto* part = slot<Part>().current();
        return part && *part ? *part : nothing;
    }

    std::tuple<base::Installed<std::shared_ptr<const Border>>, base::Installed<std::shared_ptr<const Collage>>,
        base::Installed<std::shared_ptr<const PhotoSlots>>, base::Installed<std::shared_ptr<const GifObjects>>>
        m_parts;
};

// The meme captions' "meme" and "keep_calm" sections.
class LMDocumentRegistry;
void installMemeHooks(LMDocumentRegistry&);

class LMDocumentRegistry {
public:
    using SectionRegistration = base::Installed<std::shared_ptr<const LMDocumentSection>>::Registration;

    static LMDocumentRegistry& shared();

    // Replaces a kind of the same type.
    void registerObjectKind(std::unique_ptr<LMObjectRecordKind>);
    // A section of the registry's own, kept for the run.
    void registerSection(std::unique_ptr<LMDocumentSection>);
    // A section in force while the registration lives, in place of one of the same key; a key keeps the place
    // of its first section.
    [[nodiscard]] SectionRegistration installSection(std::shared_ptr<const LMDocumentSection>);

    const LMObjectRecordKind* objectKind(const std::string& type) const;
    const LMObjectRecordKind* kindOf(const LMObjectView&) const;
    // The sections in force, in the order of their keys.
    std::vector<std::shared_ptr<const LMDocumentSection>> sections() const;

    LMStageRecordHooks& stageRecords() { return m_stageRecords; }

private:
    LMDocumentRegistry();

    struct SectionSlot {
        std::string key;
        std::unique_ptr<base::Installed<std::shared_ptr<const LMDocumentSection>>> installed;
    };

    std::vector<std::unique_ptr<LMObjectRecordKind>> m_objectKinds;
    std::vector<SectionSlot> m_sections;
    LMStageRecordHooks m_stageRecords;
    // What the registry installs of its own kinds, kept for the run.
    base::HookRegistrations m_ownRecords;
};

// The paint layer's "paint" section (registered by the registry itself).
void registerPaintLayer(LMDocumentRegistry&);

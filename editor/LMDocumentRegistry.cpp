/*
 * Keeps the tables that lead from a record's "type", a view or a section key to the code handling
 * it, and supplies the empty behaviour of stage parts that are not installed. The one registry
 * fills itself on first use: its constructor passes itself to the installers of the other modules.
 * These must work on the reference they are given, since calling shared() from there would
 * re-enter the initialisation of its static.
 */
#include "editor/LMDocumentRegistry.h"

#include <algorithm>

#include "editor/CanvasDocumentHost.h"
#include "editor/LMGIFObjectView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectView.h"
#include "editor/ObjectRecordKinds.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/hotspot/LMHotspotView.h"

namespace {

// Image objects are the canvas's own kind; the others register themselves when their modules start.
class ImageObjectKind final : public ObjectRecordKindOf<LMImageObjectView> {
public:
    ImageObjectKind()
        : ObjectRecordKindOf("Sprite")
    {
    }
    // The cast is unchecked, so the view has to be an LMImageObjectView, such as one made by this
    // kind.
    void read(LMObjectView& view, CanvasDocumentHost&, const std::string& projectId, const base::Json& record,
        bool isLocal, double scale) const override
    {
        static_cast<LMImageObjectView&>(view).restore(projectId, record, isLocal, scale);
    }
    Ref<LMObjectView> makeCopy(LMObjectView& view) const override { return copyObject<LMImageObjectView>(view); }
};

} // namespace

LMDocumentRegistry& LMDocumentRegistry::shared()
{
    // Never deleted, so references to the registry stay valid even while other statics are
    // destroyed at exit.
    static LMDocumentRegistry* instance = new LMDocumentRegistry();
    return *instance;
}

LMDocumentRegistry::LMDocumentRegistry()
{
    registerObjectKind(std::make_unique<ImageObjectKind>());
    // These installs last only as long as their registrations, which is why they are collected in
    // a member.
    m_ownRecords.add(LMEditorViewCollage::installHooks(*this));
    m_ownRecords.add(installHotspotKind(*this));
    m_ownRecords.add(installGifObjectKind(*this));
    registerPaintLayer(*this);
    installMemeHooks(*this);
}

void LMDocumentRegistry::registerObjectKind(std::unique_ptr<LMObjectRecordKind> kind)
{
    // A replacement takes over the old place, so the order in which kindOf() asks does not change.
    // The old kind is destroyed, and pointers to it from objectKind() or kindOf() become invalid.
    for (auto& existing : m_objectKinds) {
        if (existing->type() == kind->type()) {
            existing = std::move(kind);
            return;
        }
    }
    m_objectKinds.push_back(std::move(kind));
}

void LMDocumentRegistry::registerSection(std::unique_ptr<LMDocumentSection> section)
{
    m_ownRecords.add(installSection(std::move(section)));
}

LMDocumentRegistry::SectionRegistration LMDocumentRegistry::installSection(
    std::shared_ptr<const LMDocumentSection> section)
{
    auto slot = std::find_if(m_sections.begin(), m_sections.end(),
        [&](const SectionSlot& existing) { return existing.key == section->key(); });
    if (slot == m_sections.end()) {
        m_sections.push_back(
            { section->key(), std::make_unique<base::Installed<std::shared_ptr<const LMDocumentSection>>>() });
        // push_back may move the slots, so the iterator is taken anew.
        slot = std::prev(m_sections.end());
    }
    return slot->installed->install(std::move(section));
}

std::vector<std::shared_ptr<const LMDocumentSection>> LMDocumentRegistry::sections() const
{
    std::vector<std::shared_ptr<const LMDocumentSection>> inForce;
    for (const auto& slot : m_sections) {
        // A slot stays after its section is uninstalled, which keeps the key's place; it is
        // skipped while empty. The returned pointers share ownership, so a section may be
        // uninstalled while a caller walks the list.
        if (const auto* section = slot.installed->current())
            inForce.push_back(*section);
    }
    return inForce;
}

const LMObjectRecordKind* LMDocumentRegistry::objectKind(const std::string& type) const
{
    for (const auto& kind : m_objectKinds) {
        if (kind->type() == type)
            return kind.get();
    }
    return nullptr;
}

const LMObjectRecordKind* LMDocumentRegistry::kindOf(const LMObjectView& view) const
{
    // The first kind that claims the view wins, so a kind with a broader owns() must be registered
    // after the narrower ones.
    for (const auto& kind : m_objectKinds) {
        if (kind->owns(view))
            return kind.get();
    }
    return nullptr;
}

// What each kind of stage part gives where none is installed: nothing.

std::optional<base::Json> LMStageRecordHooks::Border::write(CanvasDocumentHost&, const std::string&, bool) const
{
    return std::nullopt;
}

void LMStageRecordHooks::Border::read(CanvasDocumentHost&, const std::string&, const base::Json&) const
{
}

void LMStageRecordHooks::Collage::setup(CanvasDocumentHost&) const
{
}

std::optional<base::Json> LMStageRecordHooks::Collage::writeCollage(CanvasDocumentHost&, const std::string&, bool) const
{
    return std::nullopt;
}

void LMStageRecordHooks::Collage::read(
    CanvasDocumentHost&, const std::string&, const base::Json&, const base::Json&) const
{
}

std::optional<base::Json> LMStageRecordHooks::Collage::writeCells(CanvasDocumentHost&, const std::string&, bool) const
{
    return std::nullopt;
}

void LMStageRecordHooks::Collage::readCells(CanvasDocumentHost&, const std::string&, const base::Json&) const
{
}

std::string LMStageRecordHooks::Collage::collageBackgroundValue(CanvasDocumentHost&, const std::string&) const
{
    return {};
}

void LMStageRecordHooks::Collage::readBackground(CanvasDocumentHost&, const std::string&, const base::Json&) const
{
}

bool LMStageRecordHooks::Collage::deselectCell(CanvasDocumentHost&) const
{
    return false;
}

Ref<ui::View> LMStageRecordHooks::Collage::firstCell(CanvasDocumentHost&) const
{
    return nullptr;
}

bool LMStageRecordHooks::PhotoSlots::isSlot(LMObjectView&) const
{
    return false;
}

// With no slot part installed, only a selected object makes tapDetectedForDesignView() stop at
// clearing the selection.
bool LMStageRecordHooks::PhotoSlots::isActiveSlot(LMObjectView&) const
{
    return false;
}

bool LMStageRecordHooks::PhotoSlots::placeMemePhoto(
    LMObjectView&, const std::any&, const std::optional<std::string>&) const
{
    return false;
}

Ref<LMObjectView> LMStageRecordHooks::GifObjects::make(
    CanvasDocumentHost&, const std::string&, const std::optional<std::string>&, bool) const
{
    return nullptr;
}

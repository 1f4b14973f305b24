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
    static LMDocumentRegistry* instance = new LMDocumentRegistry();
    return *instance;
}

LMDocumentRegistry::LMDocumentRegistry()
{
    registerObjectKind(std::make_unique<ImageObjectKind>());
    m_ownRecords.add(LMEditorViewCollage::installHooks(*this));
    m_ownRecords.add(installHotspotKind(*this));
    m_ownRecords.add(installGifObjectKind(*this));
    registerPaintLayer(*this);
    installMemeHooks(*this);
}

void LMDocumentRegistry::registerObjectKind(std::unique_ptr<LMObjectRecordKind> kind)
{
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
        slot = std::prev(m_sections.end());
    }
    return slot->installed->install(std::move(section));
}

std::vector<std::shared_ptr<const LMDocumentSection>> LMDocumentRegistry::sections() const
{
    std::vector<std::shared_ptr<const LMDocumentSection>> inForce;
    for (const auto& slot : m_sections) {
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
    for (const auto& kind : m_objectKinds) {
        if (kind->owns(view))
            return kind.get();
    }
    return nullptr;
}

base::HookRegistrations LMStageRecordHooks::install(Border border)
{
    base::HookRegistrations registrations;
    registrations.add(m_borderContainerWrite.install(std::move(border.write)));
    registrations.add(m_borderContainerRead.install(std::move(border.read)));
    return registrations;
}

base::HookRegistrations LMStageRecordHooks::install(Collage collage)
{
    base::HookRegistrations registrations;
    registrations.add(m_setupCollage.install(std::move(collage.setup)));
    registrations.add(m_collageWrite.install(std::move(collage.write)));
    registrations.add(m_collageRead.install(std::move(collage.read)));
    registrations.add(m_collageCellsWrite.install(std::move(collage.writeCells)));
    registrations.add(m_collageCellsRead.install(std::move(collage.readCells)));
    registrations.add(m_collageBackgroundValue.install(std::move(collage.backgroundValue)));
    registrations.add(m_collageBackgroundRead.install(std::move(collage.readBackground)));
    registrations.add(m_deselectCollageCell.install(std::move(collage.deselectCell)));
    registrations.add(m_firstCollageCell.install(std::move(collage.firstCell)));
    return registrations;
}

base::HookRegistrations LMStageRecordHooks::install(PhotoSlots slots)
{
    base::HookRegistrations registrations;
    registrations.add(m_isPhotoSlot.install(std::move(slots.isSlot)));
    registrations.add(m_isActivePhotoSlot.install(std::move(slots.isActiveSlot)));
    registrations.add(m_placeMemePhoto.install(std::move(slots.placeMemePhoto)));
    return registrations;
}

base::HookRegistrations LMStageRecordHooks::installGifObjects(MakeGifObject make)
{
    base::HookRegistrations registrations;
    registrations.add(m_makeGifObject.install(std::move(make)));
    return registrations;
}

std::optional<base::Json> LMStageRecordHooks::writeBorderContainer(
    CanvasDocumentHost& canvas, const std::string& projectId, bool isLocal) const
{
    if (!m_borderContainerWrite)
        return std::nullopt;
    return m_borderContainerWrite(canvas, projectId, isLocal);
}

void LMStageRecordHooks::readBorderContainer(
    CanvasDocumentHost& canvas, const std::string& projectId, const base::Json& container) const
{
    if (m_borderContainerRead)
        m_borderContainerRead(canvas, projectId, container);
}

void LMStageRecordHooks::setupCollage(CanvasDocumentHost& canvas) const
{
    if (m_setupCollage)
        m_setupCollage(canvas);
}

std::optional<base::Json> LMStageRecordHooks::writeCollage(
    CanvasDocumentHost& canvas, const std::string& projectId, bool isLocal) const
{
    if (!m_collageWrite)
        return std::nullopt;
    return m_collageWrite(canvas, projectId, isLocal);
}

void LMStageRecordHooks::readCollage(CanvasDocumentHost& canvas, const std::string& projectId, const base::Json& record,
    const base::Json& document) const
{
    if (m_collageRead)
        m_collageRead(canvas, projectId, record, document);
}

std::optional<base::Json> LMStageRecordHooks::writeCollageCells(
    CanvasDocumentHost& canvas, const std::string& projectId, bool isLocal) const
{
    if (!m_collageCellsWrite)
        return std::nullopt;
    return m_collageCellsWrite(canvas, projectId, isLocal);
}

void LMStageRecordHooks::readCollageCells(
    CanvasDocumentHost& canvas, const std::string& projectId, const base::Json& cells) const
{
    if (m_collageCellsRead)
        m_collageCellsRead(canvas, projectId, cells);
}

std::string LMStageRecordHooks::collageBackgroundValue(CanvasDocumentHost& canvas, const std::string& projectId) const
{
    return m_collageBackgroundValue ? m_collageBackgroundValue(canvas, projectId) : std::string();
}

void LMStageRecordHooks::readCollageBackground(
    CanvasDocumentHost& canvas, const std::string& projectId, const base::Json& document) const
{
    if (m_collageBackgroundRead)
        m_collageBackgroundRead(canvas, projectId, document);
}

bool LMStageRecordHooks::deselectCollageCell(CanvasDocumentHost& canvas) const
{
    return m_deselectCollageCell && m_deselectCollageCell(canvas);
}

Ref<ui::View> LMStageRecordHooks::firstCollageCell(CanvasDocumentHost& canvas) const
{
    return m_firstCollageCell ? m_firstCollageCell(canvas) : nullptr;
}

bool LMStageRecordHooks::isPhotoSlot(LMObjectView& view) const
{
    return m_isPhotoSlot && m_isPhotoSlot(view);
}

bool LMStageRecordHooks::isActivePhotoSlot(LMObjectView& view) const
{
    return m_isActivePhotoSlot && m_isActivePhotoSlot(view);
}

bool LMStageRecordHooks::placeMemePhoto(
    LMObjectView& view, const std::any& image, const std::optional<std::string>& webUrl) const
{
    if (!m_placeMemePhoto)
        return false;
    m_placeMemePhoto(view, image, webUrl);
    return true;
}

Ref<LMObjectView> LMStageRecordHooks::makeGifObject(CanvasDocumentHost& canvas, const std::string& gifData,
    const std::optional<std::string>& webUrl, bool isLarge) const
{
    return m_makeGifObject ? m_makeGifObject(canvas, gifData, webUrl, isLarge) : nullptr;
}

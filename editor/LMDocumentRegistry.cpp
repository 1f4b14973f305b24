#include "editor/LMDocumentRegistry.h"

#include "editor/LMEditorView.h"
#include "editor/LMGIFObjectView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/hotspot/LMHotspotView.h"

namespace {

// Image objects are the canvas's own kind; the others register themselves when their modules start.
LMObjectRecordKind imageObjectKind()
{
    LMObjectRecordKind kind;
    kind.type = "Sprite";
    kind.owns = [](const LMObjectView& view) { return dynamic_cast<const LMImageObjectView*>(&view) != nullptr; };
    kind.make = [](LMEditorView& canvas) -> Ref<LMObjectView> {
        auto object = LMImageObjectView::create({ 0, 0, 300, 300 });
        object->delegate = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
        return object;
    };
    kind.read
        = [](LMObjectView& view, LMEditorView&, const std::string& projectId, const base::Json& record, bool isLocal,
              double scale) { static_cast<LMImageObjectView&>(view).restore(projectId, record, isLocal, scale); };
    kind.write = [](LMObjectView& view, LMEditorView&, const std::string& projectId, bool isLocal) {
        return static_cast<LMImageObjectView&>(view).toDictionary(projectId, isLocal);
    };
    kind.makeCopy
        = [](LMObjectView& view) -> Ref<LMObjectView> { return static_cast<LMImageObjectView&>(view).makeCopy(); };
    return kind;
}

} // namespace

LMDocumentRegistry& LMDocumentRegistry::shared()
{
    static LMDocumentRegistry* instance = new LMDocumentRegistry();
    return *instance;
}

LMDocumentRegistry::LMDocumentRegistry()
{
    registerObjectKind(imageObjectKind());
    LMEditorViewCollage::registerHooks(*this);
    registerHotspotKind(*this);
    registerGifObjectKind(*this);
    registerPaintLayer(*this);
    installMemeHooks(*this);
}

void LMDocumentRegistry::registerObjectKind(LMObjectRecordKind kind)
{
    for (auto& existing : m_objectKinds) {
        if (existing.type == kind.type) {
            existing = std::move(kind);
            return;
        }
    }
    m_objectKinds.push_back(std::move(kind));
}

void LMDocumentRegistry::registerSection(LMDocumentSection section)
{
    for (auto& existing : m_sections) {
        if (existing.key == section.key) {
            existing = std::move(section);
            return;
        }
    }
    m_sections.push_back(std::move(section));
}

void LMDocumentRegistry::removeSection(const std::string& key)
{
    std::erase_if(m_sections, [&](const LMDocumentSection& section) { return section.key == key; });
}

const LMObjectRecordKind* LMDocumentRegistry::objectKind(const std::string& type) const
{
    for (const auto& kind : m_objectKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

const LMObjectRecordKind* LMDocumentRegistry::kindOf(const LMObjectView& view) const
{
    for (const auto& kind : m_objectKinds) {
        if (kind.owns && kind.owns(view))
            return &kind;
    }
    return nullptr;
}

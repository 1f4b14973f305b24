#include "editor/LMEditorView.h"

#include <cmath>

#include "editor/DocumentFields.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMEditorHost.h"
#include "shell/AppUtils.h"

namespace {

bool isStickerContainer(const base::Json& child)
{
    return child.is_object() && base::stringOr(child, "type") == "Container"
        && base::stringOr(child, "knownObject") == "StickerContainer";
}

// Why a template's texts cannot be added: the first of them past what one text of a design holds.
std::optional<std::string> templateTextFailure(const base::Json& children)
{
    for (const auto& child : children) {
        const auto* records = isStickerContainer(child) ? base::member(child, "children") : nullptr;
        if (!records || !records->is_array())
            continue;
        for (const auto& record : *records) {
            const auto* text = record.is_object() && base::stringOr(record, "type") == "Text"
                ? base::member(record, "text")
                : nullptr;
            if (!text || !text->is_string())
                continue;
            if (auto failure = LMCanvasDocument::textLengthFailure(text->get_ref<const std::string&>()))
                return failure;
        }
    }
    return std::nullopt;
}

} // namespace

bool LMEditorView::addTextTemplate(const std::optional<base::Json>& document)
{
    if (!document || !document->is_object() || document->empty())
        return false;
    const auto* renderer = base::member(*document, "renderer");
    if (!renderer || !renderer->is_object())
        return false;
    double ratio = document_fields::scale(*renderer, "devicePixelRatio");
    if (ratio == 0)
        ratio = 1;
    double w = shell::AppUtils::cgFloatValue(base::member(*renderer, "width")) / ratio;
    double h = shell::AppUtils::cgFloatValue(base::member(*renderer, "height")) / ratio;
    // A size of no area, a negative one or one that is no finite number would scale the objects to nothing,
    // mirror them or fill them with NaN; a huge one is held to what a document may declare.
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return false;
    w = document_fields::bounded(w);
    h = document_fields::bounded(h);
    auto box = viewMainImageContainer()->bounds();
    double sx = box.width() / w;
    double sy = box.height() / h;
    double scale = sx;
    double dx = 0;
    double dy = (box.height() - h * sx) * 0.5;
    if (sy < sx) {
        scale = sy;
        dx = (box.width() - w * sy) * 0.5;
        dy = 0;
    }
    std::string id = base::stringOr(*document, "id", "");
    const auto* stage = base::member(*document, "stage");
    const auto* children = stage && stage->is_object() ? base::member(*stage, "children") : nullptr;
    // A text past what a design's text holds would make a design that cannot be opened again: the template is
    // refused whole, in the words the text entry uses, before any of it is laid out.
    if (children && children->is_array()) {
        if (auto failure = templateTextFailure(*children)) {
            if (auto* shown = host())
                shown->showObjectRefusedAlert(*failure);
            return false;
        }
    }
    markCanvasEdited(*this);
    if (!children || !children->is_array())
        return true;
    for (const auto& child : *children) {
        if (isStickerContainer(child))
            m_document->importObjects(id, child, false, scale, dx, dy);
    }
    return true;
}

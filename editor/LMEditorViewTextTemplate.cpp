#include "editor/LMEditorView.h"

#include <cmath>

#include "editor/DocumentFields.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "shell/AppUtils.h"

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
    markCanvasEdited(*this);
    const auto* stage = base::member(*document, "stage");
    if (!stage || !stage->is_object())
        return true;
    const auto* children = base::member(*stage, "children");
    if (!children || !children->is_array())
        return true;
    for (const auto& child : *children) {
        if (!child.is_object())
            continue;
        if (base::stringOr(child, "type") == "Container" && base::stringOr(child, "knownObject") == "StickerContainer")
            m_document->importObjects(id, child, false, scale, dx, dy);
    }
    return true;
}

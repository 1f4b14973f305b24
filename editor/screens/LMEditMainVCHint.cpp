// The instruction popup over a photo slot: where it stands, and when it shows.

#include "editor/screens/LMEditMainVC.h"

#include <algorithm>
#include <any>
#include <vector>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMObjectView.h"
#include "platform/ui/controls/Label.h"

void LMEditMainVC::layoutInstructionPopup()
{
    auto base = m_baseViewForPopup.lock();
    if (m_viewInstructionPopup->isHidden() || !base)
        return;
    // At the slot's corner in the popup's own parent (the screen's root, above the canvas), and kept on the screen
    // when the slot reaches its right edge.
    auto* parent = m_viewInstructionPopup->superview();
    auto origin = base->convertPointToView({ 0, 0 }, parent);
    auto area = m_viewMainEdit->frame();
    double width = m_viewInstructionPopup->bounds().width();
    origin.x = std::clamp(origin.x, area.minX(), std::max(area.minX(), area.maxX() - width));
    gfx::Rect tip { origin, m_viewInstructionPopup->bounds().size };
    // Below the caption lines it would cover (a meme template's top line lies over its photo), while it fits on the
    // screen.
    if (auto canvas = m_editorView.lock()) {
        std::vector<gfx::Rect> lines;
        for (const auto& view : canvas->objects().arrayObjects()) {
            auto* object = dynamic_cast<LMObjectView*>(view.get());
            if (object && object->objectViewType() == LMObjectViewType::text && !object->isHidden())
                lines.push_back(object->convertRectToView(object->bounds(), parent));
        }
        for (const auto& caption : { canvas->meme().lblTopMeme(), canvas->meme().lblBottomMeme() }) {
            if (caption && !caption->isHidden() && !caption->text().empty())
                lines.push_back(caption->convertRectToView(caption->bounds(), parent));
        }
        auto below = tip;
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto& line : lines) {
                if (line.intersects(below) && line.maxY() > below.minY()) {
                    below.origin.y = line.maxY();
                    moved = true;
                }
            }
        }
        if (below.maxY() <= area.maxY())
            tip = below;
    }
    m_viewInstructionPopup->setFrame(tip);
}

void LMEditMainVC::hideInstructionPopup()
{
    m_viewInstructionPopup->setHidden(true);
}

void LMEditMainVC::showInstructionPopup(const std::any& baseView)
{
    if (auto* view = std::any_cast<Ref<ui::View>>(&baseView))
        m_baseViewForPopup = *view;
    m_viewInstructionPopup->setHidden(false);
    layoutInstructionPopup();
}

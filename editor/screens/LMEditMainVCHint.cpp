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

namespace {

// The nearest top for the tip, from where it stands, down past the lines it covers (or up above them) until it
// covers none.
double clearOfLines(gfx::Rect tip, const std::vector<gfx::Rect>& lines, bool down)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& line : lines) {
            // Edges that only touch leave the tip clear; each move goes further the same way, so this ends.
            double top = down ? line.maxY() : line.minY() - tip.height();
            if (!line.intersection(tip).isEmpty() && (down ? top > tip.minY() : top < tip.minY())) {
                tip.origin.y = top;
                moved = true;
            }
        }
    }
    return tip.minY();
}

} // namespace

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
    // Clear of the caption lines (a meme template's top line lies over its photo): below those it would cover, or
    // above them when it would leave the screen there. The lines move and grow after it shows (a rewrite, undo, a
    // new screen size), so this runs again then.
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
        if (double below = clearOfLines(tip, lines, true); below + tip.height() <= area.maxY())
            tip.origin.y = below;
        else if (double above = clearOfLines(tip, lines, false); above >= area.minY())
            tip.origin.y = above;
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

/*
 * Paints the chequer cell by cell while the see-through flag is set, and lets a scope object hide
 * that view and put its earlier visibility back when it ends.
 */
#include "editor/LMTransparencyPattern.h"

#include <cmath>

#include "platform/gfx/GraphicsContext.h"

namespace {

const gfx::Color kLightSquare { 1, 1, 1, 1 };
const gfx::Color kDarkSquare { 0.8, 0.8, 0.8, 1 };

} // namespace

LMTransparencyPatternView::LMTransparencyPatternView(gfx::Rect frame)
    : ui::ImageView(frame)
{
    setContentMode(ui::ContentMode::Redraw);
}

void LMTransparencyPatternView::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    auto area = bounds();
    if (!m_seeThrough || !(area.size.width > 0 && area.size.height > 0))
        return;
    context.setFillColor(kLightSquare);
    context.fillRect(area);
    context.setFillColor(kDarkSquare);
    int columns = static_cast<int>(std::ceil(area.size.width / kSquareSide));
    int rows = static_cast<int>(std::ceil(area.size.height / kSquareSide));
    for (int row = 0; row < rows; ++row) {
        // Starting at row % 2 staggers the dark cells: row 0 fills columns 0, 2, 4 and row 1
        // columns 1, 3, 5.
        for (int column = row % 2; column < columns; column += 2) {
            double x = column * kSquareSide;
            double y = row * kSquareSide;
            // Edge cells are cut to the bounds: a width of 20 gives ceil(2.5) = 3 columns, and
            // column 2 starts at 16 and is 4 wide.
            context.fillRect({ area.origin.x + x, area.origin.y + y, std::min(kSquareSide, area.size.width - x),
                std::min(kSquareSide, area.size.height - y) });
        }
    }
}

void LMTransparencyPatternView::setSeeThrough(bool seeThrough)
{
    if (seeThrough == m_seeThrough)
        return;
    m_seeThrough = seeThrough;
    setNeedsDisplay();
}

LMTransparencyPatternLeftOut::LMTransparencyPatternLeftOut(Ref<ui::View> pattern)
    : m_pattern(std::move(pattern))
{
    if (!m_pattern)
        return;
    // The remembered state lets these nest: an inner one finds the view hidden and leaves it so,
    // and the outer one restores the original.
    m_wasHidden = m_pattern->isHidden();
    m_pattern->setHidden(true);
}

LMTransparencyPatternLeftOut::~LMTransparencyPatternLeftOut()
{
    if (m_pattern)
        m_pattern->setHidden(m_wasHidden);
}

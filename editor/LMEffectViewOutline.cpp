/*
 * Draws the coloured outline behind the effect view's content in two stages. updateOutline decides
 * whether the outline shows, fills in a colour and sizes its image view; renderOutlineImage then
 * draws the original picture at content size and stamps the outline from it. Both the base picture
 * and the last inputs are remembered, so repeated calls with nothing changed cost little.
 */
#include "editor/LMEffectView.h"

#include <cmath>

#include "photoedit/UIImageMasking.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"

void LMEffectView::updateOutline()
{
    if (!m_outlineImageView)
        return;
    if (_outlineWidth <= 0) {
        m_outlineImageView->setHidden(true);
        return;
    }
    m_outlineImageView->setHidden(false);
    if (!_outlineColor)
        _outlineColor = gfx::Color::fromWhite(1);
    if (!contentView())
        return;
    // The negative inset leaves room for the outline on each side: 100 x 80 content with width 5
    // gives a 110 x 90 frame.
    m_outlineImageView->setFrame(contentView()->bounds().insetBy(-_outlineWidth, -_outlineWidth));
    renderOutlineImage();
}

void LMEffectView::renderOutlineImage()
{
    if (!contentView() || !_outlineColor || !m_outlineImageView)
        return;
    auto size = contentView()->bounds().size;
    // The base picture is kept while the content keeps its whole-point size, so a width change only
    // stamps the outline again.
    bool cached = _lastOutlineBaseImage && std::trunc(_lastOutlineBaseImage->size().width) == std::trunc(size.width)
        && std::trunc(_lastOutlineBaseImage->size().height) == std::trunc(size.height);
    if (!cached) {
        // Dropped first, so a failed redraw leaves no base picture of the old size.
        _lastOutlineBaseImage = nullptr;
        if (m_originalImage && size.width > 0 && size.height > 0) {
            auto bitmap = gfx::BitmapContext::create(size, ui::Screen::main().scale());
            if (bitmap.hasValue()) {
                bitmap.value()->context().drawImage(*m_originalImage, gfx::Rect { { 0, 0 }, size });
                _lastOutlineBaseImage = bitmap.value()->makeImage();
            }
        }
    }
    if (!_lastOutlineBaseImage) {
        // Forgetting the inputs makes the next successful base picture draw again.
        m_outlineInputs.reset();
        m_outlineImageView->setImage(nullptr);
        return;
    }
    OutlineInputs inputs { _lastOutlineBaseImage, *_outlineColor, _outlineWidth };
    if (m_outlineInputs == inputs && m_outlineImageView->image())
        return;
    m_outlineInputs = inputs;
    // Width 10 still uses 20 directions; 10.5 uses 30.
    int directions = _outlineWidth > 10 ? 30 : 20;
    m_outlineImageView->setImage(
        photoedit::drawBlended(*_lastOutlineBaseImage, *_outlineColor, true, directions, 1, _outlineWidth));
}

#include <cmath>

#include "editor/LMAnimatedContent.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "text/LMTextObjectView.h"

bool LMTextObjectView::hasTextEffect() const
{
    return m_textAnimation && m_textAnimation->type != LM_Text_EFFECT_Type::_none;
}

bool LMTextObjectView::isAnimatedForExport() const
{
    return hasTextEffect();
}

bool LMTextObjectView::showsPlayButton() const
{
    return hasTextEffect();
}

std::optional<double> LMTextObjectView::exportAnimationLength() const
{
    if (!hasTextEffect())
        return std::nullopt;
    // Half a second more, so the video holds the finished text a moment before it ends.
    return std::ceil(m_textAnimation->duration + 0.5);
}

void LMTextObjectView::stopAnimating()
{
    if (!m_textAnimation || !m_textAnimation->contentLayer)
        return;
    auto& layer = *m_textAnimation->contentLayer;
    layer.removeAllAnimations();
    // Some effects turn about a corner or an edge; the text rests turned about its centre again.
    layer.setAnchorPointKeepingPosition({ 0.5, 0.5 });
}

void LMTextObjectView::resumeAnimating()
{
    // A one-shot entrance stays at rest until played again; a loop carries on.
    if (m_textAnimation && m_textAnimation->isLoop)
        m_textAnimation->replay();
}

void LMTextObjectView::playAnimating()
{
    if (m_textAnimation)
        m_textAnimation->replay();
}

void LMTextObjectView::fillExportLayer(ui::Layer& objectLayer, double exportScale)
{
    if (!m_textAnimation)
        return;
    // The still text moves in a layer of its own, so the on-screen animation and its layer stay untouched.
    auto content = ui::Layer::create();
    content->setFrame(objectLayer.bounds());
    setExportStillContents(*content, *this, exportScale);
    objectLayer.addSublayer(content);
    m_textAnimation->copy()->apply(content, false, true);
}

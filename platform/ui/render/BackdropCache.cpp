/*
 * Pairs a kept picture with the key it was drawn for, and remembers a key that was asked for
 * without a picture being made.
 */
#include "platform/ui/render/BackdropCache.h"

#include <utility>

#include "platform/gfx/Image.h"
#include "platform/ui/render/FadeBlend.h"

namespace ui {

void BackdropCache::want(Key&& key)
{
    m_key.reset();
    m_picture = nullptr;
    m_wanted = std::move(key);
}

bool BackdropCache::redraw(Key&& key, render::PaintFunction paint, bool forFade)
{
    // Cleared first, so a failed draw leaves no key vouching for the picture.
    m_key.reset();
    if (!drawPicture(key.deviceRect, key.deviceFromUser, paint))
        return false;
    m_opaque = forFade ? fadeBlend::opaqueKeepingFlatSpans(m_picture->cairoSurface()) : m_picture->opaqueAllOver();
    m_key = std::move(key);
    m_wanted.reset();
    ++drawCount;
    return true;
}

void BackdropCache::release()
{
    m_key.reset();
    m_wanted.reset();
    KeptPicture::release();
}

} // namespace ui

#include "platform/ui/render/MaskPair.h"

#include <utility>

namespace ui {

const MaskCache* MaskPair::find(const MaskCache::Key& key, bool copies)
{
    if (m_other && m_other->key() == key)
        std::swap(m_mask, m_other);
    if (m_mask && m_mask->key() == key && (copies || m_mask->exact()))
        return m_mask.get();
    if (!copies)
        return nullptr;
    for (auto* whole : { m_mask.get(), m_other.get() }) {
        if (!whole || whole->key().maskRect == key.maskRect || !whole->key().maskRect.contains(key.maskRect))
            continue;
        MaskCache::Key same = key;
        same.maskRect = whole->key().maskRect;
        if (whole->key() == same)
            return whole;
    }
    return nullptr;
}

void MaskPair::keep(const MaskCache::Key& key, Ref<gfx::Image> picture, bool exact)
{
    auto holdsThisPiece = [&](const std::unique_ptr<MaskCache>& mask) {
        return mask && mask->key().density == key.density && mask->key().maskRect != key.maskRect
            && mask->key().maskRect.contains(key.maskRect);
    };
    if (holdsThisPiece(m_mask))
        m_other = std::move(m_mask);
    else if (holdsThisPiece(m_other))
        m_mask.reset();
    else if (m_mask && m_mask->key().density != key.density)
        m_other = std::move(m_mask);
    else if (m_other && m_other->key().density == key.density)
        m_other.reset();
    m_mask = std::make_unique<MaskCache>(key, std::move(picture), exact);
}

void MaskPair::clear()
{
    m_mask.reset();
    m_other.reset();
}

} // namespace ui

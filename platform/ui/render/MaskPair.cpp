/*
 * Keeps a layer's mask drawings in a few slots, looked up by key. A larger drawing can serve a
 * piece of itself, and a running use count decides which slot is given up when none is free.
 */
#include "platform/ui/render/MaskPair.h"

#include <utility>

namespace ui {

const MaskCache* MaskPair::use(Slot& slot)
{
    slot.lastUse = ++m_uses;
    return slot.mask.get();
}

// The picture found may cover more than was asked, so the caller must place it by the found key's
// maskRect.
const MaskCache* MaskPair::find(const MaskCache::Key& key, bool copies)
{
    for (auto& slot : m_slots) {
        if (slot.mask && slot.mask->key() == key)
            return copies || slot.mask->exact() ? use(slot) : nullptr;
    }
    if (!copies)
        return nullptr;
    for (auto& slot : m_slots) {
        const MaskCache* whole = slot.mask.get();
        if (!whole || whole->key().maskRect == key.maskRect || !whole->key().maskRect.contains(key.maskRect))
            continue;
        // With the rect swapped for the larger one, plain equality checks all the rest: a piece
        // from 20 to 40 can use a drawing from 0 to 100 only if nothing else differs.
        MaskCache::Key same = key;
        same.maskRect = whole->key().maskRect;
        if (whole->key() == same)
            return use(slot);
    }
    return nullptr;
}

void MaskPair::keep(const MaskCache::Key& key, Ref<gfx::Image> picture, bool exact)
{
    auto holdsThisPiece = [&](const Slot& slot) {
        return slot.mask && slot.mask->key().density == key.density && slot.mask->key().maskRect != key.maskRect
            && slot.mask->key().maskRect.contains(key.maskRect);
    };
    Slot* holder = nullptr;
    for (auto& slot : m_slots) {
        if (!holder && holdsThisPiece(slot))
            holder = &slot;
    }
    // Whatever else was drawn at this density is another drawing, or a piece this one replaces.
    for (auto& slot : m_slots) {
        if (&slot != holder && slot.mask && slot.mask->key().density == key.density)
            slot = {};
    }
    // Takes an empty slot first, else the least recently used; the holder is passed over, so
    // another slot must exist beside it.
    Slot* into = nullptr;
    for (auto& slot : m_slots) {
        if (&slot == holder)
            continue;
        if (!slot.mask) {
            into = &slot;
            break;
        }
        if (!into || slot.lastUse < into->lastUse)
            into = &slot;
    }
    into->mask = std::make_unique<MaskCache>(key, std::move(picture), exact);
    into->lastUse = ++m_uses;
}

void MaskPair::clear()
{
    for (auto& slot : m_slots)
        slot = {};
}

} // namespace ui

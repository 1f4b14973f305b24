/*
 * Keeps up to two composited pictures of a masked layer and composites them again while the
 * layer's key is unchanged and it has moved by whole pixels. `drawKept` and `clipToKeptMask` look
 * a placement up through `find`; when nothing can be drawn, `startKeeping` hands out a placement,
 * and `keep` fills it once the layer has been drawn. The placements' bytes count towards
 * `keptBytes`, shared by every cache, so a placement goes through `clear` before it is reused or
 * dropped.
 */
#include "platform/ui/render/MaskedLayerCache.h"

#include <cmath>
#include <utility>

namespace ui {

MaskedLayerCache::~MaskedLayerCache()
{
    for (auto& placement : m_placements)
        clear(placement);
}

void MaskedLayerCache::markPainted()
{
    markSeen();
    m_paintedFrame = frame;
}

void MaskedLayerCache::markSeenIfPaintedLately()
{
    // Painted in frame 41, the layer is still marked in frame 42 (41 + 1 >= 42) but no longer in
    // frame 43.
    if (m_paintedFrame + 1 >= frame)
        markSeen();
}

std::optional<MaskedLayerCache::Found> MaskedLayerCache::find(const Place& place, bool wanted)
{
    auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-9; };
    for (auto& placement : m_placements) {
        // The raw pointer in the key may match a new image allocated where a freed one lay; the
        // weak reference then locks to null and the placement is refused.
        if ((wanted ? !placement.wanted : !placement.layer) || placement.key != place.key
            || placement.maskPicture.lock().get() != place.key.maskPicture)
            continue;
        double dx = place.target.x - placement.target.x, dy = place.target.y - placement.target.y;
        // The device and the target moved alike, by whole pixels.
        if (!whole(dx) || !whole(dy) || std::abs(place.device.x - placement.device.x - dx) > 1e-9
            || std::abs(place.device.y - placement.device.y - dy) > 1e-9)
            continue;
        // A target moved from x 10 to 13 with the device moved by 3 too gives a shift of 3; a move
        // of 2.5 was refused above.
        return Found { &placement, { int(std::round(dx)), int(std::round(dy)) } };
    }
    return std::nullopt;
}

bool MaskedLayerCache::clipToKeptMask(gfx::GraphicsContext& context, const Place& place, gfx::Rect pictureRect)
{
    auto found = find(place);
    return found && context.clipToKeptMask(pictureRect, *found->placement->layer, found->shift);
}

bool MaskedLayerCache::drawKept(gfx::GraphicsContext& context, const Place& place)
{
    auto found = find(place);
    if (!found || !context.drawKeptLayer(*found->placement->layer, found->shift))
        return false;
    // Counted only after the drawing succeeded, so a failed one does not make the placement look
    // recently used.
    found->placement->lastUse = ++m_uses;
    ++reuseCount;
    return true;
}

MaskedLayerCache::Placement* MaskedLayerCache::startKeeping(Place& place)
{
    auto found = find(place);
    if (!found)
        found = find(place, true);
    // The first request finds nothing and only marks the oldest placement wanted; the second finds
    // that mark and gets the placement to draw into. At the budget even a placement already kept
    // falls back to wanted, which frees its bytes.
    if (!found || keptBytes >= kBudgetBytes) {
        auto& wanted = found ? *found->placement : oldest();
        clear(wanted);
        wanted = { std::move(place.key), true, nullptr, place.maskPicture, place.device, place.target, ++m_uses };
        return nullptr;
    }
    auto& placement = *found->placement;
    clear(placement);
    // The key stays empty until `keep`, so a drawing that fails matches no later `find`.
    // `place.key` is left unmoved here, for the caller to pass on.
    placement = { std::nullopt, false, nullptr, place.maskPicture, place.device, place.target, ++m_uses };
    return &placement;
}

void MaskedLayerCache::keep(
    Placement& placement, Key&& key, std::shared_ptr<const gfx::GraphicsContext::KeptLayer> layer)
{
    placement.layer = std::move(layer);
    if (!placement.layer)
        return;
    placement.key = std::move(key);
    placement.bytes = gfx::GraphicsContext::keptBytes(*placement.layer);
    keptBytes += placement.bytes;
}

MaskedLayerCache::Placement& MaskedLayerCache::oldest()
{
    return m_placements[0].lastUse <= m_placements[1].lastUse ? m_placements[0] : m_placements[1];
}

void MaskedLayerCache::clear(Placement& placement)
{
    keptBytes -= placement.bytes;
    // Resetting `bytes` to zero makes a second clear subtract nothing, and `lastUse` of zero puts
    // the placement first in line for replacement.
    placement = {};
}

void MaskedLayerCache::release()
{
    for (auto& placement : m_placements)
        clear(placement);
    KeptPicture::release();
}

} // namespace ui

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Size.h"
#include "platform/ui/render/RenderNode.h"

namespace ui {

class Layer;

// What a shadow caster's outline was drawn from: each layer of its subtree with the stamps and versions of its
// drawing, where it landed on the device and the pixels its drawing can reach. Held with the outline, it finds
// the pixels where the subtree as it is now may draw otherwise (an object moved on a canvas of thousands), so
// only those are drawn again.
class CasterOutline {
public:
    // Records `node` (the caster, whose subtree's version is `treeVersion`) landing by `toDevice` (from where the
    // caster lands, so that a caster drawn at another whole pixel finds what changed within it).
    CasterOutline(const RenderNode& node, std::uint64_t treeVersion, const gfx::AffineTransform& toDevice);

    // Records the subtree as it is now, and adds to `changed` the device pixels where it may draw otherwise than
    // the subtree recorded here, which is left as taken apart.
    CasterOutline changedInto(const RenderNode& node, std::uint64_t treeVersion, const gfx::AffineTransform& toDevice,
        std::vector<gfx::IntRect>& changed);

    // The pixels the whole caster's drawing can reach.
    gfx::IntRect reach() const { return m_root.reach; }

private:
    CasterOutline() = default;

    struct Entry {
        const Layer* layer { nullptr };
        std::uint64_t drawingStamp { 0 };
        std::uint64_t treeVersion { 0 };
        std::uint64_t maskVersion { 0 };
        gfx::AffineTransform toDevice;
        // The shadow's style is applied around what the layer draws, outside the stamps.
        double shadowOpacity { 0 };
        std::optional<gfx::Color> shadowColor;
        gfx::Size shadowOffset;
        gfx::IntRect reach;
        std::vector<Entry> children;
    };
    static Entry record(const RenderNode&, std::uint64_t treeVersion, const gfx::AffineTransform& toDevice);
    // The entry's own values for `node`, without its children.
    static Entry ownValues(const RenderNode&, std::uint64_t treeVersion, const gfx::AffineTransform& toDevice);
    static bool sameOwnValues(const Entry&, const Entry&);
    static Entry changed(const RenderNode&, std::uint64_t treeVersion, const gfx::AffineTransform& toDevice, Entry& was,
        std::vector<gfx::IntRect>& changed);
    // The pixels the layer's own drawing reaches, grown by its stroke.
    static gfx::IntRect ownReach(const RenderNode&, const gfx::AffineTransform& toDevice);

    Entry m_root;
};

} // namespace ui

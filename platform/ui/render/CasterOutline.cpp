/*
 * Records a layer subtree as a tree of entries, and compares it with a later state to list the
 * device rectangles that may draw differently. Construction goes through record, which walks the
 * whole subtree; changedInto goes through changed, which descends only where a layer's own values
 * or its tree version differ. Entries of unchanged subtrees are moved from the old outline into
 * the new one, so an outline serves one comparison and its successor takes over.
 */
#include "platform/ui/render/CasterOutline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

CasterOutline::CasterOutline(const RenderNode& node, std::uint64_t treeVersion, const gfx::AffineTransform& toDevice)
    : m_root(record(node, treeVersion, toDevice))
{
}

CasterOutline CasterOutline::changedInto(const RenderNode& node, std::uint64_t treeVersion,
    const gfx::AffineTransform& toDevice, std::vector<gfx::IntRect>& changed)
{
    CasterOutline now;
    now.m_root = CasterOutline::changed(node, treeVersion, toDevice, m_root, changed);
    return now;
}

gfx::IntRect CasterOutline::ownReach(const RenderNode& node, const gfx::AffineTransform& toDevice)
{
    gfx::IntRect reach = render::reachedPixels(node.extent, toDevice);
    // Rounded up to whole pixels: a stroke reach of 1.2 at scale 2 gives 3, so a reach at (10, 10)
    // of 20 by 20 becomes one at (7, 7) of 26 by 26. An empty reach stays empty.
    int stroke = int(std::ceil(render::strokeReach(*node.state) * render::linearScale(toDevice)));
    if (stroke > 0 && !reach.isEmpty())
        reach = { reach.x - stroke, reach.y - stroke, reach.width + 2 * stroke, reach.height + 2 * stroke };
    return reach;
}

CasterOutline::Entry CasterOutline::ownValues(
    const RenderNode& node, std::uint64_t treeVersion, const gfx::AffineTransform& toDevice)
{
    Entry entry;
    entry.layer = node.layer;
    entry.drawingStamp = node.layer->drawingStamp();
    entry.treeVersion = treeVersion;
    // What a mask lets through changes its version, and its owner's tree version, but not the owner's stamp.
    entry.maskVersion = node.mask ? node.mask->layer->treeVersion() + 1 : 0;
    entry.toDevice = toDevice;
    entry.shadowOpacity = node.state->shadowOpacity;
    entry.shadowColor = node.state->shadowColor;
    entry.shadowOffset = node.state->shadowOffset;
    entry.reach = ownReach(node, toDevice);
    return entry;
}

// The tree version is not compared here: a difference in it alone makes changed look into the
// sublayers instead of giving up the whole subtree.
bool CasterOutline::sameOwnValues(const Entry& was, const Entry& now)
{
    // Within a hair of floating point (2^-20 of a pixel), as kept pictures serve a placement.
    auto near = [](double a, double b) { return std::abs(a - b) <= 0x1p-20; };
    const gfx::AffineTransform &a = was.toDevice, &b = now.toDevice;
    bool samePlace
        = near(a.a, b.a) && near(a.b, b.b) && near(a.c, b.c) && near(a.d, b.d) && near(a.tx, b.tx) && near(a.ty, b.ty);
    return was.layer == now.layer && was.drawingStamp == now.drawingStamp && was.maskVersion == now.maskVersion
        && samePlace && was.shadowOpacity == now.shadowOpacity && was.shadowColor == now.shadowColor
        && was.shadowOffset == now.shadowOffset;
}

CasterOutline::Entry CasterOutline::record(
    const RenderNode& node, std::uint64_t treeVersion, const gfx::AffineTransform& toDevice)
{
    Entry entry = ownValues(node, treeVersion, toDevice);
    entry.children.reserve(node.children.size());
    for (const auto& child : node.children) {
        entry.children.push_back(record(child, child.layer->treeVersion(), child.toParent.concatenating(toDevice)));
        // The parent's reach takes in each child's, so one rectangle covers a whole subtree that
        // moved or left.
        entry.reach = entry.reach.unionWith(entry.children.back().reach);
    }
    return entry;
}

CasterOutline::Entry CasterOutline::changed(const RenderNode& node, std::uint64_t treeVersion,
    const gfx::AffineTransform& toDevice, Entry& was, std::vector<gfx::IntRect>& changed)
{
    Entry now = ownValues(node, treeVersion, toDevice);
    if (!sameOwnValues(was, now)) {
        // The layer itself draws otherwise, or elsewhere: wherever its subtree reached and reaches.
        changed.push_back(was.reach);
        now = record(node, treeVersion, toDevice);
        changed.push_back(now.reach);
        return now;
    }
    // With its own values and tree version unchanged, the old entry moves over whole, children
    // included, and no sublayer is visited.
    if (was.treeVersion == now.treeVersion)
        return std::move(was);
    // Something below changed: the sublayers are matched by layer, each still one compared on its own.
    auto& before = was.children;
    const auto& after = node.children;
    // An index equal to before.size() stands for a sublayer with no earlier entry.
    std::vector<size_t> matches(after.size(), before.size());
    // Most often the list is the same, or sublayers came (a design being read) or left in one run.
    size_t both = std::min(before.size(), after.size()), prefix = 0, suffix = 0;
    while (prefix < both && before[prefix].layer == after[prefix].layer)
        ++prefix;
    // The bound keeps a sublayer from being counted from both ends: with A B on both sides prefix
    // is 2 and suffix stays 0.
    while (suffix < both - prefix && before[before.size() - 1 - suffix].layer == after[after.size() - 1 - suffix].layer)
        ++suffix;
    // Going from A B C to A X B C gives prefix 1 and suffix 2, which uses up the old list, so only
    // X is new.
    if (prefix + suffix == before.size() || prefix + suffix == after.size()) {
        for (size_t index = 0; index < prefix; ++index)
            matches[index] = index;
        for (size_t index = 0; index < suffix; ++index)
            matches[after.size() - 1 - index] = before.size() - 1 - index;
        for (size_t index = prefix; index + suffix < before.size(); ++index)
            changed.push_back(before[index].reach);
    } else {
        std::unordered_map<const Layer*, size_t> indices;
        indices.reserve(before.size());
        for (size_t index = 0; index < before.size(); ++index)
            indices.emplace(before[index].layer, index);
        // Sublayers that stay keep their order (drawn in another, they could cover each other otherwise).
        size_t last = 0;
        bool ordered = true;
        for (size_t index = 0; index < matches.size() && ordered; ++index) {
            auto found = indices.find(after[index].layer);
            if (found == indices.end())
                continue;
            // last is one past the old index matched most recently. Going from A B C D to A C B D,
            // C at 2 sets it to 3, and B at 1 falls below it, so the order is broken.
            ordered = last == 0 || found->second >= last;
            matches[index] = found->second;
            last = found->second + 1;
            indices.erase(found);
        }
        if (!ordered) {
            // This must come before any child entry is moved out, while was still holds its full
            // reach.
            changed.push_back(was.reach);
            now = record(node, treeVersion, toDevice);
            changed.push_back(now.reach);
            return now;
        }
        // Matched sublayers were erased from the map, so those left in it are gone and the pixels
        // they reached must be drawn again.
        for (auto& [layer, index] : indices)
            changed.push_back(before[index].reach);
    }
    now.children.reserve(node.children.size());
    for (size_t index = 0; index < node.children.size(); ++index) {
        const RenderNode& child = node.children[index];
        gfx::AffineTransform childToDevice = child.toParent.concatenating(toDevice);
        if (matches[index] < before.size()) {
            // This can move the old entry's contents out, so no old index may be matched twice;
            // the erase and the bound on suffix see to that.
            now.children.push_back(CasterOutline::changed(
                child, child.layer->treeVersion(), childToDevice, before[matches[index]], changed));
        } else {
            now.children.push_back(record(child, child.layer->treeVersion(), childToDevice));
            changed.push_back(now.children.back().reach);
        }
        now.reach = now.reach.unionWith(now.children.back().reach);
    }
    return now;
}

} // namespace ui

#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Tally.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/render/KeptPicture.h"

namespace ui {

// What a layer draws below its first animating sublayer (its background, content and the still sublayers
// before that one), in device pixels: while a sublayer fades or moves over a still screen, each frame draws
// this picture instead of everything below. A sublayer whose animations give it the values it holds counts as still.
// Made on the second frame in a row that asks for the same picture, so a single change pays nothing for it; kept while
// the layer's tree, the still sublayers, where the picture lands and what the clip lets through stay the same.
class BackdropCache final : public KeptPicture {
public:
    struct Key {
        std::uint64_t treeVersion { 0 };
        std::vector<const void*> sublayers;
        // The animations running in their subtrees, none changing what they draw.
        std::vector<const void*> animations;
        gfx::AffineTransform deviceFromUser;
        gfx::AffineTransform userToBase;
        gfx::IntRect deviceRect;

        bool operator==(const Key&) const = default;
    };

    // What the picture held was drawn for; none when no picture is held.
    const std::optional<Key>& key() const { return m_key; }
    bool holds(const Key& key) const { return m_key == key; }
    // Whether the frame before asked for the picture `key` describes.
    bool askedFor(const Key& key) const { return m_wanted == key; }
    // A frame asked for the picture `key` describes and drew directly instead: the picture held goes, and the next
    // frame asking for the same one makes it.
    void want(Key&&);
    // Draws the picture `key` describes with `paint`; `forFade` finds its flat spans in the pass that checks its
    // alpha, for a fade to blend over it. False when no bitmap can be had.
    bool redraw(Key&&, render::PaintFunction paint, bool forFade);

    void release() override;

    // Pictures made by every cache, for tests and benchmarks.
    static inline base::Tally drawCount;
    // Device pixels kept pictures were drawn over, plainly and not blended with a fade, for tests that watch them.
    static inline base::Tally drawnPixels;

private:
    std::optional<Key> m_key;
    // The picture last asked for, drawn directly that frame.
    std::optional<Key> m_wanted;
};

} // namespace ui

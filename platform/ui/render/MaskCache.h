#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/Tally.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Rect.h"

namespace gfx {
class Image;
}

namespace ui {

// A mask layer's coverage as last drawn for its owner, kept while the mask's tree and where it lands stay the
// same (masks with running animations are drawn every frame). Held by the owner's MaskPair.
class MaskCache {
public:
    struct Key {
        std::uint64_t treeVersion { 0 };
        gfx::AffineTransform maskToOwner;
        // Without their translations: the mask is drawn in the owner's space, and only sizes and scales reach it
        // from where the owner lands.
        gfx::AffineTransform deviceFromUser;
        gfx::AffineTransform userToBase;
        gfx::Rect maskRect;
        double density { 0 };
        // Animations running that leave the mask as it is: the coverage serves while the same ones are there.
        std::vector<const void*> animations;

        bool operator==(const Key&) const = default;
    };

    MaskCache(const Key& key, Ref<gfx::Image> picture, bool exact)
        : m_key(key)
        , m_picture(std::move(picture))
        , m_exact(exact)
    {
    }

    const Key& key() const { return m_key; }
    // The coverage over the key's maskRect.
    const Ref<gfx::Image>& picture() const { return m_picture; }
    // Drawn with no resampled copies (kept for frames): only such serve pictures made once, which must not depend
    // on what was drawn before.
    bool exact() const { return m_exact; }

    // Masks drawn by every cache, for tests and benchmarks that watch them.
    static inline base::Tally drawCount;

private:
    Key m_key;
    Ref<gfx::Image> m_picture;
    bool m_exact { false };
};

// Mask coverages as drawn, one picture for each distinct one: the stickers cut out by one picture's outline at one
// size draw the same coverage, and keep it once, however many they are. Held only by the caches that keep them.
// Any thread.
class SharedCoverages {
public:
    // The coverage kept already with the very pixels and scale of `drawn`, or else `drawn`, kept from now on.
    static Ref<gfx::Image> share(Ref<gfx::Image> drawn);
    // Distinct coverages held now, for tests and benchmarks that watch them.
    static std::size_t heldCount();
};

} // namespace ui

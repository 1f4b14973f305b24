/*
 * Checks which masks a MaskPair still holds after a run of keep calls, and which of them answers a
 * lookup. One table drives it: a row keeps its masks in order in a fresh pair, then asks for keys
 * and compares the key of the mask returned, or its absence. Since the keeps all come before the
 * lookups, their order decides which mask has been replaced by the time of asking. Clearing is
 * checked apart, at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/render/MaskPair.h"

namespace ui::testing {
namespace {

    MaskCache::Key maskAt(double density, gfx::Rect maskRect, std::uint64_t treeVersion = 3)
    {
        // Members not set here stay at the key's own defaults, so two keys from this helper can
        // differ only in version, rectangle and density.
        MaskCache::Key key;
        key.treeVersion = treeVersion;
        key.maskRect = maskRect;
        key.density = density;
        return key;
    }

    const gfx::Rect kWhole { 0, 0, 100, 100 };
    // Spans 40 to 50 down the full width of kWhole, so a whole mask of the same density and
    // version holds all of it.
    const gfx::Rect kPiece { 0, 40, 100, 10 };

    TEST(MaskPairTest, KeepsTheMasksADragDrawsInTurnAndAPieceBesideItsWholeMask)
    {
        struct Kept {
            MaskCache::Key key;
            // A mask kept with false is found only by a lookup that passes true for copies, as the
            // last row shows with kPiece.
            bool exact;
        };
        struct Asked {
            MaskCache::Key key;
            bool copies;
            // The key of the mask found, none when none serves.
            std::optional<MaskCache::Key> found;
        };
        struct Case {
            std::string name;
            std::vector<Kept> kept;
            std::vector<Asked> asked;
        };
        // Keeping densities 2, 0.25, 1 and 0.5 in turn leaves the last three, as no lookup comes
        // between to renew the first. With only kWhole kept at 2, kPiece at 2 yields kWhole's key
        // when copies is true, but at density 1 it finds nothing.
        const std::vector<Case> cases {
            { "the layer in the frame and its shadow's outline each find theirs",
                { { maskAt(2, kWhole), true }, { maskAt(0.25, kWhole), true } },
                { { maskAt(2, kWhole), false, maskAt(2, kWhole) },
                    { maskAt(0.25, kWhole), false, maskAt(0.25, kWhole) },
                    { maskAt(1, kWhole), true, std::nullopt } } },
            { "a drag's whole mask, its shadow's outline and a piece of damage each find theirs",
                { { maskAt(2, kWhole), true }, { maskAt(0.25, kWhole), true }, { maskAt(2, kPiece), false } },
                { { maskAt(0.25, kWhole), false, maskAt(0.25, kWhole) },
                    { maskAt(2, kWhole), false, maskAt(2, kWhole) }, { maskAt(2, kPiece), true, maskAt(2, kPiece) } } },
            { "a fourth density replaces the one used longest ago",
                { { maskAt(2, kWhole), true }, { maskAt(0.25, kWhole), true }, { maskAt(1, kWhole), true },
                    { maskAt(0.5, kWhole), true } },
                { { maskAt(2, kWhole), true, std::nullopt }, { maskAt(0.25, kWhole), true, maskAt(0.25, kWhole) },
                    { maskAt(1, kWhole), true, maskAt(1, kWhole) },
                    { maskAt(0.5, kWhole), true, maskAt(0.5, kWhole) } } },
            { "a new piece replaces the piece kept beside the whole mask",
                { { maskAt(2, kWhole), true }, { maskAt(2, kPiece), false }, { maskAt(2, { 0, 60, 100, 10 }), false } },
                { { maskAt(2, kPiece), false, std::nullopt },
                    { maskAt(2, { 0, 60, 100, 10 }), true, maskAt(2, { 0, 60, 100, 10 }) },
                    { maskAt(2, kWhole), false, maskAt(2, kWhole) } } },
            { "another drawing at the same density replaces the mask",
                { { maskAt(2, kWhole), true }, { maskAt(2, kWhole, 4), true } },
                { { maskAt(2, kWhole), true, std::nullopt }, { maskAt(2, kWhole, 4), false, maskAt(2, kWhole, 4) } } },
            { "a piece of a kept whole mask is kept beside it",
                { { maskAt(2, kWhole), true }, { maskAt(2, kPiece), false } },
                { { maskAt(2, kPiece), true, maskAt(2, kPiece) }, { maskAt(2, kWhole), false, maskAt(2, kWhole) } } },
            { "a frame's piece is cut from the whole mask holding it, a picture made once is not",
                { { maskAt(2, kWhole), true } },
                { { maskAt(2, kPiece), true, maskAt(2, kWhole) }, { maskAt(2, kPiece), false, std::nullopt },
                    { maskAt(1, kPiece), true, std::nullopt } } },
            { "a mask drawn from resampled copies serves frames only", { { maskAt(2, kPiece), false } },
                { { maskAt(2, kPiece), false, std::nullopt }, { maskAt(2, kPiece), true, maskAt(2, kPiece) } } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            MaskPair masks;
            for (const auto& kept : c.kept)
                masks.keep(kept.key, nullptr, kept.exact);
            for (const auto& asked : c.asked) {
                const MaskCache* found = masks.find(asked.key, asked.copies);
                // Presence is asserted, not expected, because the next step dereferences both
                // sides; a mask found where none was due must end the test here.
                ASSERT_EQ(found != nullptr, asked.found.has_value());
                if (found) {
                    EXPECT_EQ(found->key(), *asked.found);
                }
            }
        }

        MaskPair cleared;
        cleared.keep(maskAt(2, kWhole), nullptr, true);
        cleared.clear();
        // A lookup with copies true finds a kept whole mask of the same key, so null here means
        // that clear dropped it.
        EXPECT_EQ(cleared.find(maskAt(2, kWhole), true), nullptr);
    }

} // namespace
} // namespace ui::testing

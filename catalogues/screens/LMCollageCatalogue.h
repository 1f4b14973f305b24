#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/gfx/Size.h"
#include "shell/AppEnumerations.h"

// What the collage lists read from a catalogue category record and how they size their grids. Pure functions.
namespace LMCollageCatalogue {

// A category row shows at most this many layouts; its grid shows them all.
constexpr int kRowItemLimit = 9;
// Item counts beyond this are taken as this: no catalogue holds that many layouts, and a broken count must not
// make a list of billions.
constexpr int kMaximumItemCount = 10'000;

// The item numbers of a category: 1 to "ItemCount" (an integer of at least 1; at most `limit` when given), then
// without the integers listed in "Exclude", in order. Empty without a record or a usable count.
std::vector<int> itemNumbers(const base::Json* category, std::optional<int> limit = std::nullopt);

// "CoverCollages" for the cover edition, "Collages" for every other.
std::string catalogueKey(shell::LM_APP_TARGET);

// The item size of the collage grids for a screen whose shorter side is `shorterSide` points: 3 columns on a
// phone, 6 otherwise, 10 points apart and from the sides, three quarters as high as wide, whole points.
gfx::Size gridItemSize(double shorterSide, bool phone);

// The text of a record's "Name", empty when missing or not text.
std::string categoryName(const base::Json* category);

} // namespace LMCollageCatalogue

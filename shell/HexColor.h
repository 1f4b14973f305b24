#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/gfx/Color.h"

namespace shell {

// Colours as hexadecimal text, the form in which they travel through project documents, colour presets
// and the remote catalogues: an optional "#" and 3, 4, 6 or 8 digits (RGB, RGBA, RRGGBB, RRGGBBAA) of
// either case. Reading never fails: odd text still gives a colour (see colorFromHexString). Any thread.

// None gives transparent black. The text is normalised (one leading "#" dropped, 3 or 4 digits doubled,
// "ff" appended when shorter than 8) and its leading run of hex digits, after any "#", is read; the low 32
// bits are RRGGBBAA.
gfx::Color colorFromHexString(std::optional<std::string_view>);
// A project-document value: an integer is written as "%06X" and read as hex text, a string is read as hex
// text, anything else (or null) gives transparent black.
gfx::Color colorFromJsonValue(const base::Json*);
// "#RRGGBBAA" in upper case, each component times 255 cut toward zero (0.5 gives 7F).
std::string hexString(const gfx::Color&);
// "#RRGGBB" from the colour's own components; a grey colour gives its white value three times.
std::string hexStringRGB(const gfx::Color&);
// 0xRRGGBB, alpha left out.
std::int64_t rgbIntValue(const gfx::Color&);

} // namespace shell

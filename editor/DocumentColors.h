#pragma once

#include <optional>

#include "platform/base/Json.h"
#include "platform/gfx/Color.h"

// A colour value of a project document: text is read as hex; an integer is an 0xRRGGBB value whose bits above
// 24 are dropped (a negative one reads as 0, black), so no stored number turns into a colour with odd alpha;
// anything else is transparent.
gfx::Color colorFromDocumentValue(const base::Json*);
// The value a colour is written as: hex text in a local project, an 0xRRGGBB number in a web one; no colour is 0.
base::Json documentColorValue(const std::optional<gfx::Color>&, bool isLocal);

#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "shell/DesignBounds.h"

// An effect record the canvas can apply: an object whose "Effect" member lists the steps, every one an
// object. Anything else (no "Effect", a step of another type, an empty object, not an object) is no effect.
// Any thread.
bool isApplicableEffect(const base::Json& effect);

// The most steps an applied effect runs. The app's own effects have five at most; each step is a pass over the
// whole picture, and a design written elsewhere with a thousand of them took a minute to open.
inline constexpr std::size_t kMaxEffectSteps = design_bounds::kMaxEffectSteps;

// Cuts an applicable record's "Effect" list to its first kMaxEffectSteps steps, so what is kept is what shows.
// Returns how many steps the list had (0 for a record that is no effect).
std::size_t boundEffectSteps(base::Json& effect);

// What the person is told when a stored effect of `storedSteps` steps opens with its first kMaxEffectSteps.
std::string effectStepsCutMessage(std::size_t storedSteps);

// A number of a stored effect record or adjustment, read as the app's numbers are (through a 32-bit float): a
// number, or a text that is wholly one. Nothing for anything else (null, a word, a list, an object, a boolean)
// and for what is no finite number, so the reader keeps its own starting value rather than taking 0.
std::optional<double> storedNumber(const base::Json* value);

// The strength an effect record was applied at ("zoom"); a record without one, or with no number there, was
// applied at full strength.
double storedEffectStrength(const base::Json& effect);

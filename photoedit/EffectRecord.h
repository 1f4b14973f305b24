#pragma once

#include "platform/base/Json.h"

// An effect record the canvas can apply: an object whose "Effect" member lists the steps, every one an
// object. Anything else (no "Effect", a step of another type, an empty object, not an object) is no effect.
// Any thread.
bool isApplicableEffect(const base::Json& effect);

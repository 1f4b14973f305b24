#pragma once

#include <any>

#include "editor/LMAnyDictionary.h"
#include "platform/base/Json.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Size.h"

class LMObjectView;
namespace ui {
class View;
}

// Content inside a photo slot or collage cell keeps its mirror in the flip flags and its turn in the
// transform. These helpers take the mirror out of a transform before its angle is read, so that a stored
// angle and the flags together give back the same picture (a mirror is applied once, not twice).

// The transform with the flags' mirrors taken off (they are always the first step of the content's transform).
gfx::AffineTransform unmirroredTransform(const gfx::AffineTransform&, bool flipHorizontal, bool flipVertical);
// atan2(b, a) of the unmirrored transform.
double unmirroredRotation(const gfx::AffineTransform&, bool flipHorizontal, bool flipVertical);

// The frame information of the content view with the rotation unmirrored and the flags kept as
// "flipHorizontal" and "flipVertical" (bool), so undo brings the mirror back with the frame.
LMAnyDictionary mirroredFrameDictionary(const ui::View&, bool flipHorizontal, bool flipVertical);
// Applies such a dictionary (or one without the flags, as unmirrored) to the content and sets the flags of
// the object holding it; false when the value is not a complete frame dictionary, leaving both untouched.
bool applyMirroredFrameDictionary(ui::View& content, const std::any&, LMObjectView& holder);

// The document's fields of the content as it is shown, added to `record`: "width" and "height" as scaled,
// "x" and "y" of its centre, "alpha", "anchor", "blendMode", then the unmirrored "rotation" and the flags.
void writeMirroredContent(base::Json& record, const ui::View& content, bool flipHorizontal, bool flipVertical);
// The document's "textureFrame" of a picture of that size.
base::Json textureFrame(gfx::Size);

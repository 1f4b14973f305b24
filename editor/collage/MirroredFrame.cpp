/*
 * Carries a content view's placement between the live view and its stored forms, the undo
 * dictionary and the document's JSON, with the mirror held apart from the angle. Both writers read
 * the angle through unmirroredRotation and store the flags beside it. The reader applies the plain
 * frame first and then puts the mirror back on the transform.
 */
#include "editor/collage/MirroredFrame.h"

#include <cmath>

#include "editor/LMObjectView.h"

gfx::AffineTransform unmirroredTransform(const gfx::AffineTransform& transform, bool flipHorizontal, bool flipVertical)
{
    // A mirror is its own inverse, so scaling by -1 once more takes it off. Without this, a 30
    // degree turn mirrored horizontally would read as -150 degrees.
    auto result = transform;
    if (flipHorizontal)
        result = result.scaled(-1, 1);
    if (flipVertical)
        result = result.scaled(1, -1);
    return result;
}

double unmirroredRotation(const gfx::AffineTransform& transform, bool flipHorizontal, bool flipVertical)
{
    auto t = unmirroredTransform(transform, flipHorizontal, flipVertical);
    return std::atan2(t.b, t.a);
}

LMAnyDictionary mirroredFrameDictionary(const ui::View& view, bool flipHorizontal, bool flipVertical)
{
    auto dictionary = frameDictionary(view);
    dictionary["rotation"] = unmirroredRotation(view.transform(), flipHorizontal, flipVertical);
    dictionary["flipHorizontal"] = flipHorizontal;
    dictionary["flipVertical"] = flipVertical;
    return dictionary;
}

void writeMirroredContent(base::Json& record, const ui::View& content, bool flipHorizontal, bool flipVertical)
{
    auto t = content.transform();
    // Squaring drops the sign a mirror brings, so the sizes stay positive: at scale 2 without a
    // turn, 100 by 50 is written as 200 by 100.
    double sx = std::sqrt(t.a * t.a + t.c * t.c);
    double sy = std::sqrt(t.b * t.b + t.d * t.d);
    auto bounds = content.bounds();
    auto center = content.center();
    record["width"] = bounds.width() * sx;
    record["height"] = bounds.height() * sy;
    record["x"] = center.x;
    record["y"] = center.y;
    record["alpha"] = content.alpha();
    record["anchor"] = { { "x", 0.5 }, { "y", 0.5 } };
    record["blendMode"] = 0;
    record["rotation"] = unmirroredRotation(t, flipHorizontal, flipVertical);
    record["flipHorizontal"] = flipHorizontal;
    record["flipVertical"] = flipVertical;
}

base::Json textureFrame(gfx::Size size)
{
    return { { "x", 0 }, { "y", 0 }, { "width", size.width }, { "height", size.height }, { "type", 1 } };
}

bool applyMirroredFrameDictionary(ui::View& view, const std::any& value, LMObjectView& holder)
{
    if (!applyFrameDictionary(view, value))
        return false;
    // This cast throws on any other type, so it has to come after the check in
    // applyFrameDictionary.
    const auto& dictionary = std::any_cast<const LMAnyDictionary&>(value);
    bool horizontal = anyValue<bool>(dictionary, "flipHorizontal").value_or(false);
    bool vertical = anyValue<bool>(dictionary, "flipVertical").value_or(false);
    auto transform = view.transform();
    if (vertical)
        transform = transform.scaled(1, -1);
    if (horizontal)
        transform = transform.scaled(-1, 1);
    view.setTransform(transform);
    holder.setFlipHorizontal(horizontal);
    holder.setFlipVertical(vertical);
    return true;
}

/*
 * Computes crop boxes, zooms and scroll offsets from plain rectangles and numbers, keeping no
 * state between calls. The region the box may occupy is worked out first and then serves as the
 * content argument of the layout, clamping, drag and recentring steps. A box becomes a scroll
 * inset, and inset, offset and content size together lead back to a rectangle on the image. Two
 * small rounding helpers serve nearly all the layout steps, whereas the turn and straighten
 * functions work on angles and ratios without them.
 */
#include "photoedit/crop/LMCropGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace LMCropGeometry {

double floorPoint(double value)
{
    // Narrowing first absorbs tiny errors of double arithmetic: 99.99999999 becomes 100 and stays
    // 100, where flooring the double would give 99.
    return double(std::floor(float(value)));
}

double ceilPoint(double value)
{
    // Likewise 100.00000001 gives 100 here and not 101.
    return double(std::ceil(float(value)));
}

gfx::Rect contentBounds(gfx::Size viewSize, gfx::EdgeInsets insets)
{
    // The dial's band comes off the height only. A 400 x 700 view without insets leaves a region
    // at (14, 14) of 372 x 622.
    return { insets.left + kContentMargin, insets.top + kContentMargin,
        viewSize.width - (insets.left + 2 * kContentMargin + insets.right),
        viewSize.height - (insets.top + 2 * kContentMargin + insets.bottom + kDialBand) };
}

gfx::Size rotatedImageSize(gfx::Size imageSize, int angle)
{
    // These are the odd quarter turns between -360 and 360, the range turnedAngle() keeps to;
    // other angles leave the sides as they are.
    if (angle == -90 || angle == -270 || angle == 90 || angle == 270)
        return { imageSize.height, imageSize.width };
    return imageSize;
}

std::optional<gfx::Rect> clampedCropBox(gfx::Rect frame, gfx::Rect content)
{
    if (frame.size.width < kEpsilon || frame.size.height < kEpsilon)
        return std::nullopt;
    double x0 = ceilPoint(content.origin.x);
    double x = frame.origin.x;
    frame.origin.x = floorPoint(std::max(x, x0));
    // A box that sticks out on the near side loses the overhang, so its far edge stays put: with
    // the content at 14, a box at 4 that is 100 wide becomes 14 and 90, still ending at 104.
    if (x - x0 < -kEpsilon)
        frame.size.width += x - x0;
    double y0 = ceilPoint(content.origin.y);
    double y = frame.origin.y;
    frame.origin.y = floorPoint(std::max(y, y0));
    if (y - y0 < -kEpsilon)
        frame.size.height += y - y0;
    // The room left is measured from the origin, so the origin must be settled first. The minimum
    // is applied last and therefore wins over the content's far edge.
    frame.size.width
        = std::max(floorPoint(std::min(frame.size.width, content.origin.x + content.size.width - frame.origin.x)),
            kMinimumBoxSide);
    frame.size.height
        = std::max(floorPoint(std::min(frame.size.height, content.origin.y + content.size.height - frame.origin.y)),
            kMinimumBoxSide);
    return frame;
}

gfx::EdgeInsets contentInsetForBox(gfx::Rect box, gfx::Rect viewBounds)
{
    // In a 400 x 700 view, a box at (50, 100) of 300 x 400 gives top 100, left 50, bottom 200 and
    // right 50.
    return { box.minY(), box.minX(), viewBounds.maxY() - box.maxY(), viewBounds.maxX() - box.maxX() };
}

gfx::Rect imageCropFrame(
    gfx::Size image, gfx::Size contentSize, gfx::Point offset, gfx::EdgeInsets inset, gfx::Rect box)
{
    // Image points per point of scroll content; the content size must not be zero. For an image
    // 1000 wide shown 500 wide the factor is 2, so an inset of 50 with an offset of -20 starts the
    // crop at 60, and a box 200 wide covers 400.
    double sx = image.width / contentSize.width;
    double sy = image.height / contentSize.height;
    gfx::Rect frame;
    frame.origin.x = std::max(floorPoint(sx * floorPoint(inset.left + offset.x)), 0.0);
    frame.origin.y = std::max(floorPoint(sy * floorPoint(inset.top + offset.y)), 0.0);
    frame.size.width = std::min(image.width, ceilPoint(sx * box.size.width));
    frame.size.height = std::min(image.height, ceilPoint(sy * box.size.height));
    return frame;
}

InitialLayout initialLayout(
    gfx::Size image, gfx::Rect content, gfx::Size aspect, gfx::Size scrollViewSize, bool resetAspectRatioEnabled)
{
    InitialLayout layout;
    // The smaller ratio makes the whole image fit: 1000 x 500 in a region of 372 x 622 gives
    // 0.372. Neither side of the image may be zero.
    double fit = std::min(content.size.width / image.width, content.size.height / image.height);
    double scale = fit;
    gfx::Size box;
    bool hasAspect = aspect.width > kEpsilon && aspect.height > kEpsilon;
    if (hasAspect) {
        // Starts from the full content height and shrinks both sides by k if that is too wide. A
        // 1:1 ratio in 372 x 622 starts at 622 and ends as a box of 372 x 372.
        double fullWidth = content.size.height * aspect.width / aspect.height;
        double k = std::min(content.size.width / fullWidth, 1.0);
        box = { fullWidth * k, content.size.height * k };
        // The larger ratio makes the image cover the box instead of fitting in it: 1000 x 500 over
        // 372 x 372 takes 0.744, and the image is 744 wide.
        scale = std::max(box.width / image.width, box.height / image.height);
    }
    gfx::Size scaled { floorPoint(image.width * scale), floorPoint(image.height * scale) };
    layout.zoom = scale;
    layout.scaledSize = scaled;
    gfx::Size boxSize = hasAspect ? box : scaled;
    layout.box = { content.origin.x + floorPoint((content.size.width - boxSize.width) * 0.5),
        content.origin.y + floorPoint((content.size.height - boxSize.height) * 0.5), boxSize.width, boxSize.height };
    if (boxSize.width < scaled.width - kEpsilon || boxSize.height < scaled.height - kEpsilon) {
        // An image 744 wide in a scroll view of 400 gives an offset of 172, which hides as much on
        // the left as on the right.
        layout.centringOffset = gfx::Point { -floorPoint((scrollViewSize.width - scaled.width) * 0.5),
            -floorPoint((scrollViewSize.height - scaled.height) * 0.5) };
    }
    // With the reset enabled, the remembered size is that of a box around the whole fitted image,
    // even when the current box has another ratio.
    layout.originalCropBoxSize = resetAspectRatioEnabled
        ? gfx::Size { floorPoint(image.width * fit), floorPoint(image.height * fit) }
        : boxSize;
    return layout;
}

FrameRestore restoreImageCropFrame(gfx::Rect frame, gfx::Rect content, double m)
{
    // The minimum zoom cancels out of m * s, which equals the smaller of the content-to-frame
    // ratios. A 100 x 200 frame in 372 x 622 gives zoom 3.11 and a box of 311 x 622. The zoom and
    // both frame sides must be non-zero.
    double s = std::min(content.size.width / (frame.size.width * m), content.size.height / (frame.size.height * m));
    gfx::Size size { frame.size.width * m * s, frame.size.height * m * s };
    return { m * s, { content.midX() - size.width / 2, content.midY() - size.height / 2, size.width, size.height } };
}

gfx::Point restoredContentOffset(gfx::Rect frame, double zoom, gfx::EdgeInsets inset)
{
    // Undoes the origin calculation of imageCropFrame(), apart from rounding: an origin of 40 at
    // zoom 2 with an inset of 50 gives 30, and (50 + 30) / 2 is 40 again.
    return { frame.origin.x * zoom - inset.left, frame.origin.y * zoom - inset.top };
}

LMCropBoxEdge cropEdgeForPoint(gfx::Rect box, gfx::Point point)
{
    gfx::Rect r = box.insetBy(-kEdgeHitOutset, -kEdgeHitOutset);
    constexpr double side = 2 * kEdgeHitOutset;
    // The corners come first because the side bands below run the full length and include them. In
    // a box less than 64 points wide or high the corner squares overlap, and the earlier test
    // wins.
    if (gfx::Rect(r.minX(), r.minY(), side, side).contains(point))
        return LMCropBoxEdge::topLeft;
    if (gfx::Rect(r.maxX() - side, r.minY(), side, side).contains(point))
        return LMCropBoxEdge::topRight;
    if (gfx::Rect(r.minX(), r.maxY() - side, side, side).contains(point))
        return LMCropBoxEdge::bottomLeft;
    if (gfx::Rect(r.maxX() - side, r.maxY() - side, side, side).contains(point))
        return LMCropBoxEdge::bottomRight;
    if (gfx::Rect(r.minX(), r.minY(), r.width(), side).contains(point))
        return LMCropBoxEdge::top;
    if (gfx::Rect(r.minX(), r.maxY() - side, r.width(), side).contains(point))
        return LMCropBoxEdge::bottom;
    if (gfx::Rect(r.minX(), r.minY(), side, r.height()).contains(point))
        return LMCropBoxEdge::left;
    if (gfx::Rect(r.maxX() - side, r.minY(), side, r.height()).contains(point))
        return LMCropBoxEdge::right;
    return LMCropBoxEdge::none;
}

bool touchStartsBoxDrag(gfx::Rect box, gfx::Point point)
{
    gfx::Rect outer = box.insetBy(-kEdgeGrabBand, -kEdgeGrabBand);
    gfx::Rect inner = box.insetBy(kEdgeGrabBand, kEdgeGrabBand);
    // For a box from 100 to 300 on both axes, a touch at (90, 150) starts a drag, while one at
    // (130, 130) lies in the inner rectangle and does not.
    return outer.contains(point) && !inner.contains(point);
}

namespace {

    // The sides a grabbed edge moves along each axis: -1 the near one (left, top), +1 the far one, 0 none.
    struct GrabbedSides {
        int x;
        int y;
    };

    GrabbedSides grabbedSides(LMCropBoxEdge edge)
    {
        switch (edge) {
        case LMCropBoxEdge::topLeft:
            return { -1, -1 };
        case LMCropBoxEdge::top:
            return { 0, -1 };
        case LMCropBoxEdge::topRight:
            return { 1, -1 };
        case LMCropBoxEdge::right:
            return { 1, 0 };
        case LMCropBoxEdge::bottomRight:
            return { 1, 1 };
        case LMCropBoxEdge::bottom:
            return { 0, 1 };
        case LMCropBoxEdge::bottomLeft:
            return { -1, 1 };
        case LMCropBoxEdge::left:
            return { -1, 0 };
        case LMCropBoxEdge::none:
            break;
        }
        return { 0, 0 };
    }

    // One axis of a rectangle: its position and its length along it.
    struct Axis {
        double gfx::Point::*position;
        double gfx::Size::*length;
    };
    // Pointers to members let one piece of code move either axis, so the side edges in dragStep()
    // need no separate branches for width and height.
    constexpr Axis kHorizontal { &gfx::Point::x, &gfx::Size::width };
    constexpr Axis kVertical { &gfx::Point::y, &gfx::Size::height };

    // Moves one side of `box` along `axis` by `delta` from where it stood in `start`: the near side takes the
    // origin with it, the far side only changes the length.
    void moveSide(gfx::Rect& box, const gfx::Rect& start, Axis axis, int side, double delta)
    {
        if (side < 0)
            box.origin.*axis.position = start.origin.*axis.position + delta;
        // From x 100 and width 200, a delta of 10 on the near side gives x 110 and width 190, with
        // the far edge still at 300; on the far side it gives width 210.
        box.size.*axis.length = start.size.*axis.length + side * delta;
    }

} // namespace

// Works in two stages: the grabbed edge first sets a raw box, then the limits are applied to it.
// Pulls are measured from the frame and touch at the start of the drag, so rounding does not add
// up over the steps. The starting frame needs non-zero sides.
gfx::Rect dragStep(const DragState& drag, gfx::Point point)
{
    const gfx::Rect& c = drag.content;
    const gfx::Rect& o = drag.originFrame;
    double r = o.size.width / o.size.height;
    bool lock = drag.aspectRatioLocked;
    // The touch counts at most one margin beyond the content on the left and top; the limits
    // further down deal with the other sides.
    point.x = std::max(point.x, c.minX() - kContentMargin);
    point.y = std::max(point.y, c.minY() - kContentMargin);
    double dx = ceilPoint(point.x - drag.panOrigin.x);
    double dy = ceilPoint(point.y - drag.panOrigin.y);

    gfx::Rect f = drag.currentBox;
    auto sides = grabbedSides(drag.edge);
    bool leftAnchored = sides.x < 0;
    bool topAnchored = sides.y < 0;
    // These record which axis set the size under a locked ratio; they choose the matching limits
    // below.
    bool widthDriven = false;
    bool heightDriven = false;
    // With the ratio locked: the length along `axis` that goes with `other` along the other axis.
    auto lockedLength
        = [r](Axis axis, double other) { return axis.length == &gfx::Size::width ? other * r : other / r; };
    bool corner = sides.x != 0 && sides.y != 0;
    if (corner && lock) {
        // A corner scales the box by the mean of its two pulls; the top corners only shrink it.
        if (sides.y < 0) {
            dx = sides.x < 0 ? std::max(dx, 0.0) : std::min(dx, 0.0);
            dy = std::max(dy, 0.0);
        }
        // Pulling the bottom right corner of a 200 x 100 box by 20 across and 0 down gives s =
        // (1.1 + 1) / 2 = 1.05, hence 210 x 105.
        double s = ((1 + sides.x * dx / o.size.width) + (1 + sides.y * dy / o.size.height)) / 2;
        f.size.width = ceilPoint(o.size.width * s);
        f.size.height = ceilPoint(o.size.height * s);
        widthDriven = heightDriven = true;
        // The origin is derived from the opposite edge and the rounded size, so that edge does not
        // move.
        if (leftAnchored)
            f.origin.x = o.maxX() - f.size.width;
        if (topAnchored)
            f.origin.y = o.maxY() - f.size.height;
    } else if (corner) {
        moveSide(f, o, kHorizontal, sides.x, dx);
        moveSide(f, o, kVertical, sides.y, dy);
    } else if (sides.x != 0 || sides.y != 0) {
        // A side edge; with the ratio locked the other axis follows, centred on the box as it was.
        bool horizontal = sides.x != 0;
        Axis along = horizontal ? kHorizontal : kVertical;
        Axis across = horizontal ? kVertical : kHorizontal;
        int side = horizontal ? sides.x : sides.y;
        double delta = horizontal ? dx : dy;
        // As with the top corners, a locked left or top edge can only shrink the box.
        if (lock && side < 0)
            delta = std::max(delta, 0.0);
        moveSide(f, o, along, side, delta);
        if (lock) {
            // A reference, so the cap below also changes the box, and the other axis is then
            // derived from the capped length.
            double& length = f.size.*along.length;
            // Keeps the side that follows within the content: at a ratio of 0.5 and a content
            // height of 622, the width stops at 311.
            if (side > 0)
                length = std::min(length, lockedLength(along, c.size.*across.length));
            f.size.*across.length = lockedLength(across, length);
            f.origin.*across.position
                = o.origin.*across.position + o.size.*across.length / 2 - f.size.*across.length / 2;
            (horizontal ? widthDriven : heightDriven) = true;
        }
    }

    double minW = kMinimumBoxSide;
    double minH = kMinimumBoxSide;
    double maxW = c.size.width;
    double maxH = c.size.height;
    // The limits of one axis are carried over to the other so that both are reached together. With
    // a width-driven ratio of 2 the least width is 84, which goes with the least height of 42.
    if (lock && widthDriven) {
        minW = kMinimumBoxSide * r;
        maxH = c.size.width / r;
    }
    if (lock && heightDriven) {
        maxW = c.size.height * r;
        minH = kMinimumBoxSide / r;
    }
    // With the far edge fixed, the box can grow only as far as the content's near edge.
    if (leftAnchored)
        f.size.width = std::min(f.size.width, o.maxX() - c.minX());
    if (topAnchored)
        f.size.height = std::min(f.size.height, o.maxY() - c.minY());
    f.size.width = std::min(std::max(f.size.width, minW), maxW);
    f.size.height = std::max(f.size.height, minH);
    // Leaves room for a box of the least width before the content's far edge.
    f.origin.x = std::min(std::max(f.origin.x, c.minX()), c.maxX() - minW);
    f.origin.y = std::min(std::max(f.origin.y, c.minY()), c.maxY() - minH);
    // Once the least width is reached the origin must stop too, or the drag would push the box
    // along. Pulling the left edge of a box from 100 to 300 by 190 leaves 10, which is raised to
    // 42, and the origin goes back from 290 to 258.
    if (leftAnchored && f.size.width <= minW + kEpsilon)
        f.origin.x = o.maxX() - minW;
    f.size.height = std::min(f.size.height, maxH);
    if (topAnchored && f.size.height <= minH + kEpsilon)
        f.origin.y = o.maxY() - minH;
    return f;
}

std::optional<Recentre> recentre(gfx::Rect c, gfx::Rect b, gfx::Point o)
{
    // Guards the divisions below.
    if (b.size.width < kEpsilon || b.size.height < kEpsilon)
        return std::nullopt;
    Recentre result;
    double s = std::min(c.size.width / b.size.width, c.size.height / b.size.height);
    result.scale = s;
    gfx::Size size { ceilPoint(b.size.width * s), ceilPoint(b.size.height * s) };
    result.box = { c.origin.x + ceilPoint((c.size.width - size.width) * 0.5),
        c.origin.y + ceilPoint((c.size.height - size.height) * 0.5), size.width, size.height };
    // Takes the box's middle in scroll content, scales it and puts it under the content's middle.
    // For a 100 x 100 box at (100, 100), no offset and a region of 372 x 622 at (14, 14), s is
    // 3.72 and x becomes 558 - 200 = 358.
    gfx::Point target { (b.midX() + o.x) * s - c.midX(), (b.midY() + o.y) * s - c.midY() };
    // An offset below the negative box origin would pull the picture's left or top edge inside the
    // box.
    target.x = std::max(target.x, -result.box.origin.x);
    target.y = std::max(target.y, -result.box.origin.y);
    result.offset = target;
    return result;
}

// Sets one side of the box from the other and the ratio (side : other), keeping it centred
// over the offset; when the side overflows the container both sides shrink to fit, and the
// caller must reset the zoom.
static bool fitSideToRatio(double& side, double& other, double& origin, double& offset, double containerOrigin,
    double containerSide, double sideRatio, double otherRatio)
{
    double newSide = floorPoint(other * sideRatio / otherRatio);
    // Narrowing a 300 x 300 box to 3:4 gives a side of 225 and a delta of 75. The origin stays, so
    // the box's middle moves by 37.5 and the offset follows by the same amount. A side that does
    // not shrink restarts at the container's origin.
    double delta = side - newSide;
    side = newSide;
    offset += delta / 2;
    if (delta < kEpsilon)
        origin = containerOrigin;
    if (newSide <= containerSide)
        return false;
    // A side of 400 in a container of 372 takes the other from 500 to 465, which keeps the ratio.
    other = other * containerSide / newSide;
    side = containerSide;
    return true;
}

AspectChange aspectRatioChange(gfx::Size ratio, gfx::Size imageSize, gfx::Rect b, gfx::Rect c, gfx::Point o)
{
    double w = ratio.width;
    double h = ratio.height;
    if (w < kEpsilon && h < kEpsilon) {
        w = imageSize.width;
        h = imageSize.height;
    }
    // A square has no longer side, so the image decides: a landscape image has the box's width
    // adjusted, another one its height.
    bool portrait = (int(w) == 1 && int(h) == 1) ? imageSize.width > imageSize.height : w < h;
    AspectChange change;
    if (portrait)
        change.resetZoom = fitSideToRatio(b.size.width, b.size.height, b.origin.x, o.x, c.origin.x, c.size.width, w, h);
    else
        change.resetZoom
            = fitSideToRatio(b.size.height, b.size.width, b.origin.y, o.y, c.origin.y, c.size.height, h, w);
    // The box and offset are by-value copies that fitSideToRatio() has changed through references.
    change.box = b;
    change.offset = o;
    return change;
}

int turnedAngle(int angle, bool clockwise)
{
    int next = angle + (clockwise ? 90 : -90);
    // A full turn becomes 0: 270 plus 90 and -270 minus 90 both end there. One orientation can
    // still have two values, such as 90 and -270.
    if (next >= 360)
        next -= 360;
    if (next <= -360)
        next += 360;
    return next;
}

int requestedQuarterAngle(int degrees)
{
    if (degrees % 90 != 0)
        return 0;
    // The remainder keeps its sign, so 450 gives 90 and -450 gives -90, and turnsToAngle() can
    // read the direction from it.
    return degrees % 360;
}

Turns turnsToAngle(int angle, int requested)
{
    int target = requestedQuarterAngle(requested);
    Turns turns;
    turns.clockwise = target >= 0;
    // Four turns visit every orientation in one direction.
    while (angle != target && turns.count < 4) {
        // From 180 a request of 90 runs clockwise through 270 and 0, three turns; from 90 a
        // request of -90 takes two the other way.
        angle = turnedAngle(angle, turns.clockwise);
        ++turns.count;
    }
    return turns;
}

bool restoresLastEdited(int newAngle, int lastEditedAngle)
{
    // Signs are dropped, so 90 matches -90. The second test also pairs 0 with 180: for a last
    // angle of 0 the right side is -180, which a new angle of 180 or -180 meets.
    return std::abs(newAngle) == std::abs(lastEditedAngle)
        || -std::abs(newAngle) == (std::abs(lastEditedAngle) - 180) % 360;
}

double quarterTurnScale(gfx::Rect c, gfx::Rect b)
{
    // The turn swaps the box's sides, so its height is held against the content's width. A 300 x
    // 200 box in 372 x 622 gives the smaller of 1.86 and 2.07.
    return std::min(c.size.width / b.size.height, c.size.height / b.size.width);
}

namespace {

    double coverZoom(gfx::Size box, double initialZoom, float sine, float cosine)
    {
        double w = box.width;
        double h = box.height;
        // Dividing by the shorter side gives the larger of the two possible ratios, the one that
        // decides. A 300 x 200 box at 45 degrees needs about 1.77 times the initial zoom; at 0
        // degrees the result is the initial zoom itself.
        if (w > h)
            return (w * sine + h * cosine) / h * initialZoom;
        return (h * sine + w * cosine) / w * initialZoom;
    }

    float radiansOf(int degrees)
    {
        // A tilt to either side needs the same zoom, so the sign is dropped.
        return float(std::abs(degrees)) * float(M_PI) / 180.0f;
    }

} // namespace

double coveringZoom(gfx::Size box, gfx::Size picture, int degrees)
{
    if (picture.width <= 0 || picture.height <= 0)
        return 1;
    double radians = degrees * M_PI / 180;
    // Absolute values keep the extents positive past 90 degrees too. A 200 x 100 box over a 400 x
    // 100 picture turned by 90 needs the larger of 0.25 and 2.
    double sine = std::abs(std::sin(radians));
    double cosine = std::abs(std::cos(radians));
    // The box turned back by the straighten must fit inside the zoomed picture.
    return std::max((box.width * cosine + box.height * sine) / picture.width,
        (box.width * sine + box.height * cosine) / picture.height);
}

double straightenMinimumZoom(gfx::Size box, double initialZoom, int degrees)
{
    float radians = radiansOf(degrees);
    return coverZoom(box, initialZoom, std::sin(radians), std::cos(radians));
}

double straighten45Zoom(gfx::Size box, double initialZoom)
{
    // Sine and cosine are equal at 45 degrees, so one constant serves for both.
    constexpr float c45 = 0.70710677f;
    return coverZoom(box, initialZoom, c45, c45);
}

double straightenedZoom(gfx::Size box, double initialZoom, double zoom, int oldDegrees, int newDegrees)
{
    if (zoom >= straighten45Zoom(box, initialZoom))
        return zoom;
    // Adding the difference of the minimums keeps whatever zoom lies beyond the minimum. For a
    // square box at initial zoom 1, going from 0 to 10 degrees raises the minimum from 1 to about
    // 1.158, so a zoom of 1.1 becomes about 1.258; stepping back takes the same amount off.
    return zoom
        + (straightenMinimumZoom(box, initialZoom, newDegrees) - straightenMinimumZoom(box, initialZoom, oldDegrees));
}

} // namespace LMCropGeometry

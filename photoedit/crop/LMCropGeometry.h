#pragma once

#include <optional>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"

// The arithmetic of the crop surface, apart from any view: where the crop box may go, how a drag moves it,
// how the scroll view's offset, inset and content size turn into a rectangle of image points, and how quarter
// turns and straightening change the zoom. Every rounding to a whole point is taken on the value narrowed to
// single precision, as the crop view has always done, so results match to the point.
namespace LMCropGeometry {

constexpr double kEpsilon = 1.1920928955078125e-7;
constexpr double kMinimumBoxSide = 42;
constexpr double kContentMargin = 14;
constexpr double kDialBand = 50;
constexpr double kMaximumZoom = 15;
// How close to the outline a touch must start to drag the box, and how far around it the edges are found.
constexpr double kEdgeGrabBand = 22;
constexpr double kEdgeHitOutset = 32;

enum class LMCropBoxEdge {
    none = 0,
    topLeft = 1,
    top = 2,
    topRight = 3,
    right = 4,
    bottomRight = 5,
    bottom = 6,
    bottomLeft = 7,
    left = 8,
};

double floorPoint(double);
double ceilPoint(double);

// The region the crop box may occupy in a view of `viewSize` with the host's reserved insets.
gfx::Rect contentBounds(gfx::Size viewSize, gfx::EdgeInsets cropRegionInsets);
// The image's size after a quarter-turn angle in degrees.
gfx::Size rotatedImageSize(gfx::Size imageSize, int angle);

// A requested box kept inside the content bounds and at least 42 x 42; nothing for a side below epsilon.
std::optional<gfx::Rect> clampedCropBox(gfx::Rect requested, gfx::Rect content);

// The scroll view's inset that puts the content's origin at the box's corner, for a view of `viewBounds`.
gfx::EdgeInsets contentInsetForBox(gfx::Rect box, gfx::Rect viewBounds);

// The crop rectangle in points of the quarter-turned image for the scroll view's state and the box.
gfx::Rect imageCropFrame(
    gfx::Size imageSize, gfx::Size contentSize, gfx::Point contentOffset, gfx::EdgeInsets contentInset, gfx::Rect box);

struct InitialLayout {
    double zoom { 0 };
    gfx::Size scaledSize;
    gfx::Rect box;
    // The offset that centres the image when the box does not cover it, else none.
    std::optional<gfx::Point> centringOffset;
    gfx::Size originalCropBoxSize;
};
// The fitted starting state for an image (already quarter-turned) in the content bounds.
InitialLayout initialLayout(gfx::Size imageSize, gfx::Rect content, gfx::Size aspectRatio, gfx::Size scrollViewSize,
    bool resetAspectRatioEnabled);

struct FrameRestore {
    double zoom { 0 };
    gfx::Rect box;
};
// Zoom and box that show `imageCropFrame` as large as the content bounds allow, centred.
FrameRestore restoreImageCropFrame(gfx::Rect imageCropFrame, gfx::Rect content, double minimumZoom);
// The offset for that restore once the box's insets are known.
gfx::Point restoredContentOffset(gfx::Rect imageCropFrame, double zoom, gfx::EdgeInsets contentInset);

// The edge or corner a touch at `point` grabs.
LMCropBoxEdge cropEdgeForPoint(gfx::Rect box, gfx::Point point);
// Whether a crop box drag may start there: within 22 points of the outline, inside or out.
bool touchStartsBoxDrag(gfx::Rect box, gfx::Point point);

struct DragState {
    gfx::Rect content;
    gfx::Rect originFrame;
    gfx::Point panOrigin;
    gfx::Rect currentBox;
    LMCropBoxEdge edge { LMCropBoxEdge::none };
    bool aspectRatioLocked { false };
};
// The box one drag step asks for (the box setter clamps it further).
gfx::Rect dragStep(const DragState&, gfx::Point point);

struct Recentre {
    double scale { 1 };
    gfx::Rect box;
    gfx::Point offset;
};
// The box scaled up to fill the content bounds and the offset that keeps the same content in it.
std::optional<Recentre> recentre(gfx::Rect content, gfx::Rect box, gfx::Point contentOffset);

struct AspectChange {
    gfx::Rect box;
    gfx::Point offset;
    bool resetZoom { false };
};
// The box narrowed (portrait) or shortened (landscape) to a ratio; a zero ratio means the image's own.
AspectChange aspectRatioChange(
    gfx::Size ratio, gfx::Size imageSize, gfx::Rect box, gfx::Rect content, gfx::Point contentOffset);

// The quarter-turn angle after one turn.
int turnedAngle(int angle, bool clockwise);
// The quarter-turn angle `setAngle:` settles on: a multiple of 90 normalised into (-360, 360), else 0.
int requestedQuarterAngle(int degrees);
// How many turns in which direction bring `angle` to the requested one (clockwise for a request of 0 or
// more, counter-clockwise below 0).
struct Turns {
    int count { 0 };
    bool clockwise { true };
};
Turns turnsToAngle(int angle, int requested);
// Whether a turn to `newAngle` returns to the orientation of the last settled edit.
bool restoresLastEdited(int newAngle, int lastEditedAngle);
// The scale of a quarter turn: the turned box as large as the content bounds allow.
double quarterTurnScale(gfx::Rect content, gfx::Rect box);

// The least zoom at which a picture of `pictureSize`, turned by `degrees`, still covers a box of `boxSize`.
double coveringZoom(gfx::Size boxSize, gfx::Size pictureSize, int degrees);
// The minimum zoom that keeps the image covering a box of `boxSize` straightened by `degrees`.
double straightenMinimumZoom(gfx::Size boxSize, double initialZoom, int degrees);
// Past this zoom a straighten step leaves the zoom alone.
double straighten45Zoom(gfx::Size boxSize, double initialZoom);
// The zoom after a straighten step from `oldDegrees` to `newDegrees` at `zoom`.
double straightenedZoom(gfx::Size boxSize, double initialZoom, double zoom, int oldDegrees, int newDegrees);

} // namespace LMCropGeometry

#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"

// Where the text tool panels put their controls, and what their sliders span. The panels are built for a
// phone-wide bar and stretch sideways: x positions from the left stay put, controls measured from the right
// edge follow it, rows of buttons keep their places in proportion, rows keep their height.
namespace text_panels::layout {

// The panel as built, before its navigation gives it its real width.
constexpr double kPanelWidth = 390;
constexpr gfx::Color kPanelBackground { 0.11, 0.11, 0.12 };

// The tool picker across the top and, below it, the one tool view shown.
constexpr double kToolPickerHeight = 40;
constexpr double kToolTop = 44;
constexpr double kToolPickerFontSize = 13;
constexpr double kToolPickerSpacing = 25;

// Rows of a caption, a control and, at the right edge, its value.
constexpr double kRowHeight = 30;
constexpr double kEdgeInset = 10;
constexpr double kCaptionFontSize = 12;
constexpr double kCaptionWidth = 60;
constexpr double kShortCaptionWidth = 50;
constexpr double kWideCaptionWidth = 90;
constexpr double kValueWidth = 40;
// Between a slider and its value, and between the value and the edge.
constexpr double kValueGap = 5;
// What a slider followed by its value leaves free at the right.
constexpr double kValueColumn = kValueGap + kValueWidth + kValueGap;
// The two rows of the background, spacing and curve tools.
constexpr double kFirstRowY = 8;
constexpr double kSecondRowY = 54;

constexpr gfx::Rect captionFrame(double y, double width = kCaptionWidth)
{
    return { kEdgeInset, y, width, kRowHeight };
}

// A slider from x to `endInset` short of the right edge of a view `viewWidth` wide.
constexpr gfx::Rect sliderFrame(double x, double y, double viewWidth, double endInset)
{
    return { x, y, viewWidth - x - endInset, kRowHeight };
}

constexpr gfx::Rect valueFrame(double y, double viewWidth)
{
    return { viewWidth - kValueGap - kValueWidth, y, kValueWidth, kRowHeight };
}

// Buttons side by side at a fixed pitch.
struct ButtonRow {
    double x;
    double pitch;
    double width;
    double y;
    double height;
    constexpr gfx::Rect frame(int index) const { return { x + index * pitch, y, width, height }; }
};

// A button of `width` centred in a view `viewWidth` wide.
constexpr gfx::Rect centredFrame(double viewWidth, double y, double width, double height)
{
    return { viewWidth / 2 - width / 2, y, width, height };
}

// The nudge, duplicate and layer tools: one row of large buttons.
constexpr double kLargeButtonY = 30;
constexpr double kLargeButtonHeight = 50;
constexpr ButtonRow kNudgeButtons { 20, 90, 70, kLargeButtonY, kLargeButtonHeight };
constexpr double kDuplicateButtonWidth = 140;
constexpr ButtonRow kLayerButtons { kEdgeInset, 95, 90, kLargeButtonY, kLargeButtonHeight };

// Sliders after a caption start where it ends.
constexpr double kSliderAfterCaptionX = kEdgeInset + kCaptionWidth;
constexpr double kSliderAfterShortCaptionX = kEdgeInset + kShortCaptionWidth;

// The basic tool: a row of buttons, then the size and opacity sliders with their values.
constexpr double kButtonRowY = 4;
constexpr double kButtonRowHeight = 32;
constexpr gfx::Rect kFontButtonFrame { kEdgeInset, kButtonRowY, 60, kButtonRowHeight };
constexpr gfx::Rect kFontNameFrame { 72, kButtonRowY, 150, kButtonRowHeight };
constexpr gfx::Rect kTextColorFrame { 230, kButtonRowY, kButtonRowHeight, kButtonRowHeight };
constexpr gfx::Rect kAlignButtonFrame { 270, kButtonRowY, 60, kButtonRowHeight };
constexpr gfx::Rect kEditButtonFrame { 330, kButtonRowY, 55, kButtonRowHeight };
constexpr double kSizeRowY = 44;
constexpr double kOpacityRowY = 84;
// The alignment choices cover the basic tool: left, centre, right, done. The chosen one is marked.
constexpr ButtonRow kAlignmentButtons { 20, 90, 80, 30, 44 };
constexpr gfx::Color kSelectedAlignmentBackground { 0.17, 0.17, 0.18 };

// The style tool: outline and shadow rows (caption, colour, slider), then the button to the shadow panel.
constexpr double kStyleSecondRowY = 50;
constexpr double kStyleColorX = kEdgeInset + kCaptionWidth;
constexpr double kStyleSliderX = kStyleColorX + kRowHeight + kEdgeInset;
constexpr double kEditShadowRowY = 90;
constexpr double kEditShadowRowHeight = 40;
constexpr double kEditShadowButtonWidth = 120;
constexpr double kEditShadowButtonHeight = 36;

// The background tool: caption, switch and colour, then the corner radius slider.
constexpr double kBackgroundSwitchX = kEdgeInset + kWideCaptionWidth;
constexpr double kBackgroundColorX = 170;

// The animate tool: the list of effects, then the speed slider and the replay button.
constexpr double kEffectWidth = 64;
constexpr double kEffectHeight = 84;
constexpr double kEffectSpacing = 8;
constexpr double kEffectListHeight = kEffectHeight + 4;
constexpr double kDurationRowY = kEffectListHeight + 4;
constexpr double kDurationRowHeight = 40;
constexpr double kDurationControlsY = 4;
constexpr double kPlayButtonWidth = 45;
constexpr double kDurationSliderEndInset = kEdgeInset + kPlayButtonWidth + kValueGap;
// An effect: its icon, rounded, above its title; the tags find them in a reused cell.
constexpr gfx::Rect kEffectIconFrame { 4, 2, 56, 56 };
constexpr double kEffectIconCornerRadius = 8;
constexpr gfx::Rect kEffectTitleFrame { 0, 62, kEffectWidth, 18 };
constexpr double kEffectTitleFontSize = 11;
constexpr int kEffectIconTag = 100;
constexpr int kEffectTitleTag = 101;
// The chosen effect stands out by a thicker, blue border and a whiter title.
constexpr double kEffectBorderWidth = 1.0;
constexpr double kSelectedEffectBorderWidth = 2.0;
constexpr gfx::Color kEffectBorder = gfx::Color::fromWhite(0.5);
constexpr gfx::Color kSelectedEffectBorder { 0.2, 0.55, 1 };
constexpr gfx::Color kEffectTitleColor = gfx::Color::fromWhite(0.7);

} // namespace text_panels::layout

// What the text panels' sliders span.
namespace text_panels::ranges {

constexpr double kFontSizeMinimum = 8;
constexpr double kPhoneFontSizeMaximum = 120;
constexpr double kTabletFontSizeMaximum = 160;
// Outline width and shadow distance move in tenths.
constexpr double kStrokeStep = 0.1;
constexpr double kOutlineWidthMaximum = 20;
constexpr double kShadowDistanceMaximum = 30;
constexpr double kCornerRadiusMaximum = 100;
constexpr double kCornerRadiusStep = 1;
constexpr double kLetterSpacingMaximum = 30;
constexpr double kLineHeightMaximum = 2;
// The curve slider's ends stand for a curve of 180 degrees either way.
constexpr double kCurveSliderAtEnd = 100;
constexpr double kCurveDegreesAtEnd = 180;
// Closer than this to the middle (in whole slider steps) the text is not curved: the middle is hard to hit.
constexpr int kCurveSnapDistance = 2;

} // namespace text_panels::ranges

#pragma once

// The kinds of undo records, in their fixed order. Records of the kinds up to rotate_right are applied by
// every canvas object itself; later kinds go to the object kind's hook or to the canvas.
enum class LMBackupType {
    none,
    frame,
    filters,
    filter_strength,
    adjust,
    adjust_strength,
    flip_horizontal,
    flip_vertical,
    rotate_left,
    rotate_right,
    text_font,
    text_fill,
    text_alignment,
    text_opacity,
    text_outline_color,
    text_outline_width,
    text_shadow_color,
    text_shadow_width,
    text_shadow_angle,
    text_shadow_opacity,
    text_shadow_radius,
    text_enable_background,
    text_background_color,
    text_background_radius,
    text_letter_spacing,
    text_line_height,
    graphic_opacity,
    graphic_fill,
    graphic_outline_width,
    graphic_outline_color,
    graphic_shadow_width,
    graphic_shadow_color,
    graphic_shadow_angle,
    graphic_shadow_opacity,
    graphic_shadow_radius,
    graphic_enable_background,
    graphic_background_color,
    bubble_color,
    add_object,
    add_background_image,
    delete_object,
    delete_background_image,
    // The meme text dialog's lines written into a design's own text lines; each value is the
    // std::function<void()> that puts the lines' texts back as they were before or after.
    meme_text,
};

// The case's name, for test messages and logs.
const char* toString(LMBackupType);

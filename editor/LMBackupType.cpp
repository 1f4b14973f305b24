/*
 * Gives a record kind's name as text, spelled exactly as its enumerator, through a switch whose
 * cases a local macro writes.
 */
#include "editor/LMBackupType.h"

// The result is a string literal: it lives as long as the program, and the caller must not free
// it.
const char* toString(LMBackupType type)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a kind added to the enum but not here.
    switch (type) {
// Uses its argument twice, as the enumerator and, through #, as text: VANTOR_BACKUP_CASE(frame)
// becomes the case LMBackupType::frame returning "frame". Renaming a kind therefore changes its
// text too.
#define VANTOR_BACKUP_CASE(name)                                                                                       \
    case LMBackupType::name:                                                                                           \
        return #name;
        VANTOR_BACKUP_CASE(none)
        VANTOR_BACKUP_CASE(frame)
        VANTOR_BACKUP_CASE(filters)
        VANTOR_BACKUP_CASE(filter_strength)
        VANTOR_BACKUP_CASE(adjust)
        VANTOR_BACKUP_CASE(adjust_strength)
        VANTOR_BACKUP_CASE(flip_horizontal)
        VANTOR_BACKUP_CASE(flip_vertical)
        VANTOR_BACKUP_CASE(rotate_left)
        VANTOR_BACKUP_CASE(rotate_right)
        VANTOR_BACKUP_CASE(text_font)
        VANTOR_BACKUP_CASE(text_fill)
        VANTOR_BACKUP_CASE(text_alignment)
        VANTOR_BACKUP_CASE(text_opacity)
        VANTOR_BACKUP_CASE(text_outline_color)
        VANTOR_BACKUP_CASE(text_outline_width)
        VANTOR_BACKUP_CASE(text_shadow_color)
        VANTOR_BACKUP_CASE(text_shadow_width)
        VANTOR_BACKUP_CASE(text_shadow_angle)
        VANTOR_BACKUP_CASE(text_shadow_opacity)
        VANTOR_BACKUP_CASE(text_shadow_radius)
        VANTOR_BACKUP_CASE(text_enable_background)
        VANTOR_BACKUP_CASE(text_background_color)
        VANTOR_BACKUP_CASE(text_background_radius)
        VANTOR_BACKUP_CASE(text_letter_spacing)
        VANTOR_BACKUP_CASE(text_line_height)
        VANTOR_BACKUP_CASE(graphic_opacity)
        VANTOR_BACKUP_CASE(graphic_fill)
        VANTOR_BACKUP_CASE(graphic_outline_width)
        VANTOR_BACKUP_CASE(graphic_outline_color)
        VANTOR_BACKUP_CASE(graphic_shadow_width)
        VANTOR_BACKUP_CASE(graphic_shadow_color)
        VANTOR_BACKUP_CASE(graphic_shadow_angle)
        VANTOR_BACKUP_CASE(graphic_shadow_opacity)
        VANTOR_BACKUP_CASE(graphic_shadow_radius)
        VANTOR_BACKUP_CASE(graphic_enable_background)
        VANTOR_BACKUP_CASE(graphic_background_color)
        VANTOR_BACKUP_CASE(bubble_color)
        VANTOR_BACKUP_CASE(add_object)
        VANTOR_BACKUP_CASE(add_background_image)
        VANTOR_BACKUP_CASE(delete_object)
        VANTOR_BACKUP_CASE(delete_background_image)
        VANTOR_BACKUP_CASE(meme_text)
#undef VANTOR_BACKUP_CASE
    }
    // Reached by a value no case names, such as an integer cast to the enum, so the caller gets
    // printable text and never null.
    return "?";
}

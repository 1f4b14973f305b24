/* The floor of the performance table's launch rows: the least a program on the same libraries does for its
 * first frame. It starts SDL's video, opens a phone-sized window (390 x 844 points at 3x; with no display,
 * set SDL_VIDEODRIVER=offscreen), paints a white background, a rounded card and one line of text with
 * cairo and pango into a bitmap of the window's pixels, shows it and exits.
 *
 *   first-frame-floor            exits 0 when the frame was shown */
#include <stdio.h>

#include <SDL.h>
#include <cairo.h>
#include <math.h>
#include <pango/pangocairo.h>

enum { kWidth = 390 * 3, kHeight = 844 * 3 };

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window
        = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
    if (!window) {
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 3, 3);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    /* A rounded card. */
    double x = 20, y = 120, w = 350, h = 200, r = 16;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.1, 0.6, 0.9);
    cairo_fill(cr);
    /* One line of text. */
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 17");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "Create something new", -1);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_move_to(cr, 24, 60);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_surface_flush(surface);

    int shown = 0;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(surface), kWidth, kHeight, 32,
        cairo_image_surface_get_stride(surface), SDL_PIXELFORMAT_ARGB8888);
    if (target && frame && SDL_BlitSurface(frame, NULL, target, NULL) == 0 && SDL_UpdateWindowSurface(window) == 0)
        shown = 1;
    else
        fprintf(stderr, "SDL: %s\n", SDL_GetError());
    SDL_FreeSurface(frame);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return shown ? 0 : 1;
}

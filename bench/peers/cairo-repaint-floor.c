/* The floor of the performance table's text animation row: a plain cairo repaint of the whole window of the
 * same screen. It reads the scene that bench_editor writes of the screen (VANTOR_REPAINT_SCENE, see
 * bench/editor/RepaintScene.h): the fills and clips as they are, and every layer's own picture (text
 * included) as a PNG made once at its size on screen. Each frame clears a window-sized bitmap and draws
 * everything again, as a change covering the window would.
 *
 *   cairo-repaint-floor SCENE_FOLDER [FRAME.png]   prints frame_ms=CPU per frame (best of a few batches);
 *                                                  writes the frame drawn when a PNG is named */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <cairo.h>

/* Loads a recorded scene into a fixed table of drawing steps, then replays the table into one
   bitmap again and again and reports the lowest CPU time per frame. The table and its count are
   file-wide: readScene fills them once, and drawFrame only reads them. PNGs are decoded while
   loading, so the timed frames contain drawing alone. One frame is drawn before the timing starts. */
enum { kMaxOps = 4096, kBatches = 5, kFramesPerBatch = 60 };

typedef enum { OpSave, OpRestore, OpClip, OpFill, OpImage } OpKind;

/* One step of the scene. Save and restore use only the kind; clip uses the matrix, rectangle and
   radius; fill adds the colour; image uses the matrix, rectangle, alpha and picture. */
typedef struct {
    OpKind kind;
    cairo_matrix_t matrix;
    double x, y, w, h, radius, r, g, b, alpha;
    cairo_surface_t* image;
} Op;

static Op ops[kMaxOps];
static int opCount;

static double cpuMs(void)
{
    struct timespec now;
    /* CPU time of the whole process, so time spent waiting while other programs run is not
       counted. */
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    /* The radius is held to half of the shorter side so that opposite corners meet but do not
       overlap: 100 x 20 with radius 16 is drawn with radius 10. */
    if (r > w / 2)
        r = w / 2;
    if (r > h / 2)
        r = h / 2;
    /* Starts without a current point; otherwise cairo would draw a line from the old one to the
       first arc. */
    cairo_new_sub_path(cr);
    /* With y pointing down, -pi/2 is the top of the circle. The arcs go clockwise from the top
       right corner, and cairo_arc adds the straight sides between them. */
    cairo_arc(cr, x + w - r, y + r, r, -1.5707963267948966, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5707963267948966);
    cairo_arc(cr, x + r, y + h - r, r, 1.5707963267948966, 3.141592653589793);
    cairo_arc(cr, x + r, y + r, r, 3.141592653589793, 4.71238898038469);
    cairo_close_path(cr);
}

static int readScene(const char* folder, int* width, int* height, double* scale)
{
    char path[4096];
    snprintf(path, sizeof(path), "%s/scene.txt", folder);
    FILE* file = fopen(path, "r");
    if (!file)
        return 0;
    double w = 0, h = 0;
    char word[16];
    /* The scene must open with the word size, a width, a height and a scale. The bitmap size is
       their product rounded to whole pixels: 390 at scale 3 gives 1170. */
    if (fscanf(file, "%15s %lf %lf %lf", word, &w, &h, scale) != 4 || strcmp(word, "size") != 0) {
        fclose(file);
        return 0;
    }
    *width = (int)(w * *scale + 0.5);
    *height = (int)(h * *scale + 0.5);
    while (opCount < kMaxOps && fscanf(file, "%15s", word) == 1) {
        Op* op = &ops[opCount];
        memset(op, 0, sizeof(*op));
        if (strcmp(word, "save") == 0) {
            op->kind = OpSave;
        } else if (strcmp(word, "restore") == 0) {
            op->kind = OpRestore;
        } else {
            cairo_matrix_t* m = &op->matrix;
            /* The file keeps the order of cairo_matrix_t's fields, with yx before xy; swapping
               those two would mirror any rotation. */
            if (fscanf(file, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &m->xx, &m->yx, &m->xy, &m->yy, &m->x0, &m->y0,
                    &op->x, &op->y, &op->w, &op->h)
                != 10)
                break;
            if (strcmp(word, "clip") == 0) {
                op->kind = OpClip;
                if (fscanf(file, "%lf", &op->radius) != 1)
                    break;
            } else if (strcmp(word, "fill") == 0) {
                op->kind = OpFill;
                if (fscanf(file, "%lf %lf %lf %lf %lf", &op->radius, &op->r, &op->g, &op->b, &op->alpha) != 5)
                    break;
            } else if (strcmp(word, "image") == 0) {
                char name[256];
                op->kind = OpImage;
                if (fscanf(file, "%lf %255s", &op->alpha, name) != 2)
                    break;
                snprintf(path, sizeof(path), "%s/%s", folder, name);
                op->image = cairo_image_surface_create_from_png(path);
                /* Cairo returns an error surface, not a null pointer, when a PNG cannot be loaded,
                   so the status is what tells. */
                if (cairo_surface_status(op->image) != CAIRO_STATUS_SUCCESS)
                    break;
            } else {
                break;
            }
        }
        /* Reached only when the step was read in full; every break above leaves it out of the
           count, so drawFrame never meets it. */
        ++opCount;
    }
    /* The loop normally ends when looking for another word hits the end of the file. Stopping with
       text still unread, as when the table is full, returns 0. */
    int complete = feof(file);
    fclose(file);
    return complete;
}

static void drawFrame(cairo_t* cr, double scale)
{
    /* Keeps the scale and the scene's clips from carrying over into the next frame, provided the
       scene's own saves and restores balance. */
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    /* Back to normal blending, or the steps below would erase instead of paint. */
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale, scale);
    for (int i = 0; i < opCount; ++i) {
        const Op* op = &ops[i];
        switch (op->kind) {
        case OpSave:
            cairo_save(cr);
            break;
        case OpRestore:
            cairo_restore(cr);
            break;
        case OpClip:
        case OpFill: {
            cairo_matrix_t saved;
            /* Only the path needs the step's matrix. Cairo stores path points already transformed,
               so putting the old matrix back leaves the shape in place. A save and restore pair
               would not do here, because the restore would also undo the clip. */
            cairo_get_matrix(cr, &saved);
            cairo_transform(cr, &op->matrix);
            roundedRect(cr, op->x, op->y, op->w, op->h, op->radius);
            cairo_set_matrix(cr, &saved);
            if (op->kind == OpClip) {
                cairo_clip(cr);
            } else {
                cairo_set_source_rgba(cr, op->r, op->g, op->b, op->alpha);
                cairo_fill(cr);
            }
            break;
        }
        case OpImage: {
            cairo_save(cr);
            cairo_transform(cr, &op->matrix);
            cairo_translate(cr, op->x, op->y);
            /* Stretches the picture to w by h: a 300-pixel PNG shown 100 wide is scaled by 1/3,
               which a scene scale of 3 brings back to one bitmap pixel per picture pixel. */
            cairo_scale(cr, op->w / cairo_image_surface_get_width(op->image),
                op->h / cairo_image_surface_get_height(op->image));
            cairo_set_source_surface(cr, op->image, 0, 0);
            cairo_paint_with_alpha(cr, op->alpha);
            cairo_restore(cr);
            break;
        }
        }
    }
    cairo_restore(cr);
}

int main(int argc, char** argv)
{
    int width = 0, height = 0;
    double scale = 1;
    /* The argument count is tested first, so argv[1] is read only when it exists. */
    if (argc < 2 || argc > 3 || !readScene(argv[1], &width, &height, &scale) || width <= 0 || height <= 0) {
        fprintf(stderr, "usage: cairo-repaint-floor SCENE_FOLDER [FRAME.png]\n");
        return 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    drawFrame(cr, scale); /* the first frame touches the bitmap's pages */
    double best = 1e300;
    unsigned sink = 0;
    for (int batch = 0; batch < kBatches; ++batch) {
        double start = cpuMs();
        for (int frame = 0; frame < kFramesPerBatch; ++frame) {
            drawFrame(cr, scale);
            cairo_surface_flush(surface);
            /* Reading a pixel after the flush, and printing the sum at the end, makes each frame's
               result count as used. */
            sink += cairo_image_surface_get_data(surface)[0];
        }
        double perFrame = (cpuMs() - start) / kFramesPerBatch;
        /* The lowest batch average is the one least disturbed by other activity. */
        if (perFrame < best)
            best = perFrame;
    }
    printf("frame_ms=%.3f ops=%d sink=%u\n", best, opCount, sink);
    if (argc == 3 && cairo_surface_write_to_png(surface, argv[2]) != CAIRO_STATUS_SUCCESS)
        fprintf(stderr, "cannot write %s\n", argv[2]);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}

/* The libvips side of the performance table, in-process: builds the same 4032 x 3024 RGBA photo as the
 * filter benchmarks (or the 3240 x 3240 PNG input, read as raw RGBA from a file), runs one operation on
 * memory images and prints the best wall time and the CPU time of that run:
 *
 *   vips-peer chain|gauss|gauss-equal|gauss15|resize|similarity|png|png-rgb [raw-rgba-file width height] [repeats]
 *
 * Output, one line:  <operation> wall_ms=<ms> cpu_ms=<ms> bytes=<output bytes> threads=<vips threads> [taps=<n>]
 * VIPS_CONCURRENCY in the environment sets the threads vips works with (all CPUs by default).
 * Operations: chain  brightness +0.1, contrast 1.2, saturation 1.3 (linear, linear, recomb, cast to uchar)
 *             gauss  gaussblur sigma 10 (integer precision, vips' default for uchar: a 35-tap mask)
 *             gauss-equal  the same with the mask as wide as ours, 2 * ceil(3 sigma) + 1 = 61 taps, still
 *                    integer (vips rounds its weights to about 9 bits, ours to 16)
 *             gauss15  the same at sigma 15 (the blemish touch-up's start)
 *             resize to 1080 wide
 *             png    pngsave to memory, compression 1 or VIPS_PNG_COMPRESSION from the environment (the raw
 *                    file gives the pixels)
 *             png-rgb  the same without the alpha band, for opaque pictures
 *             similarity  turned 7 degrees with bilinear interpolation (the crop screen's straightened result)
 * Each result is written to memory (vips_image_write_to_memory), so the whole pipeline really runs. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <vips/vips.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static double cpuMs(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

/* The filter benchmarks' photo: gradients with a little noise, opaque. */
static unsigned char* photo(int width, int height)
{
    unsigned char* pixels = malloc((size_t)width * height * 4);
    unsigned state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = pixels + ((size_t)y * width + x) * 4;
            state = state * 1664525u + 1013904223u;
            int noise = (int)(state >> 28) - 8;
            int r = x * 255 / width + noise, g = y * 255 / height + noise,
                b = (x + y) * 255 / (width + height) + noise;
            p[0] = (unsigned char)(r < 0 ? 0 : r > 255 ? 255 : r);
            p[1] = (unsigned char)(g < 0 ? 0 : g > 255 ? 255 : g);
            p[2] = (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
            p[3] = 255;
        }
    }
    return pixels;
}

/* Runs the operation once; returns the output size in bytes, or -1. */
/* The amplitude at which vips' mask ends so that it has 2 * ceil(3 sigma) + 1 taps, as ours: between the
 * last tap kept and the first one dropped. */
static double equalMinimumAmplitude(double sigma)
{
    double radius = ceil(3.0 * sigma) + 0.5;
    return exp(-radius * radius / (2.0 * sigma * sigma));
}

/* The taps of the mask gaussblur builds for these settings. */
static int gaussTaps(double sigma, double minimumAmplitude)
{
    VipsImage* mask = NULL;
    if (vips_gaussmat(&mask, sigma, minimumAmplitude, "separable", TRUE, "precision", VIPS_PRECISION_INTEGER, NULL))
        return -1;
    int taps = mask->Xsize;
    g_object_unref(mask);
    return taps;
}

static long long runOnce(const char* operation, VipsImage* in)
{
    VipsObject* context = VIPS_OBJECT(vips_image_new());
    VipsImage** t = (VipsImage**)vips_object_local_array(context, 8);
    long long bytes = -1;
    size_t length = 0;
    void* memory = NULL;
    if (!strcmp(operation, "chain")) {
        double one[4] = { 1, 1, 1, 1 }, brighter[4] = { 25.5, 25.5, 25.5, 0 };
        double gain[4] = { 1.2, 1.2, 1.2, 1 }, offset[4] = { -25.5, -25.5, -25.5, 0 };
        double s = 1.3, lr = 0.2125, lg = 0.7154, lb = 0.0721;
        VipsImage* matrix = vips_image_new_matrixv(4, 4, s + (1 - s) * lr, (1 - s) * lg, (1 - s) * lb, 0.0,
            (1 - s) * lr, s + (1 - s) * lg, (1 - s) * lb, 0.0, (1 - s) * lr, (1 - s) * lg, s + (1 - s) * lb, 0.0,
            0.0, 0.0, 0.0, 1.0);
        t[5] = matrix;
        if (!vips_linear(in, &t[0], one, brighter, 4, "uchar", TRUE, NULL)
            && !vips_linear(t[0], &t[1], gain, offset, 4, "uchar", TRUE, NULL) && !vips_recomb(t[1], &t[2], matrix, NULL)
            && !vips_cast(t[2], &t[3], VIPS_FORMAT_UCHAR, NULL))
            memory = vips_image_write_to_memory(t[3], &length);
    } else if (!strcmp(operation, "gauss")) {
        if (!vips_gaussblur(in, &t[0], 10.0, NULL))
            memory = vips_image_write_to_memory(t[0], &length);
    } else if (!strcmp(operation, "gauss-equal")) {
        if (!vips_gaussblur(in, &t[0], 10.0, "precision", VIPS_PRECISION_INTEGER, "min_ampl",
                equalMinimumAmplitude(10.0), NULL))
            memory = vips_image_write_to_memory(t[0], &length);
    } else if (!strcmp(operation, "gauss15")) {
        if (!vips_gaussblur(in, &t[0], 15.0, NULL))
            memory = vips_image_write_to_memory(t[0], &length);
    } else if (!strcmp(operation, "resize")) {
        if (!vips_resize(in, &t[0], 1080.0 / in->Xsize, NULL))
            memory = vips_image_write_to_memory(t[0], &length);
    } else if (!strcmp(operation, "similarity")) {
        VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
        if (!vips_similarity(in, &t[0], "angle", 7.0, "interpolate", bilinear, NULL))
            memory = vips_image_write_to_memory(t[0], &length);
        g_object_unref(bilinear);
    } else if (!strcmp(operation, "png") || !strcmp(operation, "png-rgb")) {
        const char* level = getenv("VIPS_PNG_COMPRESSION");
        int rgb = !strcmp(operation, "png-rgb");
        if ((!rgb || !vips_extract_band(in, &t[0], 0, "n", 3, NULL))
            && vips_pngsave_buffer(rgb ? t[0] : in, &memory, &length, "compression", level ? atoi(level) : 1, NULL))
            memory = NULL;
    }
    if (memory) {
        bytes = (long long)length;
        g_free(memory);
    }
    g_object_unref(context);
    return bytes;
}

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vips_error_exit(NULL);
    if (argc < 2) {
        fprintf(stderr,
            "usage: %s chain|gauss|gauss-equal|gauss15|resize|similarity|png|png-rgb [raw-rgba-file width height] [repeats]\n",
            argv[0]);
        return 2;
    }
    const char* operation = argv[1];
    int width = 4032, height = 3024, repeats = 3;
    unsigned char* pixels = NULL;
    if (argc >= 5) {
        width = atoi(argv[3]);
        height = atoi(argv[4]);
        pixels = malloc((size_t)width * height * 4);
        FILE* file = fopen(argv[2], "rb");
        if (!file || fread(pixels, 4, (size_t)width * height, file) != (size_t)width * height) {
            fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        fclose(file);
        if (argc >= 6)
            repeats = atoi(argv[5]);
    } else {
        pixels = photo(width, height);
        if (argc >= 3)
            repeats = atoi(argv[2]);
    }
    VipsImage* in = vips_image_new_from_memory(pixels, (size_t)width * height * 4, width, height, 4, VIPS_FORMAT_UCHAR);
    in->Type = VIPS_INTERPRETATION_sRGB;
    /* Not cached between runs: every repeat does the whole work. */
    vips_cache_set_max(0);
    double bestWall = -1, cpuOfBest = 0;
    long long bytes = -1;
    for (int i = 0; i < (repeats > 0 ? repeats : 1); ++i) {
        double wall0 = nowMs(), cpu0 = cpuMs();
        bytes = runOnce(operation, in);
        double wall = nowMs() - wall0, cpu = cpuMs() - cpu0;
        if (bytes < 0) {
            fprintf(stderr, "%s failed: %s\n", operation, vips_error_buffer());
            return 1;
        }
        if (bestWall < 0 || wall < bestWall) {
            bestWall = wall;
            cpuOfBest = cpu;
        }
    }
    printf("%s wall_ms=%.2f cpu_ms=%.2f bytes=%lld threads=%d", operation, bestWall, cpuOfBest, bytes,
        vips_concurrency_get());
    if (!strcmp(operation, "gauss"))
        printf(" taps=%d", gaussTaps(10.0, 0.2));
    else if (!strcmp(operation, "gauss-equal"))
        printf(" taps=%d", gaussTaps(10.0, equalMinimumAmplitude(10.0)));
    printf("\n");
    g_object_unref(in);
    free(pixels);
    vips_shutdown();
    return 0;
}

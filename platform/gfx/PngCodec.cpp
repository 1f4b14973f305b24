// PNG decoding with libpng. libpng reports errors by longjmp, so the libpng session runs in a function whose
// frame holds no C++ objects, with all state in a job struct that outlives the jump.

#include <algorithm>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cairo.h>
#include <png.h>

#include "platform/gfx/BoxDownscale.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/IntSize.h"
#include "platform/gfx/detail/Codecs.h"
#include "platform/gfx/detail/Parallel.h"
#include "platform/gfx/detail/PixelConversion.h"

namespace gfx {

static_assert(std::endian::native == std::endian::little, "pixel byte orders assume a little-endian machine");

namespace {

    constexpr size_t kErrorLength = 200;

    struct PngReadJob {
        std::span<const uint8_t> bytes;
        size_t offset { 0 };
        png_structp png { nullptr };
        png_infop info { nullptr };
        char error[kErrorLength] {};
        bool tooLarge { false };
        // Why the declared size was refused, when it was.
        std::optional<base::Error> refusal;
        png_uint_32 width { 0 };
        png_uint_32 height { 0 };
        bool hasAlpha { false };
        cairo_surface_t* surface { nullptr };
        png_bytep* rows { nullptr };
        // The stored size asked for, when smaller than the picture's own: its rows are shrunk as they are read.
        std::optional<IntSize> size;
        std::vector<uint8_t> row;
        std::unique_ptr<BoxDownscaler> shrinker;
    };

    void recordError(char* destination, const char* message)
    {
        std::strncpy(destination, message ? message : "unknown error", kErrorLength - 1);
        destination[kErrorLength - 1] = 0;
    }

    void readError(png_structp png, png_const_charp message)
    {
        auto* job = static_cast<PngReadJob*>(png_get_error_ptr(png));
        recordError(job->error, message);
        png_longjmp(png, 1);
    }

    void ignoreWarning(png_structp, png_const_charp)
    {
    }

    void readBytes(png_structp png, png_bytep out, size_t length)
    {
        auto* job = static_cast<PngReadJob*>(png_get_io_ptr(png));
        if (length > job->bytes.size() - job->offset)
            png_error(png, "the data ends early");
        std::memcpy(out, job->bytes.data() + job->offset, length);
        job->offset += length;
    }

    // The same budget as the other decoders: a few kilobytes of one flat colour can declare a hundred megapixels,
    // which would take seconds and gigabytes to inflate. Kept out of runPngRead, whose frame a longjmp crosses.
    bool withinPixelBudget(PngReadJob* job)
    {
        IntSize declared { int(std::min<png_uint_32>(job->width, INT32_MAX)),
            int(std::min<png_uint_32>(job->height, INT32_MAX)) };
        auto budget = detail::checkDeclaredPixels("PNG", declared, job->bytes.size());
        if (budget.hasValue())
            return true;
        job->tooLarge = true;
        job->refusal = budget.error();
        return false;
    }

    // Whether the picture is read a row at a time into the smaller size asked for; makes what that takes. A picture
    // stored in passes (interlaced) is read whole and shrunk afterwards.
    bool startShrinking(PngReadJob* job, bool interlaced)
    {
        if (!job->size || interlaced)
            return false;
        job->row.resize(size_t(job->width) * 4);
        uint8_t* data = cairo_image_surface_get_data(job->surface);
        job->shrinker = std::make_unique<BoxDownscaler>(IntSize { int(job->width), int(job->height) }, *job->size, data,
            size_t(cairo_image_surface_get_stride(job->surface)));
        return true;
    }

    void shrinkRow(PngReadJob* job)
    {
        if (job->hasAlpha)
            detail::premultiplyBGRARow(job->row.data(), int(job->width));
        job->shrinker->addRow(job->row.data());
    }

    // Fills job->surface with BGRA rows (straight alpha; premultiplied when shrunk while read); false on any error.
    bool runPngRead(PngReadJob* job)
    {
        png_structp png = job->png;
        png_infop info = job->info;
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_set_read_fn(png, job, readBytes);
        png_read_info(png, info);
        int bitDepth, colorType, interlace;
        png_get_IHDR(png, info, &job->width, &job->height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
        if (!withinPixelBudget(job))
            return false;
        bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS);
        job->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || hasTransparency;
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (hasTransparency)
            png_set_tRNS_to_alpha(png);
        if (bitDepth == 16)
            png_set_strip_16(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_bgr(png);
        if (!job->hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != size_t(job->width) * 4) {
            recordError(job->error, "unexpected row layout");
            return false;
        }
        if (job->size && (job->size->width > int(job->width) || job->size->height > int(job->height))) {
            recordError(job->error, "asked to enlarge the picture");
            return false;
        }
        if (job->size && job->size->width == int(job->width) && job->size->height == int(job->height))
            job->size.reset();
        bool interlaced = interlace != PNG_INTERLACE_NONE;
        bool shrinking = job->size && !interlaced;
        job->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, shrinking ? job->size->width : int(job->width),
            shrinking ? job->size->height : int(job->height));
        if (cairo_surface_status(job->surface) != CAIRO_STATUS_SUCCESS) {
            job->tooLarge = true;
            recordError(job->error, "cannot allocate the image");
            return false;
        }
        if (startShrinking(job, interlaced)) {
            for (png_uint_32 y = 0; y < job->height; ++y) {
                png_read_row(png, job->row.data(), nullptr);
                shrinkRow(job);
            }
            return true;
        }
        uint8_t* data = cairo_image_surface_get_data(job->surface);
        int stride = cairo_image_surface_get_stride(job->surface);
        job->rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * job->height));
        for (png_uint_32 y = 0; y < job->height; ++y)
            job->rows[y] = data + size_t(y) * stride;
        png_read_image(png, job->rows);
        // The end chunks carry nothing we use; not reading them keeps files with a missing IEND readable.
        return true;
    }

} // namespace

namespace detail {

    base::Expected<Ref<Image>> decodePng(std::span<const uint8_t> bytes, double scale, std::optional<IntSize> size)
    {
        PngReadJob job;
        job.bytes = bytes;
        job.size = size;
        job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, readError, ignoreWarning);
        if (!job.png)
            return base::makeError(base::ErrorCode::Decode, "cannot start the PNG decoder");
        job.info = png_create_info_struct(job.png);
        bool decoded = job.info && runPngRead(&job);
        if (job.rows)
            png_free(job.png, job.rows);
        png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
        if (!decoded) {
            if (job.surface)
                cairo_surface_destroy(job.surface);
            if (job.refusal)
                return *job.refusal;
            return base::makeError(
                job.tooLarge ? base::ErrorCode::TooLarge : base::ErrorCode::Decode, std::string("PNG: ") + job.error);
        }
        if (job.hasAlpha && !job.shrinker) {
            uint8_t* data = cairo_image_surface_get_data(job.surface);
            int stride = cairo_image_surface_get_stride(job.surface);
            int width = int(job.width);
            parallelFor(int(job.height), width, [&](int begin, int end) {
                for (int y = begin; y < end; ++y)
                    premultiplyBGRARow(data + size_t(y) * stride, width);
            });
        }
        cairo_surface_mark_dirty(job.surface);
        pixelsDecoded.add(uint64_t(cairo_image_surface_get_width(job.surface))
            * uint64_t(cairo_image_surface_get_height(job.surface)));
        auto image = Image::adoptSurface(job.surface, scale, ImageOrientation::Up, job.hasAlpha);
        if (job.size && !job.shrinker)
            return shrunkTo(image, *job.size, scale);
        return image;
    }

} // namespace detail

} // namespace gfx

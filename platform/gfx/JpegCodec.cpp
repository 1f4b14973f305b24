// JPEG decoding and encoding with libjpeg-turbo. Its errors arrive through a longjmp out of error_exit, so
// the libjpeg sessions run in functions whose frames hold no C++ objects; state lives in job structs.

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <cairo.h>
#include <jpeglib.h>
// After jpeglib.h, whose configuration decides which messages jerror.h declares.
#include <jerror.h>

#include "platform/gfx/BoxDownscale.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/detail/Codecs.h"

namespace gfx {

static_assert(std::endian::native == std::endian::little, "pixel byte orders assume a little-endian machine");

namespace {

    // Progressive files show a handful of scans (ten for the usual script, a few dozen at most from encoders
    // that tune them); each scan is another pass over every coefficient, so a file of thousands is refused.
    constexpr int kMaxScans = 100;

    struct JpegErrorManager {
        jpeg_error_mgr manager;
        jmp_buf jump;
        char message[JMSG_LENGTH_MAX] {};
        // Damaged or cut-short scan data only makes libjpeg warn and fill the rest with grey; we refuse it.
        bool damaged { false };
        // Bytes between the last scan and the end marker harm no pixel; before that they are damage.
        bool allRowsRead { false };
    };

    bool isDamageWarning(int code, bool allRowsRead)
    {
        switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
#if JPEG_LIB_VERSION >= 70 || defined(C_ARITH_CODING_SUPPORTED) || defined(D_ARITH_CODING_SUPPORTED)
        case JWRN_ARITH_BAD_CODE:
#endif
        case JWRN_MUST_RESYNC:
            return true;
        case JWRN_EXTRANEOUS_DATA:
            return !allRowsRead;
        default:
            return false;
        }
    }

    void errorExit(j_common_ptr info)
    {
        auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
        (*info->err->format_message)(info, errors->message);
        std::longjmp(errors->jump, 1);
    }

    void emitMessage(j_common_ptr info, int level)
    {
        auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
        if (level < 0 && !errors->damaged && isDamageWarning(info->err->msg_code, errors->allRowsRead)) {
            errors->damaged = true;
            (*info->err->format_message)(info, errors->message);
        }
    }

    void checkScanCount(j_common_ptr info)
    {
        auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
        if (decompress->input_scan_number > kMaxScans) {
            auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
            std::snprintf(errors->message, sizeof(errors->message), "more than %d scans", kMaxScans);
            std::longjmp(errors->jump, 1);
        }
    }

    void silence(j_common_ptr)
    {
    }

    struct JpegReadJob {
        std::span<const uint8_t> bytes;
        jpeg_decompress_struct info {};
        JpegErrorManager errors;
        jpeg_progress_mgr progress {};
        // A size refused before decoding, with its own message.
        std::optional<base::Error> refusal;
        bool tooLarge { false };
        bool cmyk { false };
        int orientation { 1 };
        // The stored size wanted of a picture of the given size and EXIF orientation; its own size when unset.
        std::function<IntSize(IntSize, int)> sizeFor;
        bool shrunk { false };
        // Held here, not on the reading frame, which a fatal libjpeg error leaves by longjmp.
        std::optional<BoxDownscaler> downscaler;
        cairo_surface_t* surface { nullptr };
        JSAMPLE* scratch { nullptr };
    };

    void convertCmykRow(const JSAMPLE* cmyk, uint32_t* out, int width, bool inverted)
    {
        for (int x = 0; x < width; ++x) {
            unsigned c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            // Inverted (Adobe) values are the amounts of light left: red = (1 - C)(1 - K) = c' * k'.
            unsigned r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }

    // libjpeg caps each side at 65500, so the declared size always fits an IntSize.
    bool admitDeclaredSize(JpegReadJob* job)
    {
        IntSize declared { int(job->info.image_width), int(job->info.image_height) };
        auto check = detail::checkDeclaredPixels("JPEG", declared, job->bytes.size());
        if (!check.hasValue())
            job->refusal = check.error();
        return check.hasValue();
    }

    bool runJpegRead(JpegReadJob* job)
    {
        jpeg_decompress_struct* info = &job->info;
        if (setjmp(job->errors.jump))
            return false;
        jpeg_create_decompress(info);
        jpeg_mem_src(info, job->bytes.data(), static_cast<unsigned long>(job->bytes.size()));
        jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
        job->progress.progress_monitor = checkScanCount;
        info->progress = &job->progress;
        if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || job->errors.damaged)
            return false;
        if (!admitDeclaredSize(job))
            return false;
        for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next) {
            if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6
                && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
                job->orientation = detail::exifOrientation({ marker->data + 6, marker->data_length - 6 });
                break;
            }
        }
        job->cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
        info->out_color_space = job->cmyk ? JCS_CMYK : JCS_EXT_BGRA;
        jpeg_start_decompress(info);
        // Multi-scan files read all their scans here, so damage in any of them shows before a row is out.
        if (job->errors.damaged)
            return false;
        int width = int(info->output_width), height = int(info->output_height);
        IntSize size = job->sizeFor ? job->sizeFor({ width, height }, job->orientation) : IntSize { width, height };
        job->shrunk = size != IntSize { width, height };
        job->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
        if (cairo_surface_status(job->surface) != CAIRO_STATUS_SUCCESS) {
            job->tooLarge = true;
            std::snprintf(job->errors.message, sizeof(job->errors.message), "cannot allocate the image");
            return false;
        }
        uint8_t* data = cairo_image_surface_get_data(job->surface);
        int stride = cairo_image_surface_get_stride(job->surface);
        auto rowBuffer = [&] {
            return static_cast<JSAMPLE*>(
                (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, size_t(width) * 4));
        };
        if (job->cmyk)
            job->scratch = rowBuffer();
        if (job->shrunk) {
            // Each row is averaged into the smaller picture as it is read, so the whole one is never held (a
            // fresh picture of a camera's size costs more to lay out in memory than to average down).
            auto& downscaler = job->downscaler.emplace(IntSize { width, height }, size, data, size_t(stride));
            JSAMPLE* row = rowBuffer();
            while (info->output_scanline < info->output_height) {
                JSAMPROW read = job->cmyk ? job->scratch : row;
                if (jpeg_read_scanlines(info, &read, 1) != 1)
                    return false;
                if (job->cmyk)
                    convertCmykRow(job->scratch, reinterpret_cast<uint32_t*>(row), width, info->saw_Adobe_marker);
                if (job->errors.damaged)
                    return false;
                downscaler.addRow(row);
            }
            job->errors.allRowsRead = true;
            jpeg_finish_decompress(info);
            return !job->errors.damaged;
        }
        while (info->output_scanline < info->output_height) {
            int y = int(info->output_scanline);
            JSAMPROW row = job->cmyk ? job->scratch : data + size_t(y) * stride;
            if (jpeg_read_scanlines(info, &row, 1) != 1)
                return false;
            if (job->cmyk)
                convertCmykRow(job->scratch, reinterpret_cast<uint32_t*>(data + size_t(y) * stride), width,
                    info->saw_Adobe_marker);
            if (job->errors.damaged)
                return false;
        }
        job->errors.allRowsRead = true;
        jpeg_finish_decompress(info);
        return !job->errors.damaged;
    }

    struct JpegWriteJob {
        jpeg_compress_struct info {};
        JpegErrorManager errors;
        cairo_surface_t* surface { nullptr };
        int quality { 80 };
        unsigned char* buffer { nullptr };
        unsigned long size { 0 };
    };

    bool runJpegWrite(JpegWriteJob* job)
    {
        jpeg_compress_struct* info = &job->info;
        if (setjmp(job->errors.jump))
            return false;
        jpeg_create_compress(info);
        jpeg_mem_dest(info, &job->buffer, &job->size);
        info->image_width = JDIMENSION(cairo_image_surface_get_width(job->surface));
        info->image_height = JDIMENSION(cairo_image_surface_get_height(job->surface));
        // Premultiplied pixels read as colour over black, which is what dropping alpha should show.
        info->input_components = 4;
        info->in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(info);
        jpeg_set_quality(info, job->quality, TRUE);
        jpeg_start_compress(info, TRUE);
        uint8_t* data = cairo_image_surface_get_data(job->surface);
        int stride = cairo_image_surface_get_stride(job->surface);
        while (info->next_scanline < info->image_height) {
            JSAMPROW row = data + size_t(info->next_scanline) * stride;
            jpeg_write_scanlines(info, &row, 1);
        }
        jpeg_finish_compress(info);
        return true;
    }

    ImageOrientation orientationFromExif(int value)
    {
        switch (value) {
        case 2:
            return ImageOrientation::UpMirrored;
        case 3:
            return ImageOrientation::Down;
        case 4:
            return ImageOrientation::DownMirrored;
        case 5:
            return ImageOrientation::LeftMirrored;
        case 6:
            return ImageOrientation::Right;
        case 7:
            return ImageOrientation::RightMirrored;
        case 8:
            return ImageOrientation::Left;
        default:
            return ImageOrientation::Up;
        }
    }

} // namespace

namespace detail {

    int exifOrientation(std::span<const uint8_t> tiff)
    {
        if (tiff.size() < 8)
            return 1;
        bool little;
        if (tiff[0] == 'I' && tiff[1] == 'I')
            little = true;
        else if (tiff[0] == 'M' && tiff[1] == 'M')
            little = false;
        else
            return 1;
        auto read16 = [&](size_t at) -> unsigned {
            return little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1];
        };
        auto read32 = [&](size_t at) -> uint32_t {
            return little ? uint32_t(read16(at)) | (uint32_t(read16(at + 2)) << 16)
                          : (uint32_t(read16(at)) << 16) | uint32_t(read16(at + 2));
        };
        if (read16(2) != 42)
            return 1;
        uint32_t ifd = read32(4);
        if (ifd > tiff.size() || tiff.size() - ifd < 2)
            return 1;
        unsigned count = read16(ifd);
        for (unsigned i = 0; i < count; ++i) {
            size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
            if (entry + 12 > tiff.size())
                return 1;
            // Tag 0x0112, type SHORT, one value stored in the entry itself.
            if (read16(entry) == 0x0112 && read16(entry + 2) == 3) {
                unsigned value = read16(entry + 8);
                return value >= 1 && value <= 8 ? int(value) : 1;
            }
        }
        return 1;
    }

    base::Expected<Ref<Image>> decodeJpeg(std::span<const uint8_t> bytes, double scale, std::optional<Size> largest)
    {
        JpegReadJob job;
        job.bytes = bytes;
        if (largest) {
            job.sizeFor = [scale, largest](IntSize natural, int orientation) {
                return sizeUnder(natural, scale, orientationFromExif(orientation), *largest);
            };
        }
        job.info.err = jpeg_std_error(&job.errors.manager);
        job.errors.manager.error_exit = errorExit;
        job.errors.manager.emit_message = emitMessage;
        job.errors.manager.output_message = silence;
        bool decoded = runJpegRead(&job);
        jpeg_destroy_decompress(&job.info);
        if (!decoded) {
            if (job.surface)
                cairo_surface_destroy(job.surface);
            if (job.refusal)
                return *job.refusal;
            return base::makeError(job.tooLarge ? base::ErrorCode::TooLarge : base::ErrorCode::Decode,
                std::string("JPEG: ") + (job.errors.message[0] ? job.errors.message : "damaged data"));
        }
        cairo_surface_mark_dirty(job.surface);
        // Made smaller, it is at scale 1 as keptWithin makes it.
        return Image::adoptSurface(job.surface, job.shrunk ? 1 : scale, orientationFromExif(job.orientation), false);
    }

} // namespace detail

base::Expected<std::vector<uint8_t>> encodeJpeg(const Image& source, double quality)
{
    Ref<Image> image = source.redrawnUpright();
    JpegWriteJob job;
    auto held = image->heldSurface();
    job.surface = held.get();
    job.quality = std::clamp(int(std::lround(quality * 100)), 1, 100);
    job.info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = errorExit;
    job.errors.manager.output_message = silence;
    bool encoded = runJpegWrite(&job);
    jpeg_destroy_compress(&job.info);
    std::vector<uint8_t> output;
    if (encoded)
        output.assign(job.buffer, job.buffer + job.size);
    std::free(job.buffer);
    if (!encoded)
        return base::makeError(base::ErrorCode::Encode, std::string("JPEG: ") + job.errors.message);
    return output;
}

} // namespace gfx

/*
 * Measures how fast and how small the program's own PNG encoder works, set against vips on the
 * same pixels. pngRow encodes one large drawn picture in this process, dumps its raw RGBA to the
 * work folder for the vips peer, and prints rows with goals, then rows for information only. The
 * one-thread figures come from child processes, whose output fromOutput turns back into numbers;
 * pngEncodeMain prints a line in that format. printAppPictures repeats the comparison on a
 * collage, a flat drawing and a sticker.
 */
#include <cmath>
#include <cstdio>
#include <fstream>

#include <cairo.h>

#include "bench/support/BenchPictures.h"
#include "bench/table/TableSupport.h"
#include "platform/base/Bundle.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"

namespace table {

namespace {

    // The row titles spell out 3240x3240 and the raw file is named after it, so those strings must
    // change along with this value. As raw RGBA the picture takes 3240 * 3240 * 4 = 41,990,400
    // bytes.
    constexpr int kSide = 3240;

    Ref<gfx::Image> picture()
    {
        // Drawn on the first call and kept for the life of the process, so the encoder here and
        // the raw dump for vips get the same pixels.
        static Ref<gfx::Image> image = benchsupport::drawPicture(kSide, kSide, true);
        return image;
    }

    struct Encode {
        Timing timing;
        double bytes { 0 };
    };

    Encode encodeOurs()
    {
        size_t bytes = 0;
        Timing timing = best(3, [&] { bytes = gfx::encodePng(*picture()).value().size(); });
        return { timing, double(bytes) };
    }

    // A child that gave no result and one whose output lacks any of the three fields both come
    // back as nullopt, so callers have one case to check.
    std::optional<Encode> fromOutput(const std::optional<ChildResult>& child)
    {
        if (!child)
            return std::nullopt;
        auto wall = field(child->output, "wall_ms");
        auto cpu = field(child->output, "cpu_ms");
        auto bytes = field(child->output, "bytes");
        if (!wall || !cpu || !bytes)
            return std::nullopt;
        // The inner braces fill Timing by position, wall before CPU.
        return Encode { { *wall, *cpu }, *bytes };
    }

    // Wall, CPU and size of ours against vips (its compression level 1), both in-process on the same number of
    // threads. The goal is a ratio: no more CPU than vips for a file no larger than vips'.
    void printEncodes(const std::string& threads, const Encode& ours, const Encode& vips, bool withGoals)
    {
        std::string work = "PNG encode 3240x3240, " + threads + ": ";
        std::string peer = format(" vips c=1, %.0f KB", vips.bytes / 1024);
        std::string size = format(", %.0f KB", ours.bytes / 1024);
        // Without goals the last argument is true whatever the figures. With them, 220 ms against
        // vips' 200 ms is a ratio of 1.1 and passes, while 240 ms is 1.2 and does not.
        printRow(work + "wall", format("%.0f ms", ours.timing.wallMs) + size,
            format("%.0f ms", vips.timing.wallMs) + peer, ours.timing.wallMs / vips.timing.wallMs,
            withGoals ? "about vips' wall (<= 1.15x)" : "information",
            !withGoals || ours.timing.wallMs <= 1.15 * vips.timing.wallMs);
        // Size is part of the CPU goal, so an encoder that saves time by compressing less does not
        // meet it.
        printRow(work + "CPU", format("%.0f ms", ours.timing.cpuMs) + size, format("%.0f ms", vips.timing.cpuMs) + peer,
            ours.timing.cpuMs / vips.timing.cpuMs, withGoals ? "<= vips' CPU, file no larger (<= 1x)" : "information",
            !withGoals || (ours.timing.cpuMs <= vips.timing.cpuMs && ours.bytes <= vips.bytes));
        printRow(work + "size", format("%.0f KB", ours.bytes / 1024), format("%.0f KB vips c=1", vips.bytes / 1024),
            ours.bytes / vips.bytes, withGoals ? "no larger than vips'" : "information",
            !withGoals || ours.bytes <= vips.bytes);
    }

    // A caption in white with a black outline, centred at `baseline`.
    void caption(cairo_t* cr, const char* text, double size, double width, double baseline)
    {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        // Centres the ink, not the advance: x_bearing is the gap from the origin to the first ink.
        // With width 2160, an ink width of 1000 and a bearing of 10, the origin is 570 and the ink
        // runs from 580 to 1580.
        cairo_move_to(cr, (width - extents.width) / 2 - extents.x_bearing, baseline);
        cairo_text_path(cr, text);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Keeps the path, which a plain cairo_fill would clear, for the outline below.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The stroke straddles the glyph edge, so half its width covers the white fill: at size
        // 120 it is 6 wide, 3 of that inside the letter.
        cairo_set_line_width(cr, size / 20);
        cairo_stroke(cr);
    }

    Ref<gfx::Image> adopt(cairo_surface_t* surface, bool withAlpha)
    {
        // Cairo may hold back drawing, so it has to be flushed before the pixels are read outside
        // cairo.
        cairo_surface_flush(surface);
        return gfx::Image::adoptSurface(surface, 1, gfx::ImageOrientation::Up, withAlpha);
    }

    // Four of the bundle's stock photos enlarged into a 2160 x 2160 collage, with a caption.
    std::optional<Ref<gfx::Image>> photoCollage()
    {
        std::vector<Ref<gfx::Image>> photos;
        for (const char* name : { "stock_1", "stock_10", "stock_11", "stock_12" }) {
            // A missing or undecodable photo ends the function here, before any cairo object
            // exists that would need releasing.
            auto path = base::Bundle::main().pathForResource(name, "jpg", "content/stock");
            if (!path)
                return std::nullopt;
            auto photo = gfx::decodeImageFile(*path);
            if (!photo.hasValue())
                return std::nullopt;
            photos.push_back(photo.value());
        }
        constexpr int side = 2160;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (size_t i = 0; i < photos.size(); ++i) {
            cairo_save(cr);
            // Photos 0 to 3 land at (0, 0), (1080, 0), (0, 1080) and (1080, 1080). The translation
            // comes before the scale so that these offsets stay in collage pixels.
            cairo_translate(cr, double(i % 2) * side / 2, double(i / 2) * side / 2);
            // Each axis has its own factor, so a photo fills its 1080 x 1080 tile exactly and is
            // stretched if it is not square: 540 x 720 is scaled by 2 and 1.5.
            cairo_scale(cr, side / 2.0 / photos[i]->pixelWidth(), side / 2.0 / photos[i]->pixelHeight());
            cairo_set_source_surface(cr, photos[i]->cairoSurface(), 0, 0);
            cairo_paint(cr);
            // Drops this tile's transform, which would otherwise add to the next one's and shift
            // the caption too.
            cairo_restore(cr);
        }
        caption(cr, "WEEKEND TRIP", 120, side, 180);
        cairo_destroy(cr);
        return adopt(surface, false);
    }

    // Flat colours and two lines of outlined text, 1080 x 1080.
    Ref<gfx::Image> flatMeme()
    {
        constexpr int side = 1080;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 0.82, 0.25);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.23);
        cairo_rectangle(cr, 0, 700, side, side - 700);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.91, 0.31, 0.22);
        // The disc spans y 260 to 580, between the upper caption and the dark band that starts at
        // 700.
        cairo_arc(cr, side / 2.0, 420, 160, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        caption(cr, "WHEN THE BUILD", 96, side, 170);
        caption(cr, "FINALLY PASSES", 96, side, 980);
        cairo_destroy(cr);
        return adopt(surface, false);
    }

    // The first face sticker of the bundle drawn at 1024 x 1024 on transparency.
    std::optional<Ref<gfx::Image>> sticker()
    {
        auto paths = base::Bundle::main().pathsForResources("svg", "content/stickers/faces");
        if (paths.empty())
            return std::nullopt;
        std::vector<uint8_t> svg = readFile(paths.front());
        auto image = gfx::renderSvg(svg, { 1024, 1024 }, int64_t(1024) * 1024);
        if (!image.hasValue())
            return std::nullopt;
        return image.value();
    }

    // CPU and size of ours and of vips (compression 1, without the alpha band for opaque pictures) on the
    // kinds of picture the app saves, so that what the big row gains does not cost real saves their size.
    void printAppPictures()
    {
        struct Picture {
            const char* name;
            std::optional<Ref<gfx::Image>> image;
        };
        Picture pictures[] = {
            { "photo collage 2160", photoCollage() },
            { "flat meme 1080", flatMeme() },
            { "sticker 1024", sticker() },
        };
        for (const Picture& picture : pictures) {
            std::string work = std::string("PNG encode ") + picture.name + ": CPU";
            if (!picture.image) {
                // A picture that could not be made still gets a row, marked as not met, so its
                // absence shows in the table.
                printRow(work, "-", "-", NAN, "no picture in the bundle", false);
                continue;
            }
            const gfx::Image& image = **picture.image;
            size_t bytes = 0;
            Timing ours = best(3, [&] { bytes = gfx::encodePng(image).value().size(); });
            // Each picture overwrites the same file, so the peer has to finish with it before the
            // next turn of the loop.
            std::filesystem::path raw = workFolder() / "png-picture.rgba";
            {
                // The block frees the pixel copy before the peer starts. The file is bare pixels
                // without a header, which is why width and height go along as arguments.
                std::vector<uint8_t> rgba = image.toRGBA(gfx::AlphaFormat::Straight);
                std::ofstream(raw, std::ios::binary)
                    .write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
            }
            auto vips = fromOutput(vipsPeer({ image.hasAlpha() ? "png" : "png-rgb", raw.string(),
                std::to_string(image.pixelWidth()), std::to_string(image.pixelHeight()), "3" }));
            if (!vips) {
                printRow(work, format("%.1f ms", ours.cpuMs), "-", NAN, "", false);
                continue;
            }
            printRow(work, format("%.1f ms", ours.cpuMs) + format(", %.0f KB", double(bytes) / 1024),
                format("%.1f ms", vips->timing.cpuMs) + format(" vips c=1, %.0f KB", vips->bytes / 1024),
                ours.cpuMs / vips->timing.cpuMs, "information", true);
            printRow(std::string("PNG encode ") + picture.name + ": size", format("%.0f KB", double(bytes) / 1024),
                format("%.0f KB vips c=1", vips->bytes / 1024), double(bytes) / vips->bytes, "information", true);
        }
    }

} // namespace

int pngEncodeMain()
{
    Encode ours = encodeOurs();
    // The keys wall_ms, cpu_ms and bytes must match the names fromOutput looks up; threads is not
    // read there.
    std::printf("png wall_ms=%.2f cpu_ms=%.2f bytes=%.0f threads=%zu\n", ours.timing.wallMs, ours.timing.cpuMs,
        ours.bytes, base::parallelForThreadCount());
    return 0;
}

void pngRow(const std::string& self)
{
    Encode ours = encodeOurs();
    std::filesystem::path raw = workFolder() / "png-3240.rgba";
    {
        // PNG stores colour not multiplied by alpha, hence the straight format. The block releases
        // this copy of about 42 MB before any child runs.
        std::vector<uint8_t> rgba = picture()->toRGBA(gfx::AlphaFormat::Straight);
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
    }
    // vips works on as many threads as our encoder may; and both on one thread, ours in a child process whose
    // pool has one thread, so that parallelFor runs on the caller alone.
    size_t threads = base::parallelForThreadCount();
    std::string side = std::to_string(kSide);
    auto vips = fromOutput(
        vipsPeer({ "png", raw.string(), side, side, "3" }, { "VIPS_CONCURRENCY=" + std::to_string(threads) }));
    // Without a vips result there is nothing to compare with, so the one-thread rows and the app
    // pictures are left out as well.
    if (!vips) {
        printRow("PNG encode 3240x3240: wall", format("%.0f ms", ours.timing.wallMs), "-", NAN, "", false);
        return;
    }
    printEncodes(format("%.0f threads", double(threads)), ours, *vips, true);
    // vips at zlib's default level, whose file is nearer ours in size.
    auto vipsSix = fromOutput(vipsPeer({ "png", raw.string(), side, side, "3" },
        { "VIPS_CONCURRENCY=" + std::to_string(threads), "VIPS_PNG_COMPRESSION=6" }));
    // This comparison is extra, so a failed run just omits the row.
    if (vipsSix)
        printRow(format("PNG encode 3240x3240, %.0f threads: CPU", double(threads)),
            format("%.0f ms", ours.timing.cpuMs) + format(", %.0f KB", ours.bytes / 1024),
            format("%.0f ms", vipsSix->timing.cpuMs) + format(" vips c=6, %.0f KB", vipsSix->bytes / 1024),
            ours.timing.cpuMs / vipsSix->timing.cpuMs, "information", true);
    auto vipsOne = fromOutput(vipsPeer({ "png", raw.string(), side, side, "3" }, { "VIPS_CONCURRENCY=1" }));
    ChildResult oursOneChild = runChild({ self, "--png-encode" }, { "VANTOR_THREADS=1" });
    // Output of a failed child is dropped unread, so figures from a broken run cannot reach the
    // table.
    auto oursOne = fromOutput(oursOneChild.ok ? std::optional(oursOneChild) : std::nullopt);
    // The rows are ratios, so both sides are needed. They carry no goals.
    if (vipsOne && oursOne)
        printEncodes("1 thread", *oursOne, *vipsOne, false);
    printAppPictures();
}

} // namespace table

#include <cmath>
#include <cstdio>
#include <fstream>

#include "bench/support/BenchPictures.h"
#include "bench/table/TableSupport.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace table {

namespace {

    constexpr int kSide = 3240;

    Ref<gfx::Image> picture()
    {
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

    std::optional<Encode> fromOutput(const std::optional<ChildResult>& child)
    {
        if (!child)
            return std::nullopt;
        auto wall = field(child->output, "wall_ms");
        auto cpu = field(child->output, "cpu_ms");
        auto bytes = field(child->output, "bytes");
        if (!wall || !cpu || !bytes)
            return std::nullopt;
        return Encode { { *wall, *cpu }, *bytes };
    }

    // Wall, CPU and size of ours against vips (its compression level 1), both in-process on the same number of
    // threads. The goal is a ratio: no more CPU than vips for a file no larger than vips'.
    void printEncodes(const std::string& threads, const Encode& ours, const Encode& vips, bool withGoals)
    {
        std::string work = "PNG encode 3240x3240, " + threads + ": ";
        std::string peer = format(" vips c=1, %.0f KB", vips.bytes / 1024);
        std::string size = format(", %.0f KB", ours.bytes / 1024);
        printRow(work + "wall", format("%.0f ms", ours.timing.wallMs) + size,
            format("%.0f ms", vips.timing.wallMs) + peer, ours.timing.wallMs / vips.timing.wallMs,
            withGoals ? "about vips' wall (<= 1.15x)" : "information",
            !withGoals || ours.timing.wallMs <= 1.15 * vips.timing.wallMs);
        printRow(work + "CPU", format("%.0f ms", ours.timing.cpuMs) + size, format("%.0f ms", vips.timing.cpuMs) + peer,
            ours.timing.cpuMs / vips.timing.cpuMs, withGoals ? "<= vips' CPU, file no larger (<= 1x)" : "information",
            !withGoals || (ours.timing.cpuMs <= vips.timing.cpuMs && ours.bytes <= vips.bytes));
        printRow(work + "size", format("%.0f KB", ours.bytes / 1024), format("%.0f KB vips c=1", vips.bytes / 1024),
            ours.bytes / vips.bytes, withGoals ? "no larger than vips'" : "information",
            !withGoals || ours.bytes <= vips.bytes);
    }

} // namespace

int pngEncodeMain()
{
    Encode ours = encodeOurs();
    std::printf("png wall_ms=%.2f cpu_ms=%.2f bytes=%.0f threads=%zu\n", ours.timing.wallMs, ours.timing.cpuMs,
        ours.bytes, base::parallelForThreadCount());
    return 0;
}

void pngRow(const std::string& self)
{
    Encode ours = encodeOurs();
    std::filesystem::path raw = workFolder() / "png-3240.rgba";
    {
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
    if (!vips) {
        printRow("PNG encode 3240x3240: wall", format("%.0f ms", ours.timing.wallMs), "-", NAN, "", false);
        return;
    }
    printEncodes(format("%.0f threads", double(threads)), ours, *vips, true);
    // vips at zlib's default level, whose file is nearer ours in size.
    auto vipsSix = fromOutput(vipsPeer({ "png", raw.string(), side, side, "3" },
        { "VIPS_CONCURRENCY=" + std::to_string(threads), "VIPS_PNG_COMPRESSION=6" }));
    if (vipsSix)
        printRow(format("PNG encode 3240x3240, %.0f threads: CPU", double(threads)),
            format("%.0f ms", ours.timing.cpuMs) + format(", %.0f KB", ours.bytes / 1024),
            format("%.0f ms", vipsSix->timing.cpuMs) + format(" vips c=6, %.0f KB", vipsSix->bytes / 1024),
            ours.timing.cpuMs / vipsSix->timing.cpuMs, "information", true);
    auto vipsOne = fromOutput(vipsPeer({ "png", raw.string(), side, side, "3" }, { "VIPS_CONCURRENCY=1" }));
    ChildResult oursOneChild = runChild({ self, "--png-encode" }, { "VANTOR_THREADS=1" });
    auto oursOne = fromOutput(oursOneChild.ok ? std::optional(oursOneChild) : std::nullopt);
    if (vipsOne && oursOne)
        printEncodes("1 thread", *oursOne, *vipsOne, false);
}

} // namespace table

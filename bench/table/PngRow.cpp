#include <cmath>
#include <fstream>

#include "bench/support/BenchPictures.h"
#include "bench/table/TableSupport.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace table {

void pngRow()
{
    auto picture = benchsupport::drawPicture(3240, 3240, true);
    size_t ourBytes = 0;
    Timing ours = best(3, [&] { ourBytes = gfx::encodePng(*picture).value().size(); });
    std::filesystem::path raw = workFolder() / "png-3240.rgba";
    {
        std::vector<uint8_t> rgba = picture->toRGBA(gfx::AlphaFormat::Straight);
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
    }
    auto peer = vipsPeer({ "png", raw.string(), "3240", "3240", "3" });
    if (!peer) {
        printRow("PNG encode 3240x3240: wall", format("%.0f ms", ours.wallMs), "-", NAN, "", false);
        return;
    }
    double peerWall = *field(peer->output, "wall_ms"), peerCpu = *field(peer->output, "cpu_ms");
    double peerBytes = *field(peer->output, "bytes");
    printRow("PNG encode 3240x3240: wall", format("%.0f ms", ours.wallMs), format("%.0f ms vips", peerWall),
        ours.wallMs / peerWall, "about vips' wall (<= 1.15x)", ours.wallMs <= 1.15 * peerWall);
    printRow("PNG encode 3240x3240: CPU", format("%.0f ms", ours.cpuMs), format("%.0f ms vips", peerCpu),
        ours.cpuMs / peerCpu, "<= 3.55 s (half of 7.1 s before)", ours.cpuMs <= 3550);
    printRow("PNG encode 3240x3240: size", format("%.0f KB", double(ourBytes) / 1024),
        format("%.0f KB vips c=1", peerBytes / 1024), double(ourBytes) / peerBytes, "no larger than vips'",
        double(ourBytes) <= peerBytes);
}

} // namespace table

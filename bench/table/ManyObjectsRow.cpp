// A design of many objects opened as a person opens it, against a vector editor opening the same design. Ours:
// the whole program, headless, runs a UI script that opens the design from the home's projects tab and waits
// until every object is read and the canvas shown. The peer: Inkscape, as a whole process, rendering the same
// design as an SVG file (each object its own layer; the stickers' pictures as linked PNG files, the shapes as
// paths, the texts as text) to a PNG at the size our canvas has on the phone's screen. The design is the object
// mix of the editor benchmarks, stored by the canvas's own writer; both are written by a child of the table, so
// the table's own memory is not charged to either side. Each side is the run of median CPU of three.
//
// VANTOR_TABLE_OBJECTS sets the number of objects (3,000 by default); VANTOR_TABLE_PICTURES=DIR keeps our
// screen at the end of a further run of the script (ours.png) and the peer's picture (peer.png) there, to be
// looked at side by side.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchCanvas.h"
#include "bench/support/DesignMix.h"
#include "bench/support/EditScreenWindow.h"
#include "bench/support/StoredDesign.h"
#include "bench/table/TableSupport.h"
#include "editor/LMCanvasDocument.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/Rect.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "text/TextModule.h"

namespace table {

namespace {

    // The goal: no more CPU and no more memory than the peer for the same design.
    constexpr double kGoal = 1;
    constexpr int kRuns = 3;
    constexpr int kDefaultObjects = 3000;
    // The phone's screen: pixels per point.
    constexpr double kScreenScale = 3;
    const char* const kProjectId = "1700000000001";

    std::string number(double value)
    {
        std::ostringstream text;
        text.precision(6);
        text << value;
        return text.str();
    }

    std::string rgb(const gfx::Color& color)
    {
        auto channel = [](double value) { return std::to_string(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
        return "rgb(" + channel(color.red) + "," + channel(color.green) + "," + channel(color.blue) + ")";
    }

    // An ellipse as two arcs.
    std::string ellipsePath(const gfx::Rect& bounds)
    {
        double rx = bounds.size.width / 2, ry = bounds.size.height / 2;
        double cx = bounds.origin.x + rx, cy = bounds.origin.y + ry;
        std::string radii = " " + number(rx) + " " + number(ry) + " 0 1 0 ";
        return "M" + number(cx - rx) + " " + number(cy) + " A" + radii + number(cx + rx) + " " + number(cy) + " A"
            + radii + number(cx - rx) + " " + number(cy) + " Z";
    }

    // The design as an SVG file in `folder` (design.svg, beside its stickers' pictures): the canvas's white page,
    // then each object in its own layer, in the order the canvas stacks them, where the stored design has it.
    bool writeSvg(const std::filesystem::path& folder, gfx::Size canvas, int count)
    {
        auto pictures = benchsupport::stickerPictures(benchsupport::kMixPictures);
        for (size_t index = 0; index < pictures.size(); ++index) {
            auto png = gfx::encodePng(*pictures[index]);
            if (!png.hasValue())
                return false;
            std::ofstream(folder / ("sticker-" + std::to_string(index) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.value().data()), std::streamsize(png.value().size()));
        }
        // The shapes are the first picture's outline (its ellipses, cut at its edges) filled with their colour, at
        // the ellipses' own opacity.
        std::string outline;
        auto ellipses = benchsupport::stickerEllipses(1);
        for (const auto& ellipse : ellipses.front())
            outline += ellipsePath(ellipse.bounds) + " ";
        double side = benchsupport::kMixObjectSide, scale = side / benchsupport::kStickerPictureSide;
        int written = std::min(count, benchsupport::kWrittenObjects);

        std::ofstream svg(folder / "design.svg");
        svg << "<?xml version='1.0' encoding='UTF-8'?>\n"
            << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
            << " xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' width='" << canvas.width << "' height='"
            << canvas.height << "' viewBox='0 0 " << canvas.width << " " << canvas.height << "'>\n"
            << "<defs><clipPath id='picture'><rect width='" << benchsupport::kStickerPictureSide << "' height='"
            << benchsupport::kStickerPictureSide << "'/></clipPath></defs>\n"
            << "<g inkscape:groupmode='layer' id='page' inkscape:label='Page'><rect width='" << canvas.width
            << "' height='" << canvas.height << "' fill='#ffffff'/></g>\n";
        for (int index = 0; index < count; ++index) {
            auto object = benchsupport::mixObject(index % written);
            auto offset = benchsupport::copyOffset(index, written);
            gfx::Point centre = object.centre + offset;
            svg << "<g inkscape:groupmode='layer' id='object-" << index << "' inkscape:label='Object " << index << "'>";
            switch (object.kind) {
            case benchsupport::MixObject::Kind::Sticker:
                svg << "<image x='" << number(centre.x - side / 2) << "' y='" << number(centre.y - side / 2)
                    << "' width='" << side << "' height='" << side
                    << "' preserveAspectRatio='none' xlink:href='sticker-" << object.picture << ".png'/>";
                break;
            case benchsupport::MixObject::Kind::Shape:
                svg << "<path transform='translate(" << number(centre.x - side / 2) << " "
                    << number(centre.y - side / 2) << ") scale(" << number(scale)
                    << ")' clip-path='url(#picture)' fill-opacity='0.9' fill='" << rgb(object.fill) << "' d='"
                    << outline << "'/>";
                break;
            case benchsupport::MixObject::Kind::Text:
                svg << "<text x='" << number(centre.x) << "' y='" << number(centre.y)
                    << "' font-family='sans-serif' font-size='" << benchsupport::kMixTextPoints
                    << "' text-anchor='middle' dominant-baseline='central' fill='#000000'>" << object.text << "</text>";
                break;
            }
            svg << "</g>\n";
        }
        svg << "</svg>\n";
        return bool(svg);
    }

    int objectCount()
    {
        const char* asked = std::getenv("VANTOR_TABLE_OBJECTS");
        int count = asked ? std::atoi(asked) : kDefaultObjects;
        return count > 0 ? count : kDefaultObjects;
    }

    // The script: the projects tab, the design's cell (the first of the grid), then the editor until the
    // design is read and its first second of frames drawn; with `screenshot`, the screen is kept at the end.
    std::string openScript(bool screenshot)
    {
        std::string script = "wait 1.5\n"
                             "tap #viewTabProjects\n"
                             "wait 0.8\n"
                             "expect #projectsCollectionView\n"
                             "tap 100 200\n"
                             "wait 1.0\n"
                             "expect #btnShare\n"
                             "expect-not \""
            + std::string(LMCanvasDocument::kOpeningStatus)
            + "\"\n"
              "wait 1.0\n";
        if (screenshot)
            script += "screenshot ours\n";
        return script;
    }

    ChildResult medianOf(std::vector<ChildResult> runs)
    {
        std::erase_if(runs, [](const ChildResult& run) { return !run.ok; });
        std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.cpuMs < b.cpuMs; });
        return runs.empty() ? ChildResult {} : runs[runs.size() / 2];
    }

} // namespace

int manyObjectsDesignMain(char** arguments)
{
    int count = std::atoi(arguments[0]);
    std::filesystem::path home = arguments[1];
    std::filesystem::path folder = arguments[2];
    if (count <= 0)
        return 1;
    // Written in a home of its own, then the project moved into the one the program runs on: the program's
    // start gives it its place in the projects' list, as for any project folder it finds.
    benchsupport::EditScreenWindow window;
    registerTextModule();
    shell::AppData::shared().enableExportProject = true;
    if (!benchsupport::writeDesign(kProjectId, count))
        return 1;
    auto document = LMProjectManager::shared().loadProject(kProjectId);
    if (!document || !document->contains("renderer"))
        return 1;
    gfx::Size canvas { (*document)["renderer"].value("width", 0.0), (*document)["renderer"].value("height", 0.0) };
    auto projects = home / "group" / "projects";
    std::error_code error;
    std::filesystem::create_directories(projects, error);
    std::filesystem::copy(window.world.path() / "group" / "projects" / kProjectId, projects / kProjectId,
        std::filesystem::copy_options::recursive, error);
    if (error || canvas.width <= 0 || canvas.height <= 0 || !writeSvg(folder, canvas, count))
        return 1;
    std::printf("canvas_width=%.1f canvas_height=%.1f\n", canvas.width, canvas.height);
    return 0;
}

void manyObjectsRow(const std::string& self)
{
    int count = objectCount();
    std::string work = "design of " + std::to_string(count) + " objects opened";
#ifdef VANTOR_PROGRAM
    std::filesystem::path folder = workFolder() / "many-objects";
    std::filesystem::path home = folder / "home";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(home);
    ChildResult written
        = runChild({ self, "--many-objects-design", std::to_string(count), home.string(), folder.string() });
    auto canvasWidth = field(written.output, "canvas_width");
    if (!written.ok || !canvasWidth) {
        printRow(work, "- (not written)", "-", NAN, "<= 1x the peer's CPU and peak", false);
        return;
    }
    std::filesystem::path script = folder / "open.script";
    std::ofstream(script) << openScript(false);
    std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
    // Each run on a copy of the home as written: a run's saves and settings do not reach the next.
    auto runOurs = [&](const std::filesystem::path& scriptFile, const std::vector<std::string>& extra) {
        std::filesystem::path runHome = folder / "run-home";
        std::filesystem::remove_all(runHome);
        std::filesystem::copy(home, runHome, std::filesystem::copy_options::recursive);
        std::vector<std::string> command { VANTOR_PROGRAM, "--headless", "--script", scriptFile.string() };
        command.insert(command.end(), extra.begin(), extra.end());
        ChildResult result = measured(self, command,
            { "VANTOR_HOME=" + runHome.string(), "VANTOR_PHOTOS=" + (runHome / "photos").string(),
                "VANTOR_THREADS=" + threads, "VANTOR_PAINT_ONLY_LOOKED_AT=0" });
        std::filesystem::remove_all(runHome);
        return result;
    };
    std::vector<ChildResult> ourRuns;
    for (int run = 0; run < kRuns; ++run)
        ourRuns.push_back(runOurs(script, {}));
    ChildResult ours = medianOf(ourRuns);
    if (!ours.ok) {
        printRow(work, "- (the script failed)", "-", NAN, "<= 1x the peer's CPU and peak", false);
        std::printf("many objects: run %s --headless --script %s to see the failing line\n", VANTOR_PROGRAM,
            script.string().c_str());
        return;
    }

    std::string pixelWidth = std::to_string(std::lround(*canvasWidth * kScreenScale));
    std::filesystem::path peerPicture = folder / "peer.png";
    bool havePeer = runChild({ "inkscape", "--version" }).ok;
    ChildResult peer;
    if (havePeer) {
        std::vector<ChildResult> peerRuns;
        for (int run = 0; run < kRuns; ++run)
            peerRuns.push_back(measured(self,
                { "inkscape", "--export-type=png", "--export-filename=" + peerPicture.string(),
                    "--export-width=" + pixelWidth, (folder / "design.svg").string() },
                { "HOME=" + folder.string() }));
        peer = medianOf(peerRuns);
    }

    if (const char* keep = std::getenv("VANTOR_TABLE_PICTURES")) {
        std::filesystem::path pictures = keep;
        std::filesystem::create_directories(pictures);
        std::filesystem::path shotScript = folder / "open-screenshot.script";
        std::ofstream(shotScript) << openScript(true);
        runOurs(shotScript, { "--screenshots", pictures.string() });
        std::error_code ignored;
        if (peer.ok)
            std::filesystem::copy_file(
                peerPicture, pictures / "peer.png", std::filesystem::copy_options::overwrite_existing, ignored);
        std::printf("many objects: our screen and the peer's picture are in %s\n", pictures.string().c_str());
    }

    std::printf("many objects: %d objects on a %.0f-point-wide canvas; wall ours %.1f s, the peer %s\n", count,
        *canvasWidth, ours.wallMs / 1000, peer.ok ? format("%.1f s", peer.wallMs / 1000).c_str() : "-");
    std::string goal = "<= 1x the peer's";
    if (!peer.ok) {
        std::string missing = havePeer ? "- (peer failed)" : "- (no peer)";
        printRow(work + ", CPU", format("%.1f CPU-s", ours.cpuMs / 1000), missing, NAN, goal + " CPU", false);
        printRow(work + ", peak", format("%.0f MB", ours.peakMegabytes), missing, NAN, goal + " peak", false);
        return;
    }
    double cpuRatio = ours.cpuMs / peer.cpuMs, peakRatio = ours.peakMegabytes / peer.peakMegabytes;
    printRow(work + ", CPU", format("%.1f CPU-s", ours.cpuMs / 1000), format("%.1f CPU-s Inkscape", peer.cpuMs / 1000),
        cpuRatio, goal + " CPU", cpuRatio <= kGoal);
    printRow(work + ", peak", format("%.0f MB", ours.peakMegabytes), format("%.0f MB Inkscape", peer.peakMegabytes),
        peakRatio, goal + " peak", peakRatio <= kGoal);
#else
    (void)self;
    printRow(work, "-", "- (no program)", NAN, "<= 1x the peer's CPU and peak", false);
#endif
}

} // namespace table

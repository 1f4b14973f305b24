// The sticker browser opened on a home of 1,000 saved projects against one of 10, both whole processes run
// headless until their first screen of cells is drawn. Every sticker is a 512 px picture with its cell-size
// copy (a bitmap file stamped with the sticker) beside it, as the app saves them; a further run has no copies, as
// on the first start after an update.
#include <cmath>
#include <fstream>
#include <string>

#include "bench/table/TableSupport.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BitmapFile.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/StickerCellCopy.h"

namespace table {

namespace {

    constexpr double kGoalRatio = 1.5;
    constexpr int kRuns = 5;

    struct Pictures {
        std::vector<uint8_t> sticker;
        Ref<gfx::Image> cell;
    };

    // A sticker as a design comes out: a soft gradient under a shape, transparent around it.
    Pictures makePictures()
    {
        auto bitmap = gfx::BitmapContext::create({ 512, 512 }, 1).value();
        auto& context = bitmap->context();
        for (int band = 0; band < 64; ++band) {
            context.setFillColor(gfx::Color { 0.9, 0.2 + band / 100.0, 0.1 + band / 80.0, 1 });
            context.fillEllipseIn({ 16.0 + band * 2, 16.0 + band * 2, 480.0 - band * 4, 480.0 - band * 4 });
        }
        auto image = bitmap->makeImage();
        return { gfx::encodePng(*image).value(), gfx::scaledToFit(image, gfx::kStickerCellSide) };
    }

    void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A home of `projects` project folders, each with the sticker and (when `copies`) its cell copy.
    std::filesystem::path makeHome(const std::string& name, int projects, bool copies, const Pictures& pictures)
    {
        std::filesystem::path home = workFolder() / name;
        std::filesystem::remove_all(home);
        for (int i = 0; i < projects; ++i) {
            auto folder = home / "group" / "projects" / std::to_string(1700000000000LL + i * 1000LL);
            std::filesystem::create_directories(folder / "data");
            writeBytes(folder / "sticker.png", pictures.sticker);
            if (copies)
                writeBytes(folder / gfx::kStickerCellFile,
                    gfx::encodeBitmapFile(pictures.cell, gfx::fileStampOf(folder / "sticker.png").value()));
        }
        return home;
    }

    // The best CPU of several whole runs; with `firstStart` the copies are removed before each run.
    ChildResult bestRun(const std::filesystem::path& home, const std::filesystem::path& script, bool firstStart)
    {
        ChildResult best;
        for (int run = 0; run < kRuns; ++run) {
            if (firstStart) {
                for (auto& entry : std::filesystem::directory_iterator(home / "group" / "projects"))
                    std::filesystem::remove(entry.path() / gfx::kStickerCellFile);
            }
            ChildResult result = runChild({ VANTOR_MESSAGES_PROGRAM, "--headless", "--script", script.string() },
                { "VANTOR_HOME=" + home.string(), "VANTOR_PHOTOS=" + (home / "photos").string() });
            if (result.ok && (!best.ok || result.cpuMs < best.cpuMs))
                best = result;
        }
        return best;
    }

} // namespace

void stickerBrowserRow()
{
#ifdef VANTOR_MESSAGES_PROGRAM
    auto pictures = makePictures();
    std::filesystem::path script = workFolder() / "sticker-browser.txt";
    // Until the cells' pictures are decoded and shown.
    std::ofstream(script) << "settle\nexpect #stickerCell1\n";
    auto few = makeHome("stickers-10", 10, true, pictures);
    auto many = makeHome("stickers-1000", 1000, true, pictures);
    ChildResult fewRun = bestRun(few, script, false);
    ChildResult manyRun = bestRun(many, script, false);
    ChildResult firstRun = bestRun(many, script, true);
    if (!fewRun.ok || !manyRun.ok || !firstRun.ok) {
        printRow("sticker browser, 1,000 projects: CPU", "did not run", "-", NAN, "<= 1.5x 10 projects", false);
        return;
    }
    double ratio = manyRun.cpuMs / fewRun.cpuMs;
    printRow("sticker browser, 1,000 projects: CPU", format("%.0f ms", manyRun.cpuMs),
        format("%.0f ms 10 projects", fewRun.cpuMs), ratio, "<= 1.5x 10 projects", ratio <= kGoalRatio);
    printRow("sticker browser, 1,000 projects, no cell copies yet: CPU", format("%.0f ms", firstRun.cpuMs),
        format("%.0f ms 10 projects", fewRun.cpuMs), firstRun.cpuMs / fewRun.cpuMs,
        "information: the first start makes the copies", true);
    std::filesystem::remove_all(few);
    std::filesystem::remove_all(many);
#else
    printRow("sticker browser, 1,000 projects: CPU", "-", "-", NAN, "<= 1.5x 10 projects (not built)", false);
#endif
}

} // namespace table

// The on-device cut-out with the installed subject model, on the threads VANTOR_THREADS (or the CPU mask) gives:
// a 12 MP photo (4000 x 3000) to a finished cut-out once the model is loaded and has made a pass (goal: at most
// 4 s on two cores, peak memory at most 1 GB), the first Auto of a session on the same photo (the model's load and
// its first pass: the user's wait the first time), and the floor: the model's inference alone on a photo already
// at its 1024 x 1024 input. The stages around the inference have rows of their own: the photo's JPEG decoded
// before the chooser, the model's mask laid on the 12 MP photo, and the PNG the store writes in the background
// afterwards. The model rows are skipped without the model (scripts/install-subject-model).
//
// A "first" row measures only when it is the process's first use of the model: run each alone, e.g.
//   bench_cutout --benchmark_filter='BM_SubjectFirstAuto12MP$'
//   taskset -c 0,1 env VANTOR_THREADS=2 bench_cutout --benchmark_filter='BM_SubjectFirstAuto12MP$'
// and compare with BM_SubjectLift12MP run the same way.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "cutout/SubjectLifter.h"
#include "cutout/model/SubjectModelModule.h"
#include "platform/base/Assert.h"
#include "platform/base/FileSystem.h"
#include "platform/base/SharedLibraries.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

// A shaded disc on a graded ground.
Ref<gfx::Image> makePhoto(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &rgba[(size_t(y) * width + x) * 4];
            double dx = x - width / 2.0, dy = y - height / 2.0;
            bool disc = dx * dx + dy * dy < (height / 3.0) * (height / 3.0);
            pixel[0] = uint8_t(disc ? 220 : x * 120 / width);
            pixel[1] = uint8_t(disc ? 120 + y * 60 / height : 140);
            pixel[2] = uint8_t(disc ? 40 : 200);
            pixel[3] = 255;
        }
    }
    return gfx::Image::fromRGBA(rgba.data(), { width, height }, size_t(width) * 4, gfx::AlphaFormat::Straight).value();
}

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

bool prepare(benchmark::State& state)
{
    if (!cutout::SubjectLifter::shared().isAvailable()) {
        state.SkipWithError("the subject model is not installed (scripts/install-subject-model)");
        return false;
    }
    return true;
}

void BM_SubjectFirstLift(benchmark::State& state)
{
    if (!prepare(state))
        return;
    for (auto _ : state) {
        // The process has read no model yet: this is the first lift.
        auto photo = makePhoto(16, 16);
        auto started = std::chrono::steady_clock::now();
        auto result = cutout::SubjectLifter::shared().liftNow(photo, cutout::LiftKind::Subject);
        benchmark::DoNotOptimize(result);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
}
BENCHMARK(BM_SubjectFirstLift)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The first Auto of the process on a 12 MP photo, tapped as soon as the chooser shows.
void BM_SubjectFirstAuto12MP(benchmark::State& state)
{
    if (!prepare(state))
        return;
    auto photo = makePhoto(4000, 3000);
    for (auto _ : state) {
        auto result = cutout::SubjectLifter::shared().liftNow(photo, cutout::LiftKind::Subject);
        if (!result.image) {
            state.SkipWithError(result.failure.c_str());
            return;
        }
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SubjectFirstAuto12MP)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The first Auto of the process on a 12 MP photo, tapped once the chooser has been open 5 s: its opening started
// the model's load. The time and CPU are the tap's to the cut-out; "load_left_ms" is how much of it went on
// waiting for the load, and "load_CPU_s" the CPU spent before the tap, the load's.
void BM_SubjectFirstAuto12MPAfterChooserOpen5s(benchmark::State& state)
{
    if (!prepare(state))
        return;
    auto photo = makePhoto(4000, 3000);
    auto& lifter = cutout::SubjectLifter::shared();
    auto processCpu = [] {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    for (auto _ : state) {
        state.PauseTiming();
        double before = processCpu();
        lifter.prepare();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        state.counters["load_CPU_s"] = processCpu() - before;
        state.ResumeTiming();
        auto tapped = std::chrono::steady_clock::now();
        // Waits for the load as the queued lift would.
        bool loaded = lifter.isModelLoaded();
        benchmark::DoNotOptimize(loaded);
        state.counters["load_left_ms"]
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tapped).count();
        auto result = lifter.liftNow(photo, cutout::LiftKind::Subject);
        if (!result.image) {
            state.SkipWithError(result.failure.c_str());
            return;
        }
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SubjectFirstAuto12MPAfterChooserOpen5s)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_SubjectLift12MP(benchmark::State& state)
{
    if (!prepare(state))
        return;
    auto photo = makePhoto(4000, 3000);
    auto& lifter = cutout::SubjectLifter::shared();
    lifter.liftNow(makePhoto(16, 16), cutout::LiftKind::Subject);
    for (auto _ : state) {
        auto result = lifter.liftNow(photo, cutout::LiftKind::Subject);
        if (!result.image) {
            state.SkipWithError(result.failure.c_str());
            return;
        }
        benchmark::DoNotOptimize(result.image);
    }
    state.counters["peak_MB"] = peakMegabytes();
}
// The CPU column is the whole process's: on a busy machine, half of it is what two cores of their own would take.
BENCHMARK(BM_SubjectLift12MP)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The module read directly, with a model built from the installed file; null with the state skipped when it
// cannot be.
struct DirectModel {
    decltype(vantor_subject_model_mask)* mask { nullptr };
    VantorSubjectModel* model { nullptr };
    Ref<gfx::Image> photo = makePhoto(kVantorSubjectMaskSide, kVantorSubjectMaskSide);
    std::vector<uint8_t> levels = std::vector<uint8_t>(size_t(kVantorSubjectMaskSide) * kVantorSubjectMaskSide);

    explicit DirectModel(benchmark::State& state)
    {
        static const std::string module
            = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libvantor_subject.so").string();
        const char* const libraries[] = { module.c_str() };
        const char* const names[] = { "vantor_subject_model_read", "vantor_subject_model_mask" };
        auto functions = base::openFunctions(libraries, names);
        if (!functions.hasValue()) {
            state.SkipWithError(functions.error().toString().c_str());
            return;
        }
        auto read = reinterpret_cast<decltype(vantor_subject_model_read)*>(functions.value()[0]);
        mask = reinterpret_cast<decltype(vantor_subject_model_mask)*>(functions.value()[1]);
        auto bytes = base::readFile(cutout::SubjectLifter::shared().modelPath());
        if (!bytes.hasValue()) {
            state.SkipWithError(bytes.error().toString().c_str());
            return;
        }
        std::array<char, 256> error {};
        model = read(
            bytes.value().data(), bytes.value().size(), int(base::defaultThreadCount()), error.data(), error.size());
        if (!model)
            state.SkipWithError(error.data());
    }

    // The mask of the model-sized photo, or of a blank one of that size.
    void pass(bool blank = false)
    {
        std::array<char, 256> error {};
        std::vector<uint8_t> zeros;
        const uint8_t* pixels = cairo_image_surface_get_data(photo->cairoSurface());
        size_t stride = size_t(cairo_image_surface_get_stride(photo->cairoSurface()));
        if (blank) {
            zeros.assign(stride * kVantorSubjectMaskSide, 0);
            pixels = zeros.data();
        }
        mask(model, pixels, kVantorSubjectMaskSide, kVantorSubjectMaskSide, stride, levels.data(), error.data(),
            error.size());
    }
};

// The floor: the module's mask of a photo already at the model's side, which is its inference and little else.
void BM_SubjectModelInferenceFloor(benchmark::State& state)
{
    if (!prepare(state))
        return;
    DirectModel direct(state);
    if (!direct.model)
        return;
    for (auto _ : state)
        direct.pass();
}
BENCHMARK(BM_SubjectModelInferenceFloor)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Whether a network's first pass is slower than the later ones, and whether a pass on a blank input first
// makes up for it: the first real pass of a freshly built model, without and with such a pass before it. Each
// alone in its process, beside BM_SubjectModelInferenceFloor.
void BM_SubjectModelFirstPass(benchmark::State& state)
{
    if (!prepare(state))
        return;
    DirectModel direct(state);
    if (!direct.model)
        return;
    if (state.range(0))
        direct.pass(true);
    for (auto _ : state)
        direct.pass();
}
BENCHMARK(BM_SubjectModelFirstPass)
    ->ArgName("after_blank_pass")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The disc's mask at the model's side, as the model would answer for the 12 MP photo.
std::vector<uint8_t> discMask()
{
    constexpr int side = kVantorSubjectMaskSide;
    std::vector<uint8_t> mask(size_t(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double dx = (x - side / 2.0) * 4 / 3, dy = y - side / 2.0;
            double distance = std::sqrt(dx * dx + dy * dy) - side / 3.0;
            mask[size_t(y) * side + x] = uint8_t(std::clamp(128 - distance * 64, 0.0, 255.0));
        }
    }
    return mask;
}

void BM_SubjectStageDecode12MPJpeg(benchmark::State& state)
{
    auto jpeg = gfx::encodeJpeg(*makePhoto(4000, 3000), 0.9);
    VANTOR_ASSERT(jpeg.hasValue());
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::decodeImage(jpeg.value()));
}
BENCHMARK(BM_SubjectStageDecode12MPJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubjectStageMaskOnto12MP(benchmark::State& state)
{
    auto photo = makePhoto(4000, 3000);
    auto mask = discMask();
    for (auto _ : state) {
        auto cutout = cutout::cutOutSubject(*photo, mask, { kVantorSubjectMaskSide, kVantorSubjectMaskSide });
        VANTOR_ASSERT(cutout);
        benchmark::DoNotOptimize(cutout);
    }
}
BENCHMARK(BM_SubjectStageMaskOnto12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubjectStageStorePng(benchmark::State& state)
{
    auto cutout
        = cutout::cutOutSubject(*makePhoto(4000, 3000), discMask(), { kVantorSubjectMaskSide, kVantorSubjectMaskSide });
    VANTOR_ASSERT(cutout);
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::encodePng(*cutout));
}
BENCHMARK(BM_SubjectStageStorePng)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

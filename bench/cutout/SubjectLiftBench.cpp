// The on-device cut-out with the installed subject model, on 2 threads: a 12 MP photo (4000 x 3000) to a finished
// cut-out once the model is loaded (goal: at most 4 s, peak memory at most 1 GB), the first lift (the model's load
// and one inference: the user's wait the first time), and the floor: the model's inference alone on a photo
// already at its 1024 x 1024 input. The stages around the inference have rows of their own: the photo's JPEG
// decoded before the chooser, the model's mask laid on the 12 MP photo, and the PNG the store writes in the
// background afterwards. Run it on two cores (taskset -c 0,1) to read the goal's figure. The model rows are
// skipped without the model (scripts/install-subject-model).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "cutout/SubjectLifter.h"
#include "cutout/model/SubjectModelModule.h"
#include "platform/base/Assert.h"
#include "platform/base/FileSystem.h"
#include "platform/base/SharedLibraries.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

constexpr int kThreads = 2;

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
    auto& lifter = cutout::SubjectLifter::shared();
    lifter.setThreads(kThreads);
    if (!lifter.isAvailable()) {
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

// The floor: the module's mask of a photo already at the model's side, which is its inference and little else.
void BM_SubjectModelInferenceFloor(benchmark::State& state)
{
    if (!prepare(state))
        return;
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
    auto mask = reinterpret_cast<decltype(vantor_subject_model_mask)*>(functions.value()[1]);
    auto bytes = base::readFile(cutout::SubjectLifter::shared().modelPath());
    if (!bytes.hasValue()) {
        state.SkipWithError(bytes.error().toString().c_str());
        return;
    }
    std::array<char, 256> error {};
    auto* model = read(bytes.value().data(), bytes.value().size(), kThreads, error.data(), error.size());
    if (!model) {
        state.SkipWithError(error.data());
        return;
    }
    auto photo = makePhoto(kVantorSubjectMaskSide, kVantorSubjectMaskSide);
    std::vector<uint8_t> levels(size_t(kVantorSubjectMaskSide) * kVantorSubjectMaskSide);
    for (auto _ : state) {
        mask(model, cairo_image_surface_get_data(photo->cairoSurface()), kVantorSubjectMaskSide, kVantorSubjectMaskSide,
            size_t(cairo_image_surface_get_stride(photo->cairoSurface())), levels.data(), error.data(), error.size());
    }
}
BENCHMARK(BM_SubjectModelInferenceFloor)
    ->Iterations(3)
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

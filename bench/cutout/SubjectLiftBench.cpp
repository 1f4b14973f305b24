// The on-device cut-out with the installed subject model, on the threads VANTOR_THREADS (or the CPU mask) gives:
// a 12 MP photo (4000 x 3000) to a finished cut-out once the model is loaded and has made a pass (goal: at most
// 4 s on two cores, peak memory at most 1 GB), the first Auto of a session on the same photo (the model's load and
// its first pass: the user's wait the first time), and the floor: the model's inference alone on a photo already
// at its 1024 x 1024 input, timed warm as the lift is (its load and first pass are counters of their own). The
// stages around the inference have rows of their own: the photo's JPEG decoded before the chooser, the model's
// mask laid on the 12 MP photo, and the PNG the store writes in the background afterwards. The model rows are
// skipped without the model (scripts/install-subject-model). bench_table runs these rows as children.
//
// BM_SubjectAutoTappedAfterChooserOpens taps the first Auto through the app's queue at a set time after the chooser
// opens, during or after the load that choosing Cut Out on the image wizard (or, reached otherwise, the chooser's
// opening) starts.
// A "first" row measures only when it is the process's first use of the model: run each alone, e.g.
//   bench_cutout --benchmark_filter='^BM_SubjectFirstAuto12MP/'
//   taskset -c 0,1 env VANTOR_THREADS=2 bench_cutout --benchmark_filter='^BM_SubjectFirstAuto12MP/'
// and compare with BM_SubjectLift12MP run the same way.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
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
#include "platform/base/RunLoop.h"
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

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// An Auto as the app's chooser runs one: through the lifter's queue, answered on the main loop. Its time in ms, or
// nothing with the state skipped when it gives no cut-out.
std::optional<double> tapAuto(benchmark::State& state, base::RunLoop& loop, const Ref<gfx::Image>& photo)
{
    std::optional<cutout::LiftResult> answer;
    auto tapped = std::chrono::steady_clock::now();
    cutout::SubjectLifter::shared().lift(
        photo, cutout::LiftKind::Subject, [&](cutout::LiftResult result) { answer = std::move(result); });
    if (!loop.runUntil([&] { return answer.has_value(); }, 600) || !answer->image) {
        state.SkipWithError(answer ? answer->failure.c_str() : "the Auto did not answer");
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tapped).count();
}

bool prepare(benchmark::State& state)
{
    if (!cutout::SubjectLifter::shared().isAvailable()) {
        state.SkipWithError("the subject model is not installed: make model");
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
        auto result = cutout::SubjectLifter::shared().liftNowForTesting(photo, cutout::LiftKind::Subject);
        benchmark::DoNotOptimize(result);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
}
BENCHMARK(BM_SubjectFirstLift)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The first Auto of the process on a 12 MP photo where nothing loaded the model before the tap (no chooser's
// preload): the tap goes through the lifter's queue as the app's does, and loads the model itself.
void BM_SubjectFirstAuto12MP(benchmark::State& state)
{
    if (!prepare(state))
        return;
    base::RunLoop loop;
    base::ScopedMainRunLoop scopedLoop { loop };
    auto photo = makePhoto(4000, 3000);
    for (auto _ : state) {
        if (!tapAuto(state, loop, photo))
            return;
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SubjectFirstAuto12MP)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The first Auto of the process on a 12 MP photo, tapped once the chooser has been open long enough for the
// model's load, which its opening starts, to end: the chooser's own preload call, waited on until the model is
// loaded rather than for a fixed 5 s. The tap goes through the lifter's queue as the app's does. The time and CPU
// are the tap's to the cut-out; "load_ms" is how long the load took from the chooser's opening (a tap at 5 s waits
// for whatever of it is past 5 s), "load_CPU_s" its CPU, and "warm_ms" the mean of three Autos after it in the
// same process.
void BM_SubjectFirstAuto12MPAfterPreload(benchmark::State& state)
{
    if (!prepare(state))
        return;
    base::RunLoop loop;
    base::ScopedMainRunLoop scopedLoop { loop };
    auto photo = makePhoto(4000, 3000);
    auto& lifter = cutout::SubjectLifter::shared();
    std::mutex mutex;
    std::condition_variable stepped;
    bool begun = false;
    auto observing = lifter.observeLoadsForTesting([&](const cutout::SubjectLifter::LoadStep&) {
        std::lock_guard lock(mutex);
        begun = true;
        stepped.notify_all();
    });
    for (auto _ : state) {
        state.PauseTiming();
        double cpuBefore = processCpuSeconds();
        auto opened = std::chrono::steady_clock::now();
        lifter.prepare();
        {
            // The load tells its first step once it holds the model's lock; from then on isModelLoadedForTesting()
            // waits for its end.
            std::unique_lock lock(mutex);
            if (!stepped.wait_for(lock, std::chrono::minutes(2), [&] { return begun; })) {
                state.SkipWithError("the model's load did not begin");
                return;
            }
        }
        if (!lifter.isModelLoadedForTesting()) {
            state.SkipWithError("the model did not load");
            return;
        }
        state.counters["load_ms"]
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
        state.counters["load_CPU_s"] = processCpuSeconds() - cpuBefore;
        state.ResumeTiming();
        if (!tapAuto(state, loop, photo))
            return;
        state.PauseTiming();
        // Later Autos in the same process, the warm ones to compare with.
        constexpr int kWarmLifts = 3;
        double warmMs = 0;
        for (int lift = 0; lift < kWarmLifts; ++lift) {
            auto ms = tapAuto(state, loop, photo);
            if (!ms)
                return;
            warmMs += *ms;
        }
        state.counters["warm_ms"] = warmMs / kWarmLifts;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SubjectFirstAuto12MPAfterPreload)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The model's first load in the process, alone, as the chooser's opening starts it: the time and CPU from the
// preload call to the model being ready, "read_ms" the file read and checked, "build_ms" the network built from
// it. The part of a first Auto tapped at once that a warm one does not wait for, but for the first pass's own
// set-up. Alone in its process.
void BM_SubjectModelLoad(benchmark::State& state)
{
    if (!prepare(state))
        return;
    base::RunLoop loop;
    base::ScopedMainRunLoop scopedLoop { loop };
    auto& lifter = cutout::SubjectLifter::shared();
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::optional<Clock::time_point> read, built;
    auto observing = lifter.observeLoadsForTesting([&](const cutout::SubjectLifter::LoadStep& step) {
        std::lock_guard lock(mutex);
        (step.done < 1 ? read : built) = Clock::now();
    });
    for (auto _ : state) {
        auto opened = Clock::now();
        lifter.prepare();
        if (!loop.runUntil([&] { return !lifter.isPreparing(); }, 600) || !lifter.isModelLoadedForTesting()) {
            state.SkipWithError("the model did not load");
            return;
        }
        std::lock_guard lock(mutex);
        if (read && built) {
            state.counters["read_ms"] = std::chrono::duration<double, std::milli>(*read - opened).count();
            state.counters["build_ms"] = std::chrono::duration<double, std::milli>(*built - *read).count();
        }
    }
}
BENCHMARK(BM_SubjectModelLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The first Auto of the process on a 12 MP photo tapped `tap_ms` after the chooser opens, while the model's load
// (and whatever else the openings start) may still run: the image wizard's preload call `wizard_ms` before the
// chooser opens (Cut Out chosen on it, then Next; 0 stands for a chooser reached without the wizard, whose own
// opening starts the load), the chooser's, then the tap through the lifter's queue as the app's, timed from the tap to
// the cut-out. "warm_ms" is the mean of three Autos after it in the same process and "vs_warm" the first's time over
// it; "load_ms" is how long the load took from the first preload call ("read_ms", the file read and checked, and
// "build_ms" its parts), and "tap_CPU_s" the process's CPU from the tap to the cut-out ("warm_CPU_s" that of a warm
// one). The tap's time stands for the wall clock a person waits, so the delays before it are real ones. Each alone in
// its process.
void BM_SubjectAutoTappedAfterChooserOpens(benchmark::State& state)
{
    if (!prepare(state))
        return;
    base::RunLoop loop;
    base::ScopedMainRunLoop scopedLoop { loop };
    auto photo = makePhoto(4000, 3000);
    auto& lifter = cutout::SubjectLifter::shared();
    using Clock = std::chrono::steady_clock;
    // When the load began, and when each of its steps ended.
    std::mutex mutex;
    std::vector<std::pair<double, Clock::time_point>> steps;
    auto observing = lifter.observeLoadsForTesting([&](const cutout::SubjectLifter::LoadStep& step) {
        std::lock_guard lock(mutex);
        if (steps.empty() || steps.back().first != step.done)
            steps.emplace_back(step.done, Clock::now());
        else
            steps.back().second = Clock::now();
    });
    for (auto _ : state) {
        auto began = Clock::now();
        lifter.prepare();
        auto opened = began + std::chrono::milliseconds(state.range(0));
        std::this_thread::sleep_until(opened);
        lifter.prepare();
        std::this_thread::sleep_until(opened + std::chrono::milliseconds(state.range(1)));
        double cpuBefore = processCpuSeconds();
        auto first = tapAuto(state, loop, photo);
        if (!first)
            return;
        state.counters["tap_CPU_s"] = processCpuSeconds() - cpuBefore;
        state.SetIterationTime(*first / 1000);
        {
            std::lock_guard lock(mutex);
            auto ms = [](Clock::time_point from, Clock::time_point to) {
                return std::chrono::duration<double, std::milli>(to - from).count();
            };
            if (!steps.empty() && steps.back().first >= 1)
                state.counters["load_ms"] = ms(began, steps.back().second);
            // The read ends with the last step before the one that tells the model is built.
            if (steps.size() >= 2 && steps.back().first >= 1) {
                auto read = std::prev(steps.end(), 2);
                state.counters["read_ms"] = ms(steps.front().second, read->second);
                state.counters["build_ms"] = ms(read->second, steps.back().second);
            }
        }
        constexpr int kWarmLifts = 3;
        double warmMs = 0;
        double warmCpuBefore = processCpuSeconds();
        for (int lift = 0; lift < kWarmLifts; ++lift) {
            auto ms = tapAuto(state, loop, photo);
            if (!ms)
                return;
            warmMs += *ms;
        }
        state.counters["warm_CPU_s"] = (processCpuSeconds() - warmCpuBefore) / kWarmLifts;
        state.counters["warm_ms"] = warmMs / kWarmLifts;
        state.counters["vs_warm"] = *first / (warmMs / kWarmLifts);
    }
}
BENCHMARK(BM_SubjectAutoTappedAfterChooserOpens)
    ->ArgNames({ "wizard_ms", "tap_ms" })
    ->ArgsProduct({ { 0, 1000 }, { 0, 1000, 3000 } })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SubjectLift12MP(benchmark::State& state)
{
    if (!prepare(state))
        return;
    auto photo = makePhoto(4000, 3000);
    auto& lifter = cutout::SubjectLifter::shared();
    lifter.liftNowForTesting(makePhoto(16, 16), cutout::LiftKind::Subject);
    for (auto _ : state) {
        auto result = lifter.liftNowForTesting(photo, cutout::LiftKind::Subject);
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
// Timed warm, as BM_SubjectLift12MP is: the model's read and build ("load_ms") and its first pass
// ("first_pass_ms", "first_pass_CPU_s"), the slow one, are counters of their own and not in the time.
void BM_SubjectModelInferenceFloor(benchmark::State& state)
{
    if (!prepare(state))
        return;
    auto loading = std::chrono::steady_clock::now();
    DirectModel direct(state);
    if (!direct.model)
        return;
    auto loaded = std::chrono::steady_clock::now();
    double cpuBefore = processCpuSeconds();
    direct.pass();
    state.counters["load_ms"] = std::chrono::duration<double, std::milli>(loaded - loading).count();
    state.counters["first_pass_ms"]
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loaded).count();
    state.counters["first_pass_CPU_s"] = processCpuSeconds() - cpuBefore;
    for (auto _ : state)
        direct.pass();
}
BENCHMARK(BM_SubjectModelInferenceFloor)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The warm 12 MP lift against its floor, the model's own pass on its input, timed alike and taken in turns in one
// process so that a busy machine weighs on both the same: "lift_ms" and "pass_ms" are the means of three of each,
// after the model's cold read and build ("load_ms") and first pass ("first_pass_ms"), which come first in the
// process, and an untimed lift. The time column is the whole run's. For bench_table.
void BM_SubjectLift12MPAgainstModelPass(benchmark::State& state)
{
    if (!prepare(state))
        return;
    constexpr int kRounds = 3;
    auto photo = makePhoto(4000, 3000);
    auto& lifter = cutout::SubjectLifter::shared();
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        auto loading = Clock::now();
        DirectModel direct(state);
        if (!direct.model)
            return;
        state.counters["load_ms"] = since(loading);
        auto passing = Clock::now();
        direct.pass();
        state.counters["first_pass_ms"] = since(passing);
        lifter.liftNowForTesting(makePhoto(16, 16), cutout::LiftKind::Subject);
        double liftMs = 0, passMs = 0;
        for (int round = 0; round < kRounds; ++round) {
            passing = Clock::now();
            direct.pass();
            passMs += since(passing);
            auto lifting = Clock::now();
            auto result = lifter.liftNowForTesting(photo, cutout::LiftKind::Subject);
            liftMs += since(lifting);
            if (!result.image) {
                state.SkipWithError(result.failure.c_str());
                return;
            }
        }
        state.counters["lift_ms"] = liftMs / kRounds;
        state.counters["pass_ms"] = passMs / kRounds;
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SubjectLift12MPAgainstModelPass)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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

#include "cutout/SubjectLifter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>

#include "cutout/SubjectModelProcess.h"
#include "cutout/model/SubjectModelModule.h"
#include "cutout/model/SubjectModelProtocol.h"
#include "platform/base/Bundle.h"
#include "platform/base/Expected.h"
#include "platform/base/Log.h"
#include "platform/base/SharedLibraries.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"
#include "platform/net/Digest.h"

namespace cutout {

namespace {

    // Mask levels at or below this are background: the model leaves a faint haze there, and a cut-out keeps
    // none of it so it crops to its subject.
    constexpr uint8_t kBackgroundLevel = 8;
    constexpr int kMaxFaces = 8;
    constexpr size_t kErrorSize = 512;
    constexpr const char* kNotAvailableMessage = "On-device cut-out is not available on this computer.";
    // The model scripts/install-subject-model makes (the build's copy of
    // scripts/models/subject-isnet.onnx.pieces.sha256): the SHA-256 of each piece, one after the other.
    constexpr std::string_view kBuiltInModelPieces = VANTOR_SUBJECT_MODEL_PIECES;
    constexpr size_t kBuiltInModelPieceBytes = VANTOR_SUBJECT_MODEL_PIECE_BYTES;
    constexpr size_t kDigestHexLength = 64;
    // The parts of a load by the time each takes: reading the file and checking its pieces (a tenth to a sixth of
    // the load since the read faults its memory in huge pages), then (the rest) building the network.
    constexpr double kReadShare = 0.15;

    std::filesystem::path moduleFile()
    {
        std::error_code error;
        auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        return (error ? std::filesystem::current_path() : executable.parent_path()) / "libvantor_subject.so";
    }

    enum Function {
        Read,
        Mask,
        Close,
        FindFaces,
    };

    // Opened on the first lift and kept for the run.
    const base::LoadedFunctions& module()
    {
        static const std::string path = moduleFile().string();
        static const char* const libraries[] = { path.c_str() };
        static const char* const names[] = { "vantor_subject_model_read", "vantor_subject_model_mask",
            "vantor_subject_model_close", "vantor_subject_find_faces" };
        static const auto* functions = new base::LoadedFunctions(libraries, names, "the subject model module");
        return *functions;
    }

    template<typename F> F* function(Function which)
    {
        return reinterpret_cast<F*>(module().function(which));
    }

    bool isFile(const std::filesystem::path& path)
    {
        std::error_code error;
        return !path.empty() && std::filesystem::is_regular_file(path, error);
    }

    // Memory of its own that asks for huge pages, left unset until read (setting 176 MB first would cost as much
    // as reading them): the read then faults in a few dozen times instead of some forty thousand, which on a
    // virtual machine cost more than the read itself.
    struct Unmap {
        size_t size;
        void operator()(char* data) const { ::munmap(data, size); }
    };
    using ModelBytes = std::unique_ptr<char[], Unmap>;

    ModelBytes mapBytes(size_t size)
    {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return ModelBytes(nullptr, Unmap { 0 });
        // Only advice: without huge pages the memory works the same.
        ::madvise(memory, size, MADV_HUGEPAGE);
        return ModelBytes(static_cast<char*>(memory), Unmap { size });
    }

    struct ModelFile {
        ModelBytes data { nullptr, Unmap { 0 } };
        size_t size { 0 };
        // The SHA-256 (lower-case hex) of each piece of those very bytes, in order.
        std::vector<std::string> pieces;

        std::string_view bytes() const { return { data.get(), size }; }
    };

    // `length` bytes of the file from `offset`, or false when it ends first or cannot be read.
    bool readAt(int fd, char* into, size_t length, size_t offset)
    {
        while (length) {
            ssize_t count = ::pread(fd, into, length, off_t(offset));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            into += count;
            offset += size_t(count);
            length -= size_t(count);
        }
        return true;
    }

    // The file's bytes in one buffer of the size it had when opened, and the digest of each of its pieces of
    // `pieceBytes`: a piece is read and hashed on each worker at once, as one thread could hash no faster than
    // the whole file is read. Told `read(fraction)` as pieces end, one call at a time. Only a regular file is
    // read, and opening waits for nothing: a pipe put in the model's place must not hold the lifter's queue. A
    // file that shrank meanwhile cannot be read.
    base::Expected<ModelFile> readModelFile(
        const std::filesystem::path& path, size_t pieceBytes, const std::function<void(double)>& read)
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return base::makeError(base::ErrorCode::Io, "cannot open " + path.string());
        struct stat info { };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) > kSubjectModelMaximumBytes) {
            ::close(fd);
            return base::makeError(base::ErrorCode::TooLarge, path.string() + " is no model file of ours");
        }
        ModelFile file;
        file.size = size_t(info.st_size);
        file.data = mapBytes(std::max<size_t>(file.size, 1));
        if (!file.data) {
            ::close(fd);
            return base::makeError(base::ErrorCode::TooLarge, "no memory to read " + path.string() + " into");
        }
        size_t count = (file.size + pieceBytes - 1) / pieceBytes;
        file.pieces.resize(count);
        std::mutex progress;
        size_t done = 0;
        std::atomic<bool> failed { false };
        base::parallelFor(count, 1, [&](size_t begin, size_t end) {
            for (size_t piece = begin; piece < end && !failed.load(std::memory_order_relaxed); ++piece) {
                size_t offset = piece * pieceBytes;
                size_t length = std::min(pieceBytes, file.size - offset);
                char* bytes = file.data.get() + offset;
                if (!readAt(fd, bytes, length, offset)) {
                    failed.store(true, std::memory_order_relaxed);
                    return;
                }
                file.pieces[piece] = net::Digest::hex(net::Digest::Algorithm::Sha256, { bytes, length });
                std::lock_guard lock(progress);
                read(double(++done) / double(count));
            }
        });
        ::close(fd);
        if (failed.load())
            return base::makeError(base::ErrorCode::Io, "cannot read " + path.string() + " whole");
        return file;
    }

    SubjectLifter::TrustedModel builtInModel()
    {
        SubjectLifter::TrustedModel model { kBuiltInModelPieceBytes, {} };
        for (size_t at = 0; at + kDigestHexLength <= kBuiltInModelPieces.size(); at += kDigestHexLength)
            model.pieces.emplace_back(kBuiltInModelPieces.substr(at, kDigestHexLength));
        return model;
    }

} // namespace

SubjectLifter& SubjectLifter::shared()
{
    static auto* lifter = new SubjectLifter();
    return *lifter;
}

SubjectLifter::SubjectLifter() = default;
SubjectLifter::~SubjectLifter() = default;

std::filesystem::path SubjectLifter::modelPath() const
{
    if (auto installed = m_modelPathOverride.value())
        return *installed;
    if (const char* path = std::getenv("VANTOR_SUBJECT_MODEL"); path && *path)
        return path;
    return base::Bundle::main().resourcePath() / kModelResource;
}

SubjectLifter::ModelPathRegistration SubjectLifter::installModelPathForTesting(std::filesystem::path path)
{
    return m_modelPathOverride.install(std::move(path));
}

SubjectLifter::DigestRegistration SubjectLifter::trustModelForTesting(TrustedModel model)
{
    return m_trustedModel.install(std::move(model));
}

SubjectLifter::ProgramRegistration SubjectLifter::installModelProgramForTesting(std::vector<std::string> command)
{
    return m_modelProgram.install(std::move(command));
}

SubjectLifter::LoadObserverRegistration SubjectLifter::observeLoadsForTesting(
    std::function<void(const LoadStep&)> observer)
{
    return m_loadObservers.install(std::move(observer));
}

bool SubjectLifter::isAvailable() const
{
    static const bool hasModule = isFile(moduleFile());
    return hasModule && isFile(modelPath());
}

std::optional<SubjectLifter::Missing> SubjectLifter::missing() const
{
    if (auto module = moduleFile(); !isFile(module))
        return Missing { Missing::Part::Module, module, false };
    auto model = modelPath();
    if (isFile(model))
        return std::nullopt;
    const char* named = std::getenv("VANTOR_SUBJECT_MODEL");
    return Missing { Missing::Part::Model, model, !m_modelPathOverride.value() && named && *named };
}

bool SubjectLifter::isModelLoadedForTesting() const
{
    std::lock_guard lock(m_workMutex);
    return m_model || m_separateModel;
}

base::DispatchQueue& SubjectLifter::queue()
{
    std::lock_guard lock(m_mutex);
    if (!m_queue)
        m_queue = base::DispatchQueue::makeSerial("cutout.subject-lifting");
    return *m_queue;
}

Ref<LiftRun> SubjectLifter::prepare(std::function<void()> ended)
{
    if (m_preparing && m_preparation && !m_preparation->isCancelled()) {
        if (ended)
            m_preparationEnded.push_back(std::move(ended));
        return m_preparation;
    }
    auto preparation = base::makeRef<LiftRun>();
    if (!isAvailable())
        return preparation;
    auto path = modelPath();
    {
        std::lock_guard lock(m_mutex);
        if (m_readyPath == path)
            return preparation;
    }
    ++m_preparing;
    m_preparation = preparation;
    if (ended)
        m_preparationEnded.push_back(std::move(ended));
    queue().async([this] {
        {
            // The load only: the network's first pass costs about what a later one does (a few per cent more
            // CPU), so a pass made here would spare a lift little, and a lift tapped while it ran would wait for
            // a whole pass more. The first lift's own pass does the one-time set-up.
            std::lock_guard lock(m_workMutex);
            std::string failure;
            loadModel(failure);
            endLoad();
        }
        base::DispatchQueue::main().async([this] {
            if (--m_preparing)
                return;
            for (auto& told : std::exchange(m_preparationEnded, {}))
                told();
        });
    });
    return preparation;
}

bool SubjectLifter::isPreparing() const
{
    return m_preparing > 0;
}

bool SubjectLifter::isModelWarmForTesting() const
{
    std::lock_guard lock(m_workMutex);
    return m_warm;
}

std::optional<double> SubjectLifter::loadProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_loadProgress;
}

void SubjectLifter::reportLoad(const LoadStep& step)
{
    std::vector<Waiting> waiting;
    {
        std::lock_guard lock(m_mutex);
        m_loadProgress = step.done;
        waiting = m_waiting;
    }
    if (auto observer = m_loadObservers.value())
        observer(step);
    if (waiting.empty())
        return;
    base::DispatchQueue::main().async([waiting = std::move(waiting), done = step.done] {
        for (const auto& lift : waiting) {
            if (!lift.run->isCancelled())
                (*lift.progress)({ done });
        }
    });
}

void SubjectLifter::endLoad()
{
    std::lock_guard lock(m_mutex);
    m_loadProgress.reset();
}

void SubjectLifter::stopWaiting(const LiftRun* run)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_waiting, [run](const Waiting& lift) { return lift.run.get() == run; });
}

Ref<LiftRun> SubjectLifter::lift(const Ref<gfx::Image>& photo, LiftKind kind,
    std::function<void(LiftResult)> completion, std::function<void(LiftProgress)> progress)
{
    auto run = base::makeRef<LiftRun>();
    auto& work = queue();
    std::shared_ptr<const std::function<void(LiftProgress)>> told;
    if (progress) {
        told = std::make_shared<const std::function<void(LiftProgress)>>(std::move(progress));
        std::lock_guard lock(m_mutex);
        m_waiting.push_back({ run, told });
    }
    work.async([this, photo, kind, run, told, completion = std::move(completion)]() mutable {
        auto result = liftWith(photo, kind, run.get(), [this, run, told] {
            if (!told)
                return;
            stopWaiting(run.get());
            base::DispatchQueue::main().async([run, told] {
                if (!run->isCancelled())
                    (*told)({});
            });
        });
        stopWaiting(run.get());
        // Asked again on the main thread, where cancel() is called: once it returns, nothing is delivered.
        base::DispatchQueue::main().async(
            [run, completion = std::move(completion), result = std::move(result)]() mutable {
                if (completion && !run->isCancelled())
                    completion(std::move(result));
            });
    });
    return run;
}

bool SubjectLifter::loadModel(std::string& failure)
{
    auto path = modelPath();
    if ((m_model || m_separateModel) && m_loadedPath == path)
        return true;
    if (auto loaded = module().load(); !loaded.hasValue()) {
        base::log("SubjectLifter: " + loaded.error().toString());
        failure = kNotAvailableMessage;
        return false;
    }
    unloadModel();
    if (!isFile(path)) {
        failure = "The cut-out model is not installed on this computer.";
        return false;
    }
    LoadStep step { path, int(base::defaultThreadCount()), 0, false };
    auto report = [&](double done) {
        step.done = done;
        reportLoad(step);
    };
    auto fail = [&](const std::string& why, const char* message) {
        base::log("SubjectLifter: cannot load the model: " + why);
        failure = message;
        endLoad();
        return false;
    };
    report(0);
    auto trusted = m_trustedModel.value().value_or(builtInModel());
    auto file = readModelFile(path, trusted.pieceBytes, [&](double read) { report(read * kReadShare); });
    if (!file.hasValue())
        return fail(file.error().toString(), kDamagedModelMessage);
    auto bytes = file.value().bytes();
    // The very bytes that are checked are read: the file may change after the check. They go as soon as the
    // network is built from them.
    step.separate = file.value().pieces != trusted.pieces;
    report(kReadShare);
    if (step.separate) {
        auto command = m_modelProgram.value();
        if (command.empty())
            command = { SubjectModelProcess::programFile().string() };
        auto started
            = SubjectModelProcess::start(command, bytes, step.threads, SubjectModelProcess::Limits::fromSettings());
        file.value().data.reset();
        if (!started.hasValue()) {
            auto code = started.error().code;
            return fail(started.error().toString(),
                code == base::ErrorCode::NotFound      ? kNotAvailableMessage
                    : code == base::ErrorCode::Timeout ? kTookTooLongMessage
                                                       : kDamagedModelMessage);
        }
        m_separateModel = std::move(started.value());
    } else {
        std::array<char, kErrorSize> error {};
        m_model = function<decltype(vantor_subject_model_read)>(Read)(
            bytes.data(), bytes.size(), step.threads, error.data(), error.size());
        file.value().data.reset();
        if (!m_model)
            return fail(error.data(), kDamagedModelMessage);
    }
    m_loadedPath = path;
    {
        std::lock_guard lock(m_mutex);
        m_readyPath = path;
    }
    report(1);
    return true;
}

bool SubjectLifter::maskOf(const uint8_t* pixels, gfx::IntSize size, size_t stride, uint8_t* mask, std::string& failure)
{
    failure = kDamagedModelMessage;
    if (m_separateModel) {
        auto masked = m_separateModel->mask(pixels, size.width, size.height, stride, mask);
        if (masked.hasValue())
            return true;
        base::log("SubjectLifter: the model failed: " + masked.error().toString());
        if (masked.error().code == base::ErrorCode::Timeout)
            failure = kTookTooLongMessage;
        return false;
    }
    std::array<char, kErrorSize> error {};
    if (function<decltype(vantor_subject_model_mask)>(Mask)(
            m_model, pixels, size.width, size.height, stride, mask, error.data(), error.size())
        != 0) {
        base::log(std::string("SubjectLifter: the model failed: ") + error.data());
        return false;
    }
    return true;
}

void SubjectLifter::markWarm()
{
    m_warm = true;
}

void SubjectLifter::unloadModel()
{
    if (m_model)
        function<decltype(vantor_subject_model_close)>(Close)(m_model);
    m_model = nullptr;
    m_separateModel.reset();
    m_loadedPath.clear();
    m_warm = false;
    std::lock_guard lock(m_mutex);
    m_readyPath.clear();
}

LiftResult SubjectLifter::liftNowForTesting(const Ref<gfx::Image>& photo, LiftKind kind, const LiftRun* run)
{
    return liftWith(photo, kind, run, {});
}

LiftResult SubjectLifter::liftWith(
    const Ref<gfx::Image>& photo, LiftKind kind, const LiftRun* run, const std::function<void()>& modelReady)
{
    if (!photo)
        return { nullptr, "There is no photo to cut out." };
    auto cancelled = [run] { return run && run->isCancelled(); };
    std::lock_guard lock(m_workMutex);
    if (cancelled())
        return {};
    std::string failure;
    bool loaded = loadModel(failure);
    endLoad();
    if (!loaded)
        return { nullptr, failure };
    if (cancelled())
        return {};
    if (modelReady)
        modelReady();

    // The stored pixels are read where they lie: no copy and no change of format on the way to the model.
    auto upright = photo->redrawnUpright();
    gfx::IntSize size = upright->pixelSize();
    auto held = upright->heldSurface();
    cairo_surface_t* surface = held.get();
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));
    constexpr gfx::IntSize maskSize { kVantorSubjectMaskSide, kVantorSubjectMaskSide };
    std::vector<uint8_t> mask(size_t(maskSize.width) * maskSize.height);
    if (!maskOf(pixels, size, stride, mask.data(), failure)) {
        // A file that reads as a model but answers no mask is read again next time, so one put right is used.
        unloadModel();
        return { nullptr, failure };
    }
    markWarm();
    if (cancelled())
        return {};

    if (kind == LiftKind::Face) {
        std::array<int, kMaxFaces * 4> rects {};
        std::array<char, kErrorSize> error {};
        int faces = function<decltype(vantor_subject_find_faces)>(FindFaces)(
            kFaceCascade, pixels, size.width, size.height, stride, rects.data(), kMaxFaces, error.data(), error.size());
        if (faces < 0) {
            base::log(std::string("SubjectLifter: no face search: ") + error.data());
            return { nullptr, "Face cut-out is not available on this computer." };
        }
        if (faces == 0)
            return { nullptr, kNoFaceMessage };
        gfx::IntRect head = headRegion({ rects[0], rects[1], rects[2], rects[3] });
        keepHeadOnly(mask, maskSize, scaledRect(head, size, maskSize));
    }
    auto cutout = cutOutSubject(*upright, mask, maskSize);
    if (cancelled())
        return {};
    if (!cutout)
        return { nullptr, kind == LiftKind::Face ? kNoFaceMessage : "No subject was found in this photo." };
    return { cutout, {} };
}

namespace {

    // Where a photo pixel's centre falls among the mask's samples along one axis: the two samples around it and
    // the second's weight out of 256.
    struct Tap {
        int first;
        int second;
        int weight;
    };

    std::vector<Tap> tapsAlong(int photoLength, int maskLength)
    {
        std::vector<Tap> taps(static_cast<size_t>(photoLength));
        double ratio = double(maskLength) / photoLength;
        for (int i = 0; i < photoLength; ++i) {
            double at = std::clamp((i + 0.5) * ratio - 0.5, 0.0, double(maskLength - 1));
            int first = int(at);
            taps[size_t(i)] = { first, std::min(first + 1, maskLength - 1), int(std::lround((at - first) * 256)) };
        }
        return taps;
    }

    // A byte times a level out of 255, rounded.
    inline uint32_t times(uint32_t value, uint32_t level)
    {
        uint32_t product = value * level + 128;
        return (product + (product >> 8)) >> 8;
    }

    // A premultiplied pixel with its coverage scaled by `level`: every channel scales alike.
    inline uint32_t scaled(uint32_t pixel, uint32_t level)
    {
        if (level == 255)
            return pixel;
        return times(pixel & 0xff, level) | times((pixel >> 8) & 0xff, level) << 8
            | times((pixel >> 16) & 0xff, level) << 16 | times(pixel >> 24, level) << 24;
    }

    // The mask smoothly stretched over the photo, a row at a time, for the columns [left, right]: the soft
    // edge comes from the blend between the model's samples.
    class MaskRows {
    public:
        MaskRows(const std::vector<uint8_t>& mask, gfx::IntSize maskSize, gfx::IntSize photo)
            : m_mask(mask)
            , m_maskWidth(maskSize.width)
            , m_columns(tapsAlong(photo.width, maskSize.width))
            , m_rows(tapsAlong(photo.height, maskSize.height))
        {
        }

        const Tap& column(int x) const { return m_columns[size_t(x)]; }
        const Tap& row(int y) const { return m_rows[size_t(y)]; }

        // Row y of the mask blended between its two nearest mask rows, for the mask columns that photo columns
        // [left, right] read. `blended` is the caller's scratch row.
        void blendRow(int y, int left, int right, std::vector<uint32_t>& blended) const
        {
            blended.resize(size_t(m_maskWidth));
            const Tap& tap = m_rows[size_t(y)];
            const uint8_t* upper = m_mask.data() + size_t(tap.first) * m_maskWidth;
            const uint8_t* lower = m_mask.data() + size_t(tap.second) * m_maskWidth;
            for (int x = m_columns[size_t(left)].first; x <= m_columns[size_t(right)].second; ++x)
                blended[size_t(x)] = upper[x] * uint32_t(256 - tap.weight) + lower[x] * uint32_t(tap.weight);
        }

        // The level at photo column x of a blended row; at or below the background's it is 0.
        uint8_t level(int x, const std::vector<uint32_t>& blended) const
        {
            const Tap& across = m_columns[size_t(x)];
            uint32_t level = (blended[size_t(across.first)] * uint32_t(256 - across.weight)
                                 + blended[size_t(across.second)] * uint32_t(across.weight) + (1u << 15))
                >> 16;
            return level <= kBackgroundLevel ? 0 : uint8_t(level);
        }

    private:
        const std::vector<uint8_t>& m_mask;
        int m_maskWidth;
        std::vector<Tap> m_columns;
        std::vector<Tap> m_rows;
    };

    const uint32_t* rowOf(cairo_surface_t* surface, int y)
    {
        return reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(surface) + size_t(y) * size_t(cairo_image_surface_get_stride(surface)));
    }

} // namespace

Ref<gfx::Image> cutOutSubject(const gfx::Image& photo, const std::vector<uint8_t>& mask, gfx::IntSize maskSize)
{
    if (maskSize.width <= 0 || maskSize.height <= 0 || mask.size() != size_t(maskSize.width) * maskSize.height
        || photo.orientation() != gfx::ImageOrientation::Up)
        return nullptr;
    gfx::IntSize size = photo.pixelSize();
    int maskLeft = maskSize.width, maskRight = -1, maskTop = maskSize.height, maskBottom = -1;
    for (int y = 0; y < maskSize.height; ++y) {
        const uint8_t* levels = mask.data() + size_t(y) * maskSize.width;
        for (int x = 0; x < maskSize.width; ++x) {
            if (levels[x] > kBackgroundLevel) {
                maskLeft = std::min(maskLeft, x);
                maskRight = std::max(maskRight, x);
                maskTop = std::min(maskTop, y);
                maskBottom = y;
            }
        }
    }
    if (maskRight < 0)
        return nullptr;

    // A blend of background levels is background, so only photo pixels with a sample inside the mask's box
    // can be kept: the rest is never looked at.
    MaskRows stretched(mask, maskSize, size);
    int left = 0, right = size.width - 1, top = 0, bottom = size.height - 1;
    while (left < right && stretched.column(left).second < maskLeft)
        ++left;
    while (right > left && stretched.column(right).first > maskRight)
        --right;
    while (top < bottom && stretched.row(top).second < maskTop)
        ++top;
    while (bottom > top && stretched.row(bottom).first > maskBottom)
        --bottom;

    // First the exact box of what is kept, then only that box is written, on every core.
    auto held = photo.heldSurface();
    cairo_surface_t* source = held.get();
    constexpr size_t kRowsAtOnce = 16;
    std::vector<int> firstKept(size_t(size.height), -1), lastKept(size_t(size.height), -1);
    base::parallelFor(size_t(bottom - top + 1), kRowsAtOnce, [&](size_t begin, size_t end) {
        std::vector<uint32_t> blended;
        for (int y = top + int(begin); y < top + int(end); ++y) {
            stretched.blendRow(y, left, right, blended);
            const uint32_t* pixels = rowOf(source, y);
            auto kept = [&](int x) { return times(pixels[x] >> 24, stretched.level(x, blended)) != 0; };
            // Each row is searched from both ends only as far as its first kept pixel.
            int first = left;
            while (first <= right && !kept(first))
                ++first;
            if (first > right)
                continue;
            int last = right;
            while (!kept(last))
                --last;
            firstKept[size_t(y)] = first;
            lastKept[size_t(y)] = last;
        }
    });
    int boxLeft = size.width, boxRight = -1, boxTop = -1, boxBottom = -1;
    for (int y = top; y <= bottom; ++y) {
        if (firstKept[size_t(y)] < 0)
            continue;
        boxLeft = std::min(boxLeft, firstKept[size_t(y)]);
        boxRight = std::max(boxRight, lastKept[size_t(y)]);
        if (boxTop < 0)
            boxTop = y;
        boxBottom = y;
    }
    if (boxRight < 0)
        return nullptr;

    gfx::IntSize boxSize { boxRight - boxLeft + 1, boxBottom - boxTop + 1 };
    if (!gfx::Image::checkSize(boxSize).hasValue())
        return nullptr;
    cairo_surface_t* cutout = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, boxSize.width, boxSize.height);
    if (cairo_surface_status(cutout) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cutout);
        return nullptr;
    }
    base::parallelFor(size_t(boxSize.height), kRowsAtOnce, [&](size_t begin, size_t end) {
        std::vector<uint32_t> blended;
        for (int y = boxTop + int(begin); y < boxTop + int(end); ++y) {
            stretched.blendRow(y, boxLeft, boxRight, blended);
            const uint32_t* pixels = rowOf(source, y);
            auto* out = const_cast<uint32_t*>(rowOf(cutout, y - boxTop));
            for (int x = boxLeft; x <= boxRight; ++x)
                out[x - boxLeft] = scaled(pixels[x], stretched.level(x, blended));
        }
    });
    cairo_surface_mark_dirty(cutout);
    return gfx::Image::adoptSurface(cutout, photo.scale(), gfx::ImageOrientation::Up, true);
}

gfx::IntRect scaledRect(const gfx::IntRect& rect, gfx::IntSize from, gfx::IntSize to)
{
    double across = double(to.width) / from.width, down = double(to.height) / from.height;
    int left = int(std::floor(rect.x * across)), top = int(std::floor(rect.y * down));
    int right = int(std::ceil(rect.maxX() * across)), bottom = int(std::ceil(rect.maxY() * down));
    return { left, top, right - left, bottom - top };
}

gfx::IntRect headRegion(const gfx::IntRect& face)
{
    int left = face.x - int(std::lround(face.width * 0.35));
    int right = face.maxX() + int(std::lround(face.width * 0.35));
    int top = face.y - int(std::lround(face.height * 0.6));
    int bottom = face.maxY() + int(std::lround(face.height * 0.25));
    return { left, top, right - left, bottom - top };
}

void keepHeadOnly(std::vector<uint8_t>& mask, gfx::IntSize photo, const gfx::IntRect& head)
{
    double cx = head.x + head.width / 2.0, cy = head.y + head.height / 2.0;
    double rx = std::max(1.0, head.width / 2.0), ry = std::max(1.0, head.height / 2.0);
    // Full strength inside 90% of the radius, nothing past it.
    constexpr double kInner = 0.9;
    for (int y = 0; y < photo.height; ++y) {
        uint8_t* row = mask.data() + size_t(y) * photo.width;
        double dy = (y + 0.5 - cy) / ry;
        for (int x = 0; x < photo.width; ++x) {
            if (!row[x])
                continue;
            double dx = (x + 0.5 - cx) / rx;
            double distance = std::sqrt(dx * dx + dy * dy);
            if (distance >= 1)
                row[x] = 0;
            else if (distance > kInner)
                row[x] = uint8_t(row[x] * (1 - distance) / (1 - kInner));
        }
    }
}

} // namespace cutout

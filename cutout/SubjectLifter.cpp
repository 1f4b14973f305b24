#include "cutout/SubjectLifter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "cutout/model/SubjectModelModule.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/SharedLibraries.h"
#include "platform/gfx/Image.h"

namespace cutout {

namespace {

    // Mask levels at or below this are background: the model leaves a faint haze there, and a cut-out keeps
    // none of it so it crops to its subject.
    constexpr uint8_t kBackgroundLevel = 8;
    constexpr int kMaxFaces = 8;
    constexpr size_t kErrorSize = 512;

    std::filesystem::path moduleFile()
    {
        std::error_code error;
        auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        return (error ? std::filesystem::current_path() : executable.parent_path()) / "libvantor_subject.so";
    }

    enum Function {
        Open,
        Mask,
        Close,
        FindFaces,
    };

    // Opened on the first lift and kept for the run.
    const base::LoadedFunctions& module()
    {
        static const std::string path = moduleFile().string();
        static const char* const libraries[] = { path.c_str() };
        static const char* const names[] = { "vantor_subject_model_open", "vantor_subject_model_mask",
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

} // namespace

SubjectLifter& SubjectLifter::shared()
{
    static auto* lifter = new SubjectLifter();
    return *lifter;
}

std::filesystem::path SubjectLifter::modelPath() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_modelPathOverride)
            return *m_modelPathOverride;
    }
    if (const char* path = std::getenv("VANTOR_SUBJECT_MODEL"); path && *path)
        return path;
    return base::Bundle::main().resourcePath() / kModelResource;
}

void SubjectLifter::setModelPath(std::optional<std::filesystem::path> path)
{
    std::lock_guard lock(m_mutex);
    m_modelPathOverride = std::move(path);
}

void SubjectLifter::setThreads(int threads)
{
    std::lock_guard lock(m_mutex);
    m_threads = threads;
}

bool SubjectLifter::isAvailable() const
{
    static const bool hasModule = isFile(moduleFile());
    return hasModule && isFile(modelPath());
}

bool SubjectLifter::isModelLoaded() const
{
    std::lock_guard lock(m_workMutex);
    return m_model != nullptr;
}

void SubjectLifter::lift(const Ref<gfx::Image>& photo, LiftKind kind, std::function<void(LiftResult)> completion)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_queue)
            m_queue = base::DispatchQueue::makeSerial("cutout.subject-lifting");
    }
    m_queue->async([this, photo, kind, completion = std::move(completion)]() mutable {
        auto result = liftNow(photo, kind);
        base::DispatchQueue::main().async([completion = std::move(completion), result = std::move(result)]() mutable {
            if (completion)
                completion(std::move(result));
        });
    });
}

VantorSubjectModel* SubjectLifter::model(std::string& failure)
{
    auto path = modelPath();
    if (m_model && m_loadedPath == path)
        return m_model;
    if (auto loaded = module().load(); !loaded.hasValue()) {
        base::log("SubjectLifter: " + loaded.error().toString());
        failure = "On-device cut-out is not available on this computer.";
        return nullptr;
    }
    if (m_model) {
        function<decltype(vantor_subject_model_close)>(Close)(m_model);
        m_model = nullptr;
    }
    if (!isFile(path)) {
        failure = "The cut-out model is not installed on this computer.";
        return nullptr;
    }
    int threads;
    {
        std::lock_guard lock(m_mutex);
        threads = m_threads;
    }
    if (threads <= 0)
        threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::array<char, kErrorSize> error {};
    m_model = function<decltype(vantor_subject_model_open)>(Open)(path.c_str(), threads, error.data(), error.size());
    if (!m_model) {
        base::log(std::string("SubjectLifter: cannot load the model: ") + error.data());
        failure = kDamagedModelMessage;
        return nullptr;
    }
    m_loadedPath = path;
    return m_model;
}

LiftResult SubjectLifter::liftNow(const Ref<gfx::Image>& photo, LiftKind kind)
{
    if (!photo)
        return { nullptr, "There is no photo to cut out." };
    std::lock_guard lock(m_workMutex);
    std::string failure;
    auto* loaded = model(failure);
    if (!loaded)
        return { nullptr, failure };

    auto upright = photo->redrawnUpright();
    gfx::IntSize size = upright->pixelSize();
    size_t stride = size_t(size.width) * 4;
    std::vector<uint8_t> rgba(stride * size.height);
    upright->copyRGBA(rgba.data(), stride, gfx::AlphaFormat::Straight);
    std::vector<uint8_t> mask(size_t(size.width) * size.height);
    std::array<char, kErrorSize> error {};
    if (function<decltype(vantor_subject_model_mask)>(Mask)(
            loaded, rgba.data(), size.width, size.height, stride, mask.data(), error.data(), error.size())
        != 0) {
        base::log(std::string("SubjectLifter: the model failed: ") + error.data());
        return { nullptr, kDamagedModelMessage };
    }

    if (kind == LiftKind::Face) {
        std::array<int, kMaxFaces * 4> rects {};
        int faces = function<decltype(vantor_subject_find_faces)>(FindFaces)(kFaceCascade, rgba.data(), size.width,
            size.height, stride, rects.data(), kMaxFaces, error.data(), error.size());
        if (faces < 0) {
            base::log(std::string("SubjectLifter: no face search: ") + error.data());
            return { nullptr, "Face cut-out is not available on this computer." };
        }
        if (faces == 0)
            return { nullptr, kNoFaceMessage };
        gfx::IntRect face { rects[0], rects[1], rects[2], rects[3] };
        keepHeadOnly(mask, size, headRegion(face));
    }
    auto cutout = applySubjectMask(rgba, size, upright->scale(), mask);
    if (!cutout)
        return { nullptr, kind == LiftKind::Face ? kNoFaceMessage : "No subject was found in this photo." };
    return { cutout, {} };
}

Ref<gfx::Image> applySubjectMask(
    std::vector<uint8_t>& rgba, gfx::IntSize size, double scale, const std::vector<uint8_t>& mask)
{
    size_t pixels = size_t(size.width) * size.height;
    if (mask.size() != pixels || rgba.size() != pixels * 4)
        return nullptr;
    // The alpha and the subject's box in one pass, so only the box is copied into the cut-out.
    int left = size.width, right = -1, top = size.height, bottom = -1;
    for (int y = 0; y < size.height; ++y) {
        const uint8_t* levels = mask.data() + size_t(y) * size.width;
        uint8_t* row = rgba.data() + size_t(y) * size.width * 4;
        int first = -1, last = -1;
        for (int x = 0; x < size.width; ++x) {
            uint8_t level = levels[x] <= kBackgroundLevel ? 0 : levels[x];
            uint8_t& alpha = row[x * 4 + 3];
            alpha = uint8_t((alpha * level + 127) / 255);
            if (alpha) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0) {
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return nullptr;
    const uint8_t* origin = rgba.data() + (size_t(top) * size.width + left) * 4;
    auto image = gfx::Image::fromRGBA(
        origin, { right - left + 1, bottom - top + 1 }, size_t(size.width) * 4, gfx::AlphaFormat::Straight, scale);
    return image.hasValue() ? image.value() : nullptr;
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

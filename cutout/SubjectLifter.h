#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntRect.h"

struct VantorSubjectModel;

namespace cutout {

enum class LiftKind {
    // Every subject of the photo.
    Subject,
    // The head of the largest face's subject.
    Face,
};

// A lifted cut-out, or nothing with the reason a person can act on.
struct LiftResult {
    Ref<gfx::Image> image;
    std::string failure;
};

// One lift under way. Cancelling it on the main thread means its completion never runs; the work stops at its
// next step (the model's own pass cannot be stopped midway), and nothing of it is kept.
class LiftRun {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_cancelled { false };
};

// Lifts subjects on this computer with a salient-object model (a file of the bundle, or
// $VANTOR_SUBJECT_MODEL) run by libvantor_subject.so beside the program. The model is read on the first lift,
// off the main thread, and kept for the run; a file that fails to load is tried again on the next lift. Only
// the bytes the install recorded are run: the model's SHA-256 is in a file beside it (kDigestSuffix), and a
// model whose bytes differ, or that has no such file, is damaged. Lifts run one at a time on a queue of their
// own.
class SubjectLifter {
public:
    static constexpr const char* kModelResource = "models/subject-isnet.onnx";
    // The model's digest file is its own name with this added: the SHA-256 in hex, first on its first line.
    static constexpr const char* kDigestSuffix = ".sha256";
    static constexpr const char* kFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
    static constexpr const char* kDamagedModelMessage
        = "The cut-out model on this computer could not be read. Install it again and retry.";
    static constexpr const char* kNoFaceMessage = "No face was found in this photo. Try Auto or Custom instead.";

    static SubjectLifter& shared();

    using ModelPathRegistration = base::Installed<std::optional<std::filesystem::path>, std::mutex>::Registration;

    // The model file: the newest installed path when one is, else $VANTOR_SUBJECT_MODEL, else the bundle's.
    std::filesystem::path modelPath() const;
    // For tests and the benchmark: another model file, or none (an empty path), while the registration lives.
    [[nodiscard]] ModelPathRegistration installModelPath(std::filesystem::path);
    void setThreads(int);

    // Both the model file and the module are there. Cheap: nothing is read.
    bool isAvailable() const;
    bool isModelLoaded() const;

    // Lifts off the main thread; the completion runs on the main queue, never inside the call, unless the run
    // is cancelled first.
    Ref<LiftRun> lift(const Ref<gfx::Image>&, LiftKind, std::function<void(LiftResult)>);
    // The same work on the calling thread; a cancelled run gives nothing and no failure.
    LiftResult liftNow(const Ref<gfx::Image>&, LiftKind, const LiftRun* = nullptr);

private:
    SubjectLifter() = default;
    // The loaded model for the current path, loading it when needed; null with `failure` set when it cannot.
    VantorSubjectModel* model(std::string& failure);
    // Under m_workMutex, with the module loaded when a model is.
    void unloadModel();

    mutable std::mutex m_mutex;
    base::Installed<std::optional<std::filesystem::path>, std::mutex> m_modelPathOverride;
    int m_threads { 0 };
    mutable std::mutex m_workMutex;
    VantorSubjectModel* m_model { nullptr };
    std::filesystem::path m_loadedPath;
    Ref<base::DispatchQueue> m_queue;
};

// The photo (upright) with the mask laid on its own pixels: the mask, at any size, is stretched smoothly over the
// photo so the edge stays soft, the faint remains of the background go, and only the box of what is left is
// kept. Nothing when nothing is left.
Ref<gfx::Image> cutOutSubject(const gfx::Image& photo, const std::vector<uint8_t>& mask, gfx::IntSize maskSize);
// A rect of one pixel space in another of the given sizes, grown to whole pixels.
gfx::IntRect scaledRect(const gfx::IntRect&, gfx::IntSize from, gfx::IntSize to);
// The head around a face: the face box widened by 35% each side, 60% above for the hair and 25% below for the
// chin; it may reach past the photo's edges.
gfx::IntRect headRegion(const gfx::IntRect& face);
// Keeps the mask only inside the ellipse of `head`, fading out over its outer tenth so the cut is soft.
void keepHeadOnly(std::vector<uint8_t>& mask, gfx::IntSize photo, const gfx::IntRect& head);

} // namespace cutout

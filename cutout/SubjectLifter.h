#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DispatchQueue.h"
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

// Lifts subjects on this computer with a salient-object model (a file of the bundle, or
// $VANTOR_SUBJECT_MODEL) run by libvantor_subject.so beside the program. The model is read on the first lift,
// off the main thread, and kept for the run; a file that fails to load is tried again on the next lift. Lifts
// run one at a time on a queue of their own.
class SubjectLifter {
public:
    static constexpr const char* kModelResource = "models/subject-isnet.onnx";
    static constexpr const char* kFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
    static constexpr const char* kDamagedModelMessage
        = "The cut-out model on this computer could not be read. Install it again and retry.";
    static constexpr const char* kNoFaceMessage = "No face was found in this photo. Try Auto or Custom instead.";

    static SubjectLifter& shared();

    // The model file: the override when one is set, else $VANTOR_SUBJECT_MODEL, else the bundle's.
    std::filesystem::path modelPath() const;
    // For tests and the benchmark: another model file, or none (an empty path); nullopt goes back to the default.
    void setModelPath(std::optional<std::filesystem::path>);
    void setThreads(int);

    // Both the model file and the module are there. Cheap: nothing is read.
    bool isAvailable() const;
    bool isModelLoaded() const;

    // Lifts off the main thread; the completion runs on the main queue, never inside the call.
    void lift(const Ref<gfx::Image>&, LiftKind, std::function<void(LiftResult)>);
    // The same work on the calling thread.
    LiftResult liftNow(const Ref<gfx::Image>&, LiftKind);

private:
    SubjectLifter() = default;
    // The loaded model for the current path, loading it when needed; null with `failure` set when it cannot.
    VantorSubjectModel* model(std::string& failure);

    mutable std::mutex m_mutex;
    std::optional<std::filesystem::path> m_modelPathOverride;
    int m_threads { 0 };
    mutable std::mutex m_workMutex;
    VantorSubjectModel* m_model { nullptr };
    std::filesystem::path m_loadedPath;
    Ref<base::DispatchQueue> m_queue;
};

// Keeps the mask (one byte per pixel) as the alpha of the photo's straight RGBA pixels (changed in place), zeroing
// the faint remains of the background, and gives the box of what is left; nothing when nothing is.
Ref<gfx::Image> applySubjectMask(
    std::vector<uint8_t>& rgba, gfx::IntSize, double scale, const std::vector<uint8_t>& mask);
// The head around a face: the face box widened by 35% each side, 60% above for the hair and 25% below for the
// chin; it may reach past the photo's edges.
gfx::IntRect headRegion(const gfx::IntRect& face);
// Keeps the mask only inside the ellipse of `head`, fading out over its outer tenth so the cut is soft.
void keepHeadOnly(std::vector<uint8_t>& mask, gfx::IntSize photo, const gfx::IntRect& head);

} // namespace cutout

#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/OutsideWork.h"
#include "platform/base/Ref.h"
#include "platform/base/Timer.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntRect.h"

struct VantorSubjectModel;

namespace cutout {

class SubjectModelProcess;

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

// Where a lift stands, told on the main queue while it waits: `loading` is the part of the model's load done
// (reading, checking and building it) while the lift waits for the model, and nothing once the lift's own pass
// has begun.
struct LiftProgress {
    std::optional<double> loading;
};

// One lift under way. Cancelling it on the main thread means its completion and progress never run again; the
// work stops at its next step (the model's own pass cannot be stopped midway), and nothing of it is kept. A
// model load it waits for goes on and is kept.
class LiftRun {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_cancelled { false };
};

// Lifts subjects on this computer with a salient-object model (a file of the bundle, or
// $VANTOR_SUBJECT_MODEL) run by libvantor_subject.so beside the program. The model is read off the main thread
// when cut-out work is asked for or a cut-out screen opens (prepare) or else on the first lift. It is kept while a
// screen holds it (holdModel) or a load or lift is under way, and let go kReleaseDelay after the last of them, or
// at once at a memory warning when no work is under way. A file that fails to load is not read again until it
// changes (its device, inode, size or times). The inference library trusts the sizes a model file declares, so only the
// model the install makes, whose SHA-256 the build holds, is read and run in this process; any other model is
// read and run in a process of its own (SubjectModelProcess), whose crash is a model that could not be read, and
// which is ended when it takes longer than its time for a request (a lift that "took too long"). The
// model runs on the program's worker count (base::defaultThreadCount: VANTOR_THREADS, else the CPUs the process
// may use). Loads and lifts run one at a time on a queue of their own.
class SubjectLifter {
public:
    static constexpr const char* kModelResource = "models/subject-isnet.onnx";
    static constexpr const char* kFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
    static constexpr const char* kDamagedModelMessage
        = "The cut-out model on this computer could not be read. Install it again and retry.";
    static constexpr const char* kNoFaceMessage = "No face was found in this photo. Try Auto or Custom instead.";
    static constexpr const char* kTookTooLongMessage
        = "The cut-out model took too long on this photo and was stopped. Try again, or use Custom.";

    static SubjectLifter& shared();

    using ModelPathRegistration = base::Installed<std::optional<std::filesystem::path>, std::mutex>::Registration;

    // The model file: the newest installed path when one is, else $VANTOR_SUBJECT_MODEL, else the bundle's.
    std::filesystem::path modelPath() const;
    // For tests and the benchmark: another model file, or none (an empty path), while the registration lives.
    [[nodiscard]] ModelPathRegistration installModelPathForTesting(std::filesystem::path);
    // The model read in this process: the SHA-256 (lower-case hex) of each piece of `pieceBytes` of its file, in
    // order, the last piece being what is left. A model smaller than a piece has one: the SHA-256 of the file.
    struct TrustedModel {
        size_t pieceBytes { 0 };
        std::vector<std::string> pieces;
    };
    // The pieces the build's digests are of: a model is read and checked a piece on each worker at once.
    static constexpr size_t kModelPieceBytes = size_t(8) << 20;
    using DigestRegistration = base::Installed<std::optional<TrustedModel>, std::mutex>::Registration;
    // For tests: the model read in this process, in place of the one the build holds, while the registration
    // lives.
    [[nodiscard]] DigestRegistration trustModelForTesting(TrustedModel);

    // A step of a model load, told on a thread of the load, one step at a time: the model, the inference threads it
    // is read for,
    // the part of the load done (0 as it begins, 1 once the model is ready) and, once its bytes are checked,
    // whether it is read in a process of its own.
    struct LoadStep {
        std::filesystem::path path;
        int threads { 0 };
        double done { 0 };
        bool separate { false };
    };
    using ProgramRegistration = base::Installed<std::vector<std::string>, std::mutex>::Registration;
    // For tests: the command (a program and its arguments) that runs models in a process of their own, in place of
    // vantor-subject-model beside the program, for the processes started while the registration lives.
    [[nodiscard]] ProgramRegistration installModelProgramForTesting(std::vector<std::string> command);

    using LoadObserverRegistration = base::Installed<std::function<void(const LoadStep&)>, std::mutex>::Registration;
    // For tests: sees each step of every load while the registration lives; the load waits for it.
    [[nodiscard]] LoadObserverRegistration observeLoadsForTesting(std::function<void(const LoadStep&)>);

    // Both the model file and the module are there. Cheap: nothing is read.
    bool isAvailable() const;
    // The file lifting lacks here, for a message a person can act on; nothing when both are there.
    struct Missing {
        enum class Part {
            Module,
            Model,
        };
        Part part { Part::Model };
        std::filesystem::path path;
        // $VANTOR_SUBJECT_MODEL named the model's place, so installing the app again puts nothing there.
        bool namedByEnvironment { false };
    };
    std::optional<Missing> missing() const;
    // Waits for a load or lift under way: not for the main thread.
    bool isModelLoadedForTesting() const;

    // Keeps the loaded model while it lives: a screen from which cut-out work may come holds it from its opening
    // to its close. Main thread.
    using ModelHold = std::shared_ptr<void>;
    [[nodiscard]] ModelHold holdModel();
    // How long the model stays once nothing holds it and no load or lift is under way: a person who goes back a
    // screen and on again finds it loaded, and one done with cutting out gets its memory back.
    static constexpr double kReleaseDelay = 30;
    // Lets the model go now, unless a load or lift is under way (a memory warning). Main thread.
    void releaseModel();
    // A release waits for its time. Main thread.
    bool isReleasePendingForTesting() const { return m_release.isActive(); }

    // Reads the current model off the main thread, unless it is loaded or on its way, and makes no pass of it:
    // the network's first pass costs about what a later one does, so a lift gains nothing from one made ahead,
    // and a lift tapped meanwhile would wait for it. For a screen that cuts out, or leads to one a tap or two on, as
    // it opens; never at launch.
    // Cancelling the answer (the screen closed) changes nothing: the load goes on and is kept. A model that
    // cannot be read is logged, and the next lift says why. `ended`, when given, runs on the main queue once no
    // preparation is under way any more (never inside the call, and not at all when the model is loaded already or
    // cannot be lifted with: then isPreparing() is false on return). Main thread.
    Ref<LiftRun> prepare(std::function<void()> ended = {});
    // A prepare() is queued or running, or its end is not yet handled on the main queue. Main thread.
    bool isPreparing() const;
    // The model is loaded and has made a pass since. Waits for a load or lift under way: not for the main thread.
    bool isModelWarmForTesting() const;
    // The part of the model's load done while one runs (for prepare() or a lift), else nothing.
    std::optional<double> loadProgress() const;

    // A model is being read or making a pass in this process: that cannot be stopped, and the program's end need
    // not wait for it (the process may end at once). Any thread.
    static bool isModelAtWorkInProcess();

    // Lifts off the main thread; the completion runs on the main queue, never inside the call, unless the run
    // is cancelled first. `progress`, when given, is told on the main queue how a model load the lift waits for
    // goes, then that the lift's own pass has begun.
    Ref<LiftRun> lift(const Ref<gfx::Image>&, LiftKind, std::function<void(LiftResult)>,
        std::function<void(LiftProgress)> progress = {});
    // The same work on the calling thread; a cancelled run gives nothing and no failure.
    LiftResult liftNowForTesting(const Ref<gfx::Image>&, LiftKind, const LiftRun* = nullptr);

private:
    // A lift waiting for the model, with whom to tell how its load goes.
    struct Waiting {
        Ref<LiftRun> run;
        std::shared_ptr<const std::function<void(LiftProgress)>> progress;
    };

    // What tells one version of a model file from another without reading it.
    struct FileStamp {
        uint64_t device { 0 };
        uint64_t inode { 0 };
        int64_t size { 0 };
        int64_t modified { 0 };
        int64_t changed { 0 };
        bool operator==(const FileStamp&) const = default;
    };
    // A model file that could not be loaded, and why.
    struct FailedModel {
        std::filesystem::path path;
        FileStamp stamp;
        std::string failure;
    };

    SubjectLifter();
    ~SubjectLifter();
    // Main thread: lets the model go kReleaseDelay from now when nothing holds it and no work is under way, and
    // not before.
    void releaseWhenIdle();
    bool isIdle() const { return !m_holds && !m_preparing && !m_lifting; }
    // Queues the model's release behind the work queued already.
    void queueRelease();
    // Under m_workMutex: the failure of the file at `path` as it is now, when it failed before.
    std::optional<std::string> knownFailure(const std::filesystem::path&) const;
    void rememberFailure(const std::filesystem::path&, const std::optional<FileStamp>&, const std::string& failure);
    static std::optional<FileStamp> stampOf(const std::filesystem::path&);
    // Runs the lifter's loads, lifts and releases one at a time, in order, on a thread of its own rather than the
    // shared pool, whose work the program's end waits for: a load in this process cannot be stopped midway.
    void post(std::function<void()>);
    // The program ends: what it would wait for of the lifter is let go.
    void stopForTheEnd();
    // Under m_workMutex: whether the model of the current path is loaded, loading it when needed; `failure` says
    // why not.
    bool loadModel(std::string& failure);
    // Under m_workMutex, after a pass of the loaded model.
    void markWarm();
    // Under m_workMutex, with the model loaded: its mask of the photo, or false with the message to show.
    bool maskOf(const uint8_t* pixels, gfx::IntSize, size_t stride, uint8_t* mask, std::string& failure);
    // Under m_workMutex, with the module loaded when a model is.
    void unloadModel();
    // A step of the load under way, or its end (nothing), for the observer and the lifts waiting.
    void reportLoad(const LoadStep&);
    void endLoad();
    LiftResult liftWith(const Ref<gfx::Image>&, LiftKind, const LiftRun*, const std::function<void()>& modelReady);
    void stopWaiting(const LiftRun*);

    mutable std::mutex m_mutex;
    base::Installed<std::optional<std::filesystem::path>, std::mutex> m_modelPathOverride;
    base::Installed<std::function<void(const LoadStep&)>, std::mutex> m_loadObservers;
    base::Installed<std::optional<TrustedModel>, std::mutex> m_trustedModel;
    base::Installed<std::vector<std::string>, std::mutex> m_modelProgram;
    // Under m_mutex: the work queue, the lifts waiting for the model, the load's progress and the path of the
    // model loaded, which the main thread may read.
    std::deque<std::function<void()>> m_work;
    std::condition_variable m_workPosted;
    bool m_working { false };
    // The loads and lifts not yet answered, each counted as work the app's settling waits for; the program's end
    // lets them go (stopForTheEnd).
    std::map<const LiftRun*, base::OutsideWork::Token> m_workUnderWay;
    std::vector<Waiting> m_waiting;
    std::optional<double> m_loadProgress;
    std::filesystem::path m_readyPath;
    // Main thread only: the prepare() runs not yet ended on the main queue, the latest one's answer, and whom to
    // tell when none is under way any more.
    int m_preparing { 0 };
    Ref<LiftRun> m_preparation;
    std::vector<std::function<void()>> m_preparationEnded;
    // Main thread only: the holds, the lifts not yet answered on the main queue, the release waiting for its time,
    // and the memory warnings' observer.
    int m_holds { 0 };
    int m_lifting { 0 };
    base::Timer m_release;
    std::array<base::ObserverId, 2> m_observers {};
    mutable std::mutex m_workMutex;
    // Under m_workMutex: the model file that could not be loaded, until it changes.
    std::optional<FailedModel> m_failedModel;
    // Under m_workMutex: the model loaded, in this process or in its own, and its path.
    VantorSubjectModel* m_model { nullptr };
    std::unique_ptr<SubjectModelProcess> m_separateModel;
    std::filesystem::path m_loadedPath;
    // Under m_workMutex: the model loaded has made a pass.
    bool m_warm { false };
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

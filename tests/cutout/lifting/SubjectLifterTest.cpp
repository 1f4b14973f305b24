#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "cutout/LMCutoutHelper.h"
#include "cutout/SubjectLifter.h"
#include "cutout/SubjectModelProcess.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Digest.h"
#include "tests/support/Idle.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace cutout_test {
namespace {

    using cutout::LiftKind;
    using cutout::SubjectLifter;

    // Red where the stand-in model sees the subject (x below `subjectWidth`), near black elsewhere.
    Ref<gfx::Image> redAndDark(gfx::IntSize size, int subjectWidth, double scale = 1)
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                if (x < subjectWidth)
                    rgba.insert(rgba.end(), { 250, uint8_t(y % 200), 40, 255 });
                else
                    rgba.insert(rgba.end(), { 10, 60, 200, 255 });
            }
        }
        return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight, scale)
            .value();
    }

    std::string fixture(const std::string& name)
    {
        std::ifstream file(testing_support::fixturePath("cutout/" + name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    class SubjectLifterTest : public ::testing::Test {
    protected:
        std::filesystem::path writeModel(const std::string& bytes, const std::string& name = "model")
        {
            auto path = home.path() / (name + ".onnx");
            std::ofstream(path, std::ios::binary) << bytes;
            return path;
        }

        testing_support::TempHome home;
        SubjectLifter& lifter = SubjectLifter::shared();
        SubjectLifter::ModelPathRegistration model
            = lifter.installModelPathForTesting(testing_support::fixturePath("cutout/subject-model.onnx"));
    };

    // The mask is laid on the photo's own pixels: the subject keeps its colours at full size, the rest goes,
    // and the edge between them is soft rather than cut.
    TEST_F(SubjectLifterTest, LiftsTheSubjectAtThePhotosOwnPixelsWithASoftEdge)
    {
        ASSERT_TRUE(lifter.isAvailable());
        auto photo = redAndDark({ 2048, 48 }, 1024, 2);
        auto result = lifter.liftNowForTesting(photo, LiftKind::Subject);
        ASSERT_TRUE(result.image) << result.failure;
        EXPECT_TRUE(result.failure.empty());
        EXPECT_TRUE(lifter.isModelLoadedForTesting());
        EXPECT_EQ(result.image->scale(), 2);
        auto size = result.image->pixelSize();
        EXPECT_EQ(size.height, 48);
        EXPECT_GE(size.width, 1024);
        EXPECT_LE(size.width, 1027) << "cropped to the subject";
        EXPECT_EQ(result.image->pixelAt(0, 0), photo->pixelAt(0, 0));
        EXPECT_EQ(result.image->pixelAt(1000, 47), photo->pixelAt(1000, 47));
        int partial = 0;
        for (int x = 1016; x < size.width; ++x) {
            auto alpha = result.image->pixelAt(x, 10).a;
            partial += alpha > 0 && alpha < 255;
        }
        EXPECT_GT(partial, 0) << "a soft edge";
        EXPECT_EQ(result.image->pixelAt(size.width - 1, 10).a < 255, true);
    }

    TEST_F(SubjectLifterTest, APhotoWithoutSubjectOrFaceSaysSo)
    {
        auto dark = redAndDark({ 64, 64 }, 0);
        auto none = lifter.liftNowForTesting(dark, LiftKind::Subject);
        EXPECT_FALSE(none.image);
        EXPECT_EQ(none.failure, "No subject was found in this photo.");
        // A red square is a subject but has no face.
        auto face = lifter.liftNowForTesting(redAndDark({ 64, 64 }, 64), LiftKind::Face);
        EXPECT_FALSE(face.image);
        EXPECT_EQ(face.failure, SubjectLifter::kNoFaceMessage);
        EXPECT_EQ(lifter.liftNowForTesting(nullptr, LiftKind::Subject).failure, "There is no photo to cut out.");
    }

    // A drawn person from the chest up (tests/fixtures/cutout/make-drawn-figure.py), whole subject for the stand-in
    // model: Face keeps the head from the hair down to below the chin and drops the shirt's lower part, which
    // Auto keeps.
    TEST_F(SubjectLifterTest, FaceKeepsTheHeadOfADrawnFigure)
    {
        auto figure = gfx::decodeImageFile(testing_support::fixturePath("cutout/drawn-figure.png"));
        ASSERT_TRUE(figure.hasValue());
        auto whole = lifter.liftNowForTesting(figure.value(), LiftKind::Subject);
        auto head = lifter.liftNowForTesting(figure.value(), LiftKind::Face);
        ASSERT_TRUE(whole.image) << whole.failure;
        ASSERT_TRUE(head.image) << head.failure;
        // The figure: hair from y 75, chin at 275, shirt from 300 to the bottom (400), shirt 220 wide.
        EXPECT_EQ(whole.image->pixelHeight(), 325);
        EXPECT_GE(head.image->pixelHeight(), 200) << "hair to chin";
        EXPECT_LE(head.image->pixelHeight(), 275) << "the shirt's lower part is gone";
        EXPECT_LE(head.image->pixelWidth(), whole.image->pixelWidth());
        int bottom = head.image->pixelHeight() - 1;
        EXPECT_LT(head.image->pixelAt(0, bottom).a, 255) << "the head's outline fades";
    }

    // A missing or unreadable model file, or one that answers no mask, ends in a message a person can act on, and
    // a good file put in its place is read on the next lift.
    TEST_F(SubjectLifterTest, AMissingOrDamagedModelSaysSoAndAGoodOneIsReadNextTime)
    {
        std::string good = fixture("subject-model.onnx");
        std::string noMask = fixture("subject-model-no-mask.onnx");
        ASSERT_FALSE(noMask.empty());
        struct Case {
            const char* name;
            std::string bytes;
            bool exists;
            std::string failure;
        };
        const Case cases[] = {
            { "missing", "", false, "The cut-out model is not installed on this computer." },
            { "not a model", "not a model at all", true, SubjectLifter::kDamagedModelMessage },
            { "cut short", good.substr(0, good.size() / 2), true, SubjectLifter::kDamagedModelMessage },
            { "empty", "", true, SubjectLifter::kDamagedModelMessage },
            { "answers no mask", noMask, true, SubjectLifter::kDamagedModelMessage },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            auto path = home.path() / "model.onnx";
            std::filesystem::remove(path);
            if (testCase.exists)
                writeModel(testCase.bytes);
            auto installed = lifter.installModelPathForTesting(path);
            EXPECT_EQ(lifter.isAvailable(), testCase.exists);
            auto result = lifter.liftNowForTesting(redAndDark({ 32, 32 }, 16), LiftKind::Subject);
            EXPECT_FALSE(result.image);
            EXPECT_EQ(result.failure, testCase.failure);
            EXPECT_FALSE(lifter.isModelLoadedForTesting());

            writeModel(good);
            auto repaired = lifter.liftNowForTesting(redAndDark({ 32, 32 }, 16), LiftKind::Subject);
            EXPECT_TRUE(repaired.image) << repaired.failure;
            // The next case starts from a model that is not loaded.
            auto elsewhere = lifter.installModelPathForTesting(home.path() / "elsewhere.onnx");
            lifter.liftNowForTesting(redAndDark({ 8, 8 }, 8), LiftKind::Subject);
        }
    }

    // The SHA-256 of each piece of `bytes`, `pieceBytes` long but the last.
    std::vector<std::string> pieceDigests(const std::string& bytes, size_t pieceBytes)
    {
        std::vector<std::string> digests;
        for (size_t at = 0; at < bytes.size(); at += pieceBytes)
            digests.push_back(net::Digest::sha256Hex(bytes.substr(at, pieceBytes)));
        return digests;
    }

    // The inference library trusts the sizes a model file declares: only the model whose pieces' SHA-256 the build
    // holds is read in this process, and any other in a process of its own. A crafted model (an unused weight
    // declaring 192 MB and holding 64 bytes, which crashed the app inside the library even with its own digest
    // beside it) ends only that process, as a model that could not be read; the stand-in model gives the same
    // cut-out either way. The pieces are checked each in its place: a model with one piece out of place, one short
    // or one more is another model.
    TEST_F(SubjectLifterTest, OnlyTheModelTheBuildKnowsIsReadInTheAppsOwnProcess)
    {
        std::string good = fixture("subject-model.onnx");
        std::string crafted = fixture("subject-model-crafted.onnx");
        ASSERT_GT(crafted.size(), good.size());
        constexpr size_t kPiece = 64;
        ASSERT_GT(good.size(), 3 * kPiece);
        ASSERT_NE(good.size() % kPiece, 0u) << "the last piece is shorter";
        const SubjectLifter::TrustedModel whole { SubjectLifter::kModelPieceBytes, { net::Digest::sha256Hex(good) } };
        const SubjectLifter::TrustedModel inPieces { kPiece, pieceDigests(good, kPiece) };
        std::string swapped = good.substr(kPiece, kPiece) + good.substr(0, kPiece) + good.substr(2 * kPiece);
        struct Case {
            const char* name;
            std::string bytes;
            // The model the build holds, as far as the lifter knows; none for the real one.
            std::optional<SubjectLifter::TrustedModel> trusted;
            bool separate;
            // Whether the model gives a cut-out; nothing where a process of its own decides what it reads.
            std::optional<bool> lifts;
        };
        const Case cases[] = {
            { "the model the build knows, in one piece", good, whole, false, true },
            { "the model the build knows, in pieces", good, inPieces, false, true },
            { "another model", good, std::nullopt, true, true },
            { "crafted", crafted, std::nullopt, true, false },
            { "crafted in the known model's place", crafted, whole, true, false },
            { "the known model cut short by a byte", good.substr(0, good.size() - 1), whole, true, false },
            { "the known model cut short by a byte, in pieces", good.substr(0, good.size() - 1), inPieces, true,
                false },
            { "the known model without its last piece", good.substr(0, good.size() / kPiece * kPiece), inPieces, true,
                std::nullopt },
            { "the known model with a piece more", good + good.substr(0, kPiece), inPieces, true, std::nullopt },
            { "the known model's first pieces swapped", swapped, inPieces, true, std::nullopt },
            { "empty", "", whole, true, false },
        };
        // Where the latest load read its model, once its bytes were checked.
        std::optional<bool> separate;
        auto observer
            = lifter.observeLoadsForTesting([&](const SubjectLifter::LoadStep& step) { separate = step.separate; });
        auto photo = redAndDark({ 32, 32 }, 16);
        auto expected = lifter.liftNowForTesting(photo, LiftKind::Subject);
        ASSERT_TRUE(expected.image) << expected.failure;
        int index = 0;
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            separate.reset();
            // Each under a path of its own, so the lifter reads it, with its own digest beside it as a download may
            // come: that proves nothing.
            auto path = writeModel(testCase.bytes, "case" + std::to_string(index++));
            std::ofstream(path.string() + ".sha256") << net::Digest::sha256Hex(testCase.bytes) << "\n";
            auto installed = lifter.installModelPathForTesting(path);
            std::optional<SubjectLifter::DigestRegistration> trust;
            if (testCase.trusted)
                trust = lifter.trustModelForTesting(*testCase.trusted);
            auto result = lifter.liftNowForTesting(photo, LiftKind::Subject);
            EXPECT_EQ(separate, testCase.separate);
            if (!testCase.lifts)
                continue;
            if (!*testCase.lifts) {
                EXPECT_FALSE(result.image);
                EXPECT_EQ(result.failure, SubjectLifter::kDamagedModelMessage);
                EXPECT_FALSE(lifter.isModelLoadedForTesting());
                continue;
            }
            ASSERT_TRUE(result.image) << result.failure;
            ASSERT_EQ(result.image->pixelSize(), expected.image->pixelSize());
            for (int y = 0; y < 32; y += 3) {
                for (int x = 0; x < result.image->pixelWidth(); ++x)
                    ASSERT_EQ(result.image->pixelAt(x, y), expected.image->pixelAt(x, y)) << x << ", " << y;
            }
        }
    }

    // The pids of a process's children that have not ended.
    std::vector<pid_t> processesWithParent(pid_t wanted)
    {
        std::vector<pid_t> children;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            auto name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // "pid (name) state ppid ...", where the name may hold spaces and parentheses.
            std::ifstream file(entry.path() / "stat");
            std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            auto nameEnd = stat.rfind(')');
            if (nameEnd == std::string::npos)
                continue;
            std::istringstream fields(stat.substr(nameEnd + 1));
            char state = 0;
            pid_t parent = 0;
            fields >> state >> parent;
            if (parent == wanted && state != 'Z')
                children.push_back(std::stoi(name));
        }
        return children;
    }

    std::vector<pid_t> childProcesses()
    {
        return processesWithParent(::getpid());
    }

    // A model's process that ends, as in a crash during a pass, makes that lift one whose model could not be read;
    // the next lift starts the process again. Out of memory, the system ends that process before the app.
    TEST_F(SubjectLifterTest, AModelsProcessThatEndsIsStartedAgainOnTheNextLift)
    {
        auto installed = lifter.installModelPathForTesting(writeModel(fixture("subject-model.onnx"), "ends"));
        auto photo = redAndDark({ 32, 32 }, 16);
        ASSERT_TRUE(lifter.liftNowForTesting(photo, LiftKind::Subject).image);
        auto children = childProcesses();
        ASSERT_EQ(children.size(), 1u);
        std::ifstream score("/proc/" + std::to_string(children[0]) + "/oom_score_adj");
        int adjustment = 0;
        score >> adjustment;
        EXPECT_EQ(adjustment, 1000);
        ASSERT_EQ(::kill(children[0], SIGSEGV), 0);
        auto ended = lifter.liftNowForTesting(photo, LiftKind::Subject);
        EXPECT_FALSE(ended.image);
        EXPECT_EQ(ended.failure, SubjectLifter::kDamagedModelMessage);
        EXPECT_TRUE(childProcesses().empty()) << "the ended process is waited for";
        auto again = lifter.liftNowForTesting(photo, LiftKind::Subject);
        EXPECT_TRUE(again.image) << again.failure;
        EXPECT_EQ(childProcesses().size(), 1u);
    }

    // Beside the test executable: a stand-in for the model's process that misbehaves as its argument says.
    std::vector<std::string> fakeModelProgram(const char* mode)
    {
        auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fake_subject_model";
        return { program.string(), mode };
    }

    // A model the build does not know may make its process hang, take memory without end or say more than a mask;
    // each is ended (by its time, its memory limit, or as soon as what it says is more than a reply), the lift says
    // why, and the lift queued behind it answers too instead of waiting for ever.
    TEST_F(SubjectLifterTest, AModelsProcessThatHangsAllocatesOrSaysTooMuchIsEndedAndTheLiftsAnswer)
    {
        base::ManualClock clock { 0 };
        base::RunLoop loop { clock };
        base::ScopedMainRunLoop scopedLoop { loop };
        struct Case {
            const char* mode;
            const char* seconds;
            const char* memoryMegabytes;
            // Each lift's message; nothing where the lift may also succeed.
            std::optional<std::string> first;
            std::optional<std::string> second;
            // The photo: larger than the socket holds, where the process talks while it is sent one.
            gfx::IntSize photo;
        };
        const std::string tooLong = SubjectLifter::kTookTooLongMessage;
        const std::string damaged = SubjectLifter::kDamagedModelMessage;
        const Case cases[] = {
            { "hang-reading", "0.3", nullptr, tooLong, tooLong, { 32, 32 } },
            { "hang", "0.3", nullptr, tooLong, tooLong, { 32, 32 } },
            { "allocate", "60", "64", damaged, damaged, { 32, 32 } },
            { "flood", "60", nullptr, std::nullopt, std::nullopt, { 600, 600 } },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.mode);
            testing_support::ScopedEnvironment limits;
            limits.set("VANTOR_SUBJECT_MODEL_SECONDS", testCase.seconds);
            limits.set("VANTOR_SUBJECT_MODEL_MEMORY_MB",
                testCase.memoryMegabytes ? std::optional<std::string>(testCase.memoryMegabytes) : std::nullopt);
            auto program = lifter.installModelProgramForTesting(fakeModelProgram(testCase.mode));
            auto installed
                = lifter.installModelPathForTesting(writeModel(fixture("subject-model.onnx"), testCase.mode));
            std::optional<cutout::LiftResult> first, second;
            auto photo = redAndDark(testCase.photo, testCase.photo.width / 2);
            lifter.lift(photo, LiftKind::Subject, [&](cutout::LiftResult result) { first = std::move(result); });
            lifter.lift(photo, LiftKind::Subject, [&](cutout::LiftResult result) { second = std::move(result); });
            bool answered = loop.runUntil([&] { return second.has_value(); }, 60);
            if (!answered) {
                // Lets the lifter go, so the failure holds no later test up.
                for (pid_t child : childProcesses())
                    ::kill(child, SIGKILL);
                loop.runUntil([&] { return second.has_value(); }, 60);
            }
            EXPECT_TRUE(answered) << "a lift was left unanswered";
            if (!first || !second)
                continue;
            if (testCase.first) {
                EXPECT_EQ(first->failure, *testCase.first);
            }
            if (testCase.second) {
                EXPECT_EQ(second->failure, *testCase.second);
            }
            EXPECT_FALSE(first->image && second->image) << "a process that says more than a mask is ended by the "
                                                           "next lift at the latest";
            if (testCase.first && testCase.second) {
                EXPECT_TRUE(childProcesses().empty()) << "the process is ended and waited for";
            }
            auto elsewhere = lifter.installModelPathForTesting(home.path() / "elsewhere.onnx");
            lifter.liftNowForTesting(photo, LiftKind::Subject);
        }
    }

    // The model's process ends with the program that started it while it works on a request: when the program is
    // killed, and when it ends of itself without a word to it.
    TEST(SubjectModelProcessTest, TheModelsProcessEndsWithTheProgram)
    {
        std::string model = fixture("subject-model.onnx");
        for (bool killed : { true, false }) {
            SCOPED_TRACE(killed ? "killed" : "ended");
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            pid_t program = ::fork();
            ASSERT_GE(program, 0);
            if (program == 0) {
                ::close(go[1]);
                // The process is started, and then waited on, by a thread of the program's, as the lifter does.
                std::thread([&model] {
                    auto started = cutout::SubjectModelProcess::start(
                        fakeModelProgram("hang-reading"), model, 1, cutout::SubjectModelProcess::Limits {});
                    ::_exit(started.hasValue() ? 3 : 4);
                }).detach();
                char byte = 0;
                ssize_t count = ::read(go[0], &byte, 1);
                ::_exit(count == 1 ? 0 : 1);
            }
            ::close(go[0]);
            std::vector<pid_t> model;
            testing_support::waitUntil(
                [&] {
                    model = processesWithParent(program);
                    return !model.empty();
                },
                "the model's process to start");
            ASSERT_EQ(model.size(), 1u) << "the model's process started";
            int handle = int(::syscall(SYS_pidfd_open, model[0], 0));
            ASSERT_GE(handle, 0) << "the model's process runs";
            if (killed) {
                ::kill(program, SIGKILL);
            } else {
                ASSERT_EQ(::write(go[1], "x", 1), 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(program, &status, 0), program);
            ::close(go[1]);
            if (!killed) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program ended of itself";
            }
            pollfd ended { handle, POLLIN, 0 };
            bool gone = ::poll(&ended, 1, 30000) == 1;
            if (!gone)
                ::kill(model[0], SIGKILL);
            ::close(handle);
            EXPECT_TRUE(gone) << "the model's process outlived the program";
        }
    }

    // The program's end ends the processes at work, so a request waiting on one answers at once, not at its time.
    TEST(SubjectModelProcessTest, TheProgramsEndEndsAProcessAtWork)
    {
        auto started = cutout::SubjectModelProcess::start(
            fakeModelProgram("hang"), fixture("subject-model.onnx"), 1, cutout::SubjectModelProcess::Limits {});
        ASSERT_TRUE(started.hasValue()) << started.error().toString();
        std::promise<base::Expected<void>> promise;
        auto masked = promise.get_future();
        std::thread request([&] {
            uint8_t pixels[16] = {};
            std::vector<uint8_t> mask(1024 * 1024);
            promise.set_value(started.value()->mask(pixels, 2, 2, 8, mask.data()));
        });
        cutout::SubjectModelProcess::endAll();
        bool answered = masked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!answered)
            ::kill(started.value()->processIdForTesting(), SIGKILL);
        request.join();
        EXPECT_TRUE(answered) << "the request waited on after the end";
        auto result = masked.get();
        EXPECT_FALSE(result.hasValue());
    }

    // A pipe where the model or its old digest file would be holds nothing up: the lift answers, and so does the
    // one queued after it.
    TEST_F(SubjectLifterTest, APipeInTheModelsPlaceHoldsNoLiftUp)
    {
        base::ManualClock clock { 0 };
        base::RunLoop loop { clock };
        base::ScopedMainRunLoop scopedLoop { loop };
        struct Case {
            const char* name;
            // The pipe's name beside the model's folder; the model is written unless the pipe takes its place.
            const char* pipe;
            bool lifts;
        };
        const Case cases[] = {
            { "a pipe as the digest file", "piped.onnx.sha256", true },
            { "a pipe as the model", "piped.onnx", false },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            auto folder = home.path() / testCase.name;
            std::filesystem::create_directories(folder);
            auto pipe = folder / testCase.pipe;
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            auto model = folder / "piped.onnx";
            if (pipe != model)
                std::ofstream(model, std::ios::binary) << fixture("subject-model.onnx");
            auto installed = lifter.installModelPathForTesting(model);
            std::optional<cutout::LiftResult> first, second;
            lifter.lift(redAndDark({ 32, 32 }, 16), LiftKind::Subject,
                [&](cutout::LiftResult result) { first = std::move(result); });
            lifter.lift(redAndDark({ 32, 32 }, 16), LiftKind::Subject,
                [&](cutout::LiftResult result) { second = std::move(result); });
            bool answered = loop.runUntil([&] { return second.has_value(); }, 60);
            if (!answered) {
                // Lets a lift that waits on the pipe go, and takes the pipe away from those after it, so the failure
                // does not hold the tests up.
                int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
                std::filesystem::remove(pipe);
                ::close(writer);
                loop.runUntil([&] { return second.has_value(); }, 60);
            }
            EXPECT_TRUE(answered) << "a lift waited on the pipe";
            ASSERT_TRUE(first && second);
            EXPECT_EQ(bool(first->image), testCase.lifts) << first->failure;
            EXPECT_EQ(bool(second->image), testCase.lifts) << second->failure;
        }
    }

    // An installed empty path is no model at all, not the default one; the path before it is back once its
    // registration goes.
    TEST_F(SubjectLifterTest, AnInstalledEmptyModelPathMeansNoModel)
    {
        {
            auto none = lifter.installModelPathForTesting({});
            EXPECT_FALSE(lifter.isAvailable());
            EXPECT_EQ(lifter.liftNowForTesting(redAndDark({ 8, 8 }, 8), LiftKind::Subject).failure,
                "The cut-out model is not installed on this computer.");
        }
        EXPECT_EQ(lifter.modelPath(), testing_support::fixturePath("cutout/subject-model.onnx"));
    }

    // The model runs on the program's worker count: VANTOR_THREADS when set, else what the CPU mask allows, with
    // no cap of its own.
    TEST_F(SubjectLifterTest, TheModelRunsOnTheProgramsWorkerCount)
    {
        struct Case {
            const char* setting;
            int threads;
        };
        const Case cases[] = {
            { "1", 1 },
            { "3", 3 },
            { "6", 6 },
            { "12", 12 },
            // What the CPU mask allows: 0 here.
            { nullptr, 0 },
        };
        std::string good = fixture("subject-model.onnx");
        std::vector<int> read;
        auto observer = lifter.observeLoadsForTesting([&](const SubjectLifter::LoadStep& step) {
            if (step.done == 0)
                read.push_back(step.threads);
        });
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.setting ? testCase.setting : "unset");
            testing_support::ScopedEnvironment setting("VANTOR_THREADS", testCase.setting);
            read.clear();
            // A path the lifter has not loaded yet, so the model is read again.
            auto installed
                = lifter.installModelPathForTesting(writeModel(good, testCase.setting ? testCase.setting : "unset"));
            auto result = lifter.liftNowForTesting(redAndDark({ 32, 32 }, 16), LiftKind::Subject);
            EXPECT_TRUE(result.image) << result.failure;
            int expected = testCase.threads ? testCase.threads : int(base::defaultThreadCount());
            EXPECT_EQ(read, std::vector<int> { expected });
        }
    }

    // Preparing reads the model once, off the main thread, and tells how far the load is, in order, up to done; the
    // lift after it reads nothing. Without a model there is nothing to prepare.
    TEST_F(SubjectLifterTest, PreparingReadsTheModelOnceOffTheMainThread)
    {
        base::ManualClock clock { 0 };
        base::RunLoop loop { clock };
        base::ScopedMainRunLoop scopedLoop { loop };
        {
            auto none = lifter.installModelPathForTesting(home.path() / "none.onnx");
            lifter.prepare();
            EXPECT_FALSE(lifter.isPreparing());
        }
        std::mutex mutex;
        std::vector<double> steps;
        std::vector<std::thread::id> threads;
        auto observer = lifter.observeLoadsForTesting([&](const SubjectLifter::LoadStep& step) {
            std::lock_guard lock(mutex);
            steps.push_back(step.done);
            threads.push_back(std::this_thread::get_id());
        });
        auto installed = lifter.installModelPathForTesting(writeModel(fixture("subject-model.onnx"), "prepared"));
        // Each caller hears once that the load it began or joined has ended, never inside the call.
        int ended = 0;
        lifter.prepare([&] { ++ended; });
        lifter.prepare([&] { ++ended; });
        EXPECT_TRUE(lifter.isPreparing());
        EXPECT_EQ(ended, 0);
        ASSERT_TRUE(loop.runUntil([&] { return !lifter.isPreparing(); }, 60));
        EXPECT_EQ(ended, 2);
        EXPECT_FALSE(lifter.loadProgress());
        lifter.prepare([&] { ++ended; });
        EXPECT_FALSE(lifter.isPreparing()) << "loaded already";
        loop.runUntilIdle();
        EXPECT_EQ(ended, 2) << "nothing began, so nothing ends";
        EXPECT_TRUE(lifter.liftNowForTesting(redAndDark({ 32, 32 }, 16), LiftKind::Subject).image);
        std::lock_guard lock(mutex);
        ASSERT_GE(steps.size(), 2u);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), 0.0), 1) << "one load";
        EXPECT_EQ(steps.back(), 1);
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
        EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 0);
    }

    // Preparing loads the model and makes no pass of it, so a lift tapped after the load waits for no pass but its
    // own, which is the model's first; a preparation cancelled (its screen closed) during the load keeps the load.
    TEST_F(SubjectLifterTest, PreparingLoadsTheModelAndLeavesTheFirstPassToTheLift)
    {
        base::ManualClock clock { 0 };
        base::RunLoop loop { clock };
        base::ScopedMainRunLoop scopedLoop { loop };
        for (bool cancel : { false, true }) {
            SCOPED_TRACE(cancel ? "cancelled during the load" : "left alone");
            // The load is held at its first step past the start, as a slow disk would hold it.
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
            std::atomic<bool> reached { false };
            std::atomic<int> loads { 0 };
            auto observer = lifter.observeLoadsForTesting([&](const SubjectLifter::LoadStep& step) {
                if (step.done <= 0) {
                    loads.fetch_add(1);
                    return;
                }
                reached.store(true);
                base::DispatchQueue::main().async([] {});
                std::unique_lock lock(mutex);
                opened.wait(lock, [&] { return open; });
            });
            auto installed
                = lifter.installModelPathForTesting(writeModel(fixture("subject-model.onnx"), cancel ? "c" : "a"));
            auto preparation = lifter.prepare();
            ASSERT_TRUE(loop.runUntil([&] { return reached.load(); }, 60));
            if (cancel)
                preparation->cancel();
            {
                std::lock_guard lock(mutex);
                open = true;
                opened.notify_all();
            }
            ASSERT_TRUE(loop.runUntil([&] { return !lifter.isPreparing(); }, 60));
            EXPECT_TRUE(lifter.isModelLoadedForTesting());
            EXPECT_FALSE(lifter.isModelWarmForTesting()) << "no pass made ahead of a lift";
            lifter.prepare();
            EXPECT_FALSE(lifter.isPreparing()) << "loaded already";
            std::optional<cutout::LiftResult> answer;
            lifter.lift(redAndDark({ 40, 20 }, 20), LiftKind::Subject,
                [&](cutout::LiftResult result) { answer = std::move(result); });
            ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }, 60));
            EXPECT_TRUE(answer->image) << answer->failure;
            EXPECT_TRUE(lifter.isModelWarmForTesting());
            EXPECT_EQ(loads.load(), 1) << "the lift used the prepared model";
        }
    }

    // The work runs off the main thread: the completion comes later, on the main loop.
    TEST_F(SubjectLifterTest, LiftingAnswersOnTheMainLoopNeverInsideTheCall)
    {
        base::ManualClock clock { 0 };
        base::RunLoop loop { clock };
        base::ScopedMainRunLoop scopedLoop { loop };
        std::optional<cutout::LiftResult> answer;
        auto mainThread = std::this_thread::get_id();
        LMCutoutHelper::lift(redAndDark({ 40, 20 }, 20), LiftKind::Subject, [&](cutout::LiftResult result) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            answer = std::move(result);
        });
        EXPECT_FALSE(answer);
        ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }, 60));
        ASSERT_TRUE(answer->image) << answer->failure;
        EXPECT_LE(answer->image->pixelWidth(), 22);
    }

    // A cancelled run gives nothing, not even a failure to show, and its completion never runs; the lift queued
    // after it still answers.
    TEST_F(SubjectLifterTest, ACancelledLiftDeliversNothing)
    {
        cutout::LiftRun cancelled;
        cancelled.cancel();
        auto now = lifter.liftNowForTesting(redAndDark({ 40, 20 }, 20), LiftKind::Subject, &cancelled);
        EXPECT_FALSE(now.image);
        EXPECT_TRUE(now.failure.empty());

        base::ManualClock clock { 0 };
        base::RunLoop loop { clock };
        base::ScopedMainRunLoop scopedLoop { loop };
        bool firstAnswered = false;
        std::optional<cutout::LiftResult> second;
        auto run = lifter.lift(
            redAndDark({ 40, 20 }, 20), LiftKind::Subject, [&](cutout::LiftResult) { firstAnswered = true; });
        run->cancel();
        lifter.lift(redAndDark({ 40, 20 }, 20), LiftKind::Subject,
            [&](cutout::LiftResult result) { second = std::move(result); });
        ASSERT_TRUE(loop.runUntil([&] { return second.has_value(); }, 60));
        EXPECT_TRUE(second->image);
        EXPECT_FALSE(firstAnswered);
    }

    // The mask is stretched over photos larger and smaller than it, with a soft edge, and the cut-out is the box of
    // what is kept: opaque inside the subject with the photo's own colours, clear outside, and the photo's own
    // transparency kept.
    TEST(SubjectMaskTest, TheMaskIsLaidOnThePhotosOwnPixels)
    {
        struct Case {
            const char* name;
            gfx::IntSize photo;
            gfx::IntSize mask;
            gfx::IntRect subjectInMask;
            gfx::IntRect box;
            // Stretched, the mask's step becomes a blend; shrunk, it stays a step.
            bool softEdge;
        };
        const Case cases[] = {
            { "photo four times the mask", { 64, 32 }, { 16, 8 }, { 4, 2, 8, 4 }, { 14, 6, 36, 20 }, true },
            { "photo smaller than the mask", { 16, 16 }, { 64, 64 }, { 16, 16, 32, 32 }, { 4, 4, 8, 8 }, false },
            { "subject at the edge", { 32, 32 }, { 8, 8 }, { 0, 0, 4, 8 }, { 0, 0, 18, 32 }, true },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            // Half-transparent on the photo's left column, opaque elsewhere.
            std::vector<uint8_t> rgba;
            for (int y = 0; y < testCase.photo.height; ++y) {
                for (int x = 0; x < testCase.photo.width; ++x)
                    rgba.insert(rgba.end(), { uint8_t(x * 3), uint8_t(y * 5), 90, uint8_t(x == 0 ? 128 : 255) });
            }
            auto photo = gfx::Image::fromRGBA(
                rgba.data(), testCase.photo, size_t(testCase.photo.width) * 4, gfx::AlphaFormat::Straight, 2)
                             .value();
            std::vector<uint8_t> mask(size_t(testCase.mask.width) * testCase.mask.height, 3);
            for (int y = 0; y < testCase.mask.height; ++y) {
                for (int x = 0; x < testCase.mask.width; ++x) {
                    if (testCase.subjectInMask.contains({ x, y }))
                        mask[size_t(y) * testCase.mask.width + x] = 255;
                }
            }
            auto cutout = cutout::cutOutSubject(*photo, mask, testCase.mask);
            ASSERT_TRUE(cutout);
            EXPECT_EQ(cutout->scale(), 2);
            EXPECT_EQ(cutout->pixelWidth(), testCase.box.width);
            EXPECT_EQ(cutout->pixelHeight(), testCase.box.height);
            auto& box = testCase.box;
            auto middle = gfx::IntPoint { box.x + box.width / 2, box.y + box.height / 2 };
            EXPECT_EQ(cutout->pixelAt(middle.x - box.x, middle.y - box.y), photo->pixelAt(middle.x, middle.y));
            auto edge = cutout->pixelAt(box.width - 1, box.height / 2).a;
            EXPECT_GT(edge, 0);
            EXPECT_EQ(edge < 255, testCase.softEdge);
            if (box.x == 0) {
                EXPECT_EQ(cutout->pixelAt(0, box.height / 2), photo->pixelAt(0, box.y + box.height / 2))
                    << "the photo's own transparency is kept";
            }
        }
        EXPECT_FALSE(cutout::cutOutSubject(*redAndDark({ 8, 8 }, 8), std::vector<uint8_t>(16, 8), { 4, 4 }))
            << "a mask of background haze alone keeps nothing";
    }

    TEST(SubjectHeadTest, TheHeadIsAnEllipseAroundTheFaceWithRoomForHairAndChin)
    {
        EXPECT_EQ(cutout::headRegion({ 100, 100, 100, 100 }), (gfx::IntRect { 65, 40, 170, 185 }));
        EXPECT_EQ(cutout::headRegion({ 0, 0, 20, 40 }), (gfx::IntRect { -7, -24, 34, 74 }));

        gfx::IntSize size { 100, 100 };
        std::vector<uint8_t> mask(100 * 100, 200);
        cutout::keepHeadOnly(mask, size, { 20, 20, 60, 60 });
        auto at = [&](int x, int y) { return mask[size_t(y) * 100 + x]; };
        EXPECT_EQ(at(50, 50), 200) << "the middle is kept";
        EXPECT_EQ(at(5, 5), 0) << "outside the head";
        EXPECT_EQ(at(21, 21), 0) << "the box's corner is outside the ellipse";
        EXPECT_GT(at(22, 50), 0) << "the rim fades";
        EXPECT_LT(at(22, 50), 200);
        EXPECT_EQ(at(90, 50), 0);
    }

} // namespace
} // namespace cutout_test

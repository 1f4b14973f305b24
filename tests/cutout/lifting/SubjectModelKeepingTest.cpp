#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cutout/SubjectLifter.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/window/Application.h"
#include "tests/support/TempHome.h"

// How long the subject model is kept: while a screen holds it or work is under way, then a while more; and a model
// file that could not be loaded is not read again until it changes.

namespace cutout_test {
namespace {

    using cutout::LiftKind;
    using cutout::SubjectLifter;

    std::string modelFile(const std::string& name)
    {
        std::ifstream file(testing_support::fixturePath("cutout/" + name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    Ref<gfx::Image> halfRedSquare(int side)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < side * side; ++i)
            rgba.insert(rgba.end(), { uint8_t(i % side < side / 2 ? 250 : 10), 60, 40, 255 });
        return gfx::Image::fromRGBA(rgba.data(), { side, side }, size_t(side) * 4, gfx::AlphaFormat::Straight).value();
    }

    class SubjectModelKeepingTest : public ::testing::Test {
    protected:
        std::filesystem::path writeModel(const std::string& bytes, const std::string& name)
        {
            auto path = home.path() / (name + ".onnx");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            return path;
        }

        bool loaded() { return lifter.isModelLoadedForTesting(); }

        // The main loop's queued work, including a release the serial queue has run.
        bool released()
        {
            return loop.runUntil([&] { return !loaded(); }, 60);
        }

        // A fresh path, so the lifter has not loaded it, prepared to the end.
        void prepareModel(const std::string& name)
        {
            path = lifter.installModelPathForTesting(writeModel(modelFile("subject-model.onnx"), name));
            lifter.prepare();
            ASSERT_TRUE(loop.runUntil([&] { return !lifter.isPreparing(); }, 60));
            ASSERT_TRUE(loaded());
        }

        testing_support::TempHome home;
        base::ManualClock clock { 0 };
        base::RunLoop loop { clock };
        base::ScopedMainRunLoop scopedLoop { loop };
        SubjectLifter& lifter = SubjectLifter::shared();
        SubjectLifter::ModelPathRegistration path;
    };

    // A hold keeps the model however long it lasts; once the last goes the model stays kReleaseDelay more, and a hold
    // or a lift within that time starts it again.
    TEST_F(SubjectModelKeepingTest, TheModelIsLetGoAWhileAfterTheLastHoldAndLift)
    {
        auto first = lifter.holdModel();
        auto second = lifter.holdModel();
        prepareModel("held");
        loop.advance(SubjectLifter::kReleaseDelay * 4);
        EXPECT_FALSE(lifter.isReleasePendingForTesting()) << "held";
        first.reset();
        EXPECT_FALSE(lifter.isReleasePendingForTesting()) << "one hold is left";
        second.reset();
        EXPECT_TRUE(lifter.isReleasePendingForTesting());

        loop.advance(SubjectLifter::kReleaseDelay - 1);
        auto again = lifter.holdModel();
        EXPECT_FALSE(lifter.isReleasePendingForTesting()) << "held again in time";
        again.reset();
        loop.advance(SubjectLifter::kReleaseDelay - 1);
        std::optional<cutout::LiftResult> answer;
        lifter.lift(
            halfRedSquare(32), LiftKind::Subject, [&](cutout::LiftResult result) { answer = std::move(result); });
        ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }, 60));
        EXPECT_TRUE(answer->image) << answer->failure;
        EXPECT_TRUE(lifter.isReleasePendingForTesting()) << "the delay starts again after the lift";
        loop.advance(SubjectLifter::kReleaseDelay - 1);
        EXPECT_TRUE(lifter.isReleasePendingForTesting());
        EXPECT_TRUE(loaded());

        loop.advance(1);
        EXPECT_FALSE(lifter.isReleasePendingForTesting());
        EXPECT_TRUE(released());
        EXPECT_FALSE(lifter.isModelWarmForTesting());
        // The next lift reads it again.
        answer.reset();
        lifter.lift(
            halfRedSquare(32), LiftKind::Subject, [&](cutout::LiftResult result) { answer = std::move(result); });
        ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }, 60));
        EXPECT_TRUE(answer->image) << answer->failure;
    }

    // A memory warning lets the model go at once, held or not, but not while a load it would waste is under way.
    TEST_F(SubjectModelKeepingTest, AMemoryWarningLetsTheModelGoUnlessWorkIsUnderWay)
    {
        auto warn = [] {
            base::NotificationCenter::defaultCenter().post(ui::Application::kDidReceiveMemoryWarningNotification);
        };
        auto hold = lifter.holdModel();
        path = lifter.installModelPathForTesting(writeModel(modelFile("subject-model.onnx"), "warned"));
        lifter.prepare();
        ASSERT_TRUE(lifter.isPreparing());
        warn();
        ASSERT_TRUE(loop.runUntil([&] { return !lifter.isPreparing(); }, 60));
        EXPECT_TRUE(loaded()) << "the load under way was kept";

        warn();
        EXPECT_TRUE(released());
        EXPECT_FALSE(lifter.isReleasePendingForTesting());
    }

    // A model file that could not be loaded (read in this process, or in a process of its own) is not read again,
    // however often a screen prepares it or a lift asks, until the file changes.
    TEST_F(SubjectModelKeepingTest, AModelThatFailedIsNotReadAgainUntilItsFileChanges)
    {
        // None is the model the build knows, so each is read in a process of its own, started for each try.
        struct Case {
            const char* name;
            std::string bytes;
        };
        const Case cases[] = {
            { "not a model", "not a model at all" },
            { "crafted to crash the reader", modelFile("subject-model-crafted.onnx") },
            { "empty", "" },
        };
        std::atomic<int> loads { 0 };
        auto observer = lifter.observeLoadsForTesting([&](const SubjectLifter::LoadStep& step) {
            if (step.done == 0)
                loads.fetch_add(1);
        });
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            loads = 0;
            auto model = writeModel(testCase.bytes, testCase.name);
            path = lifter.installModelPathForTesting(model);
            for (int attempt = 0; attempt < 3; ++attempt) {
                auto result = lifter.liftNowForTesting(halfRedSquare(16), LiftKind::Subject);
                EXPECT_FALSE(result.image);
                EXPECT_EQ(result.failure, SubjectLifter::kDamagedModelMessage);
                lifter.prepare();
                ASSERT_TRUE(loop.runUntil([&] { return !lifter.isPreparing(); }, 60));
            }
            EXPECT_EQ(loads.load(), 1) << "tried once";

            // Put right in place: read on the next lift.
            writeModel(modelFile("subject-model.onnx"), testCase.name);
            auto repaired = lifter.liftNowForTesting(halfRedSquare(16), LiftKind::Subject);
            EXPECT_TRUE(repaired.image) << repaired.failure;
            EXPECT_EQ(loads.load(), 2);
        }
    }

} // namespace
} // namespace cutout_test

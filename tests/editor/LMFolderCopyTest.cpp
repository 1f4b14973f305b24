// A kept canvas copied into a folder the person chose: off the main thread with its progress told there, never
// showing half a copy under its name, and leaving nothing behind when cancelled or when it fails midway.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "editor/LMFolderCopy.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Semaphore.h"
#include "platform/ui/window/Application.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/Idle.h"

namespace {

constexpr const char* kName = "Vantor canvas 1700000000";
// Only reached when the copying thread never gets to its first piece.
constexpr double kRealTimeLimitSeconds = 60;

class LMFolderCopyTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    LMFolderCopyTest()
    {
        std::filesystem::create_directories(source / "data");
        std::filesystem::create_directories(target);
        EXPECT_TRUE(base::writeFile(source / "project.lumetto", R"({"objects": []})").hasValue());
        // A clip of several pieces, whose bytes differ from piece to piece.
        std::string clip(3 * LMFolderCopy::kPieceBytes + 1234, '\0');
        for (size_t i = 0; i < clip.size(); ++i)
            clip[i] = char((i * 7919) >> 9);
        EXPECT_TRUE(base::writeFile(source / "data" / "clip.mp4", clip).hasValue());
        EXPECT_TRUE(base::writeFile(source / "thumbnail.png", "picture").hasValue());
    }

    // Starts the copy; the copying thread stops after its first piece and `atFirstPiece` runs there, until
    // resume() lets it go on.
    Ref<LMFolderCopy> startHeld(std::function<void()> atFirstPiece = {})
    {
        m_held = LMFolderCopy::pieceWrittenHook().install(
            [this, atFirstPiece, first = std::make_shared<bool>(true)](std::uint64_t) {
                if (!std::exchange(*first, false))
                    return;
                if (atFirstPiece)
                    atFirstPiece();
                m_reached.signal();
                m_resume.wait();
            });
        auto copy = LMFolderCopy::start(source, target, kName, std::make_unique<Recorder>(*this));
        EXPECT_TRUE(m_reached.wait(kRealTimeLimitSeconds)) << "the copy reached no first piece";
        return copy;
    }
    void resume() { m_resume.signal(); }

    // Writes what the copy tells into the fixture.
    struct Recorder final : LMFolderCopy::Observer {
        explicit Recorder(LMFolderCopyTest& test)
            : test(test)
        {
        }
        void folderCopyDidProgress(double done) override { test.progress.push_back(done); }
        void folderCopyDidFinish(base::Expected<std::filesystem::path> copied) override
        {
            test.outcome = std::move(copied);
        }
        LMFolderCopyTest& test;
    };

    std::set<std::string> namesInTarget() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(target))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Every file of the tree, by its path within it, with its bytes.
    static std::map<std::string, std::string> filesIn(const std::filesystem::path& root)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(root).string()] = base::readFile(entry.path()).value();
        }
        return files;
    }

    std::filesystem::path source = home.path() / "kept" / "1700000000";
    std::filesystem::path target = home.path() / "elsewhere";
    std::vector<double> progress;
    std::optional<base::Expected<std::filesystem::path>> outcome;

private:
    base::Installed<LMFolderCopy::PieceWritten, std::mutex>::Registration m_held;
    base::Semaphore m_reached;
    base::Semaphore m_resume;
};

TEST_F(LMFolderCopyTest, TheCopyRunsOffTheMainThreadWithItsProgressAndLandsWhole)
{
    auto original = filesIn(source);
    auto copy = startHeld();

    // The copy is midway on its thread: the main loop turns meanwhile and hears how far it got, and the target
    // folder shows nothing under the copy's name.
    bool timerFired = false;
    loop.post([&] { timerFired = true; });
    loop.advance(0.5);
    EXPECT_TRUE(timerFired) << "the main loop turns while the copy runs";
    ASSERT_FALSE(progress.empty()) << "the first piece is told";
    EXPECT_LT(progress.back(), 1.0);
    EXPECT_FALSE(outcome);
    auto midway = namesInTarget();
    ASSERT_EQ(midway.size(), 1u);
    EXPECT_TRUE(midway.begin()->starts_with(std::string(".") + kName + LMFolderCopy::kPartialInfix)) << *midway.begin();

    resume();
    ASSERT_TRUE(testing_support::waitUntilIdle(loop));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->hasValue()) << outcome->error().toString();
    EXPECT_EQ(outcome->value(), target / kName);
    EXPECT_EQ(namesInTarget(), std::set<std::string> { kName }) << "no temporary folder is left";
    EXPECT_EQ(filesIn(target / kName), original);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_GE(progress.size(), 3u) << "the clip's pieces are told as they go";
}

// The copy's name taken when it is whole: the next free name is used and nothing there is written over.
TEST_F(LMFolderCopyTest, ATakenNameIsNeverWrittenOver)
{
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        std::string landed;
    };
    const Case cases[] = {
        { "free", {}, kName },
        { "taken by a folder", { kName }, std::string(kName) + " (2)" },
        { "taken twice", { kName, std::string(kName) + " (2)" }, std::string(kName) + " (3)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(target);
        std::filesystem::create_directories(target);
        for (const auto& name : c.taken) {
            std::filesystem::create_directories(target / name);
            ASSERT_TRUE(base::writeFile(target / name / "mine.txt", "mine").hasValue());
        }
        outcome.reset();
        auto copy = startHeld([&] {
            // Taken while the copy runs, too.
            if (!c.taken.empty()) {
                ASSERT_TRUE(base::writeFile(target / c.taken.front() / "later.txt", "later").hasValue());
            }
        });
        resume();
        ASSERT_TRUE(testing_support::waitUntilIdle(loop));
        ASSERT_TRUE(outcome && outcome->hasValue());
        EXPECT_EQ(outcome->value(), target / c.landed);
        EXPECT_EQ(filesIn(target / c.landed), filesIn(source));
        for (const auto& name : c.taken)
            EXPECT_EQ(base::readFile(target / name / "mine.txt").valueOr(""), "mine");
    }
}

// Cancelled or failing midway, the copy leaves nothing in the target folder: no half copy, no temporary folder.
TEST_F(LMFolderCopyTest, ACancelOrAFailureMidwayLeavesNothing)
{
    struct Case {
        const char* name;
        bool cancel;
        base::ErrorCode code;
        std::string message;
    };
    const Case cases[] = {
        { "cancelled", true, base::ErrorCode::Cancelled, "" },
        // The kept files gone while the copy runs (a disk unplugged): the next file cannot be read.
        { "the source gone", false, base::ErrorCode::Io, "No such file or directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcome.reset();
        auto kept = home.path() / "kept-aside";
        std::filesystem::remove_all(kept);
        std::filesystem::copy(source, kept, std::filesystem::copy_options::recursive);
        auto copy = startHeld([&] {
            if (!c.cancel)
                std::filesystem::remove_all(source);
        });
        if (c.cancel) {
            copy->cancel();
            EXPECT_TRUE(copy->isCancelled());
        }
        resume();
        ASSERT_TRUE(testing_support::waitUntilIdle(loop));
        ASSERT_TRUE(outcome);
        ASSERT_FALSE(outcome->hasValue());
        EXPECT_EQ(outcome->error().code, c.code) << outcome->error().toString();
        if (!c.message.empty()) {
            EXPECT_EQ(outcome->error().message, c.message);
        }
        EXPECT_TRUE(namesInTarget().empty()) << *namesInTarget().begin();
        std::filesystem::remove_all(source);
        std::filesystem::rename(kept, source);
    }
}

// The chosen folder renamed (or remounted) while the copy runs: the copy goes on in that folder, as it was opened,
// and lands there whole under its name, or, cancelled, leaves nothing there.
TEST_F(LMFolderCopyTest, AFolderRenamedMidwayTakesTheWholeCopyOrNothing)
{
    struct Case {
        const char* name;
        bool cancel;
    };
    const Case cases[] = { { "finished", false }, { "cancelled", true } };
    auto renamed = home.path() / "elsewhere renamed";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(renamed);
        std::filesystem::create_directories(target);
        outcome.reset();
        auto copy = startHeld([&] { std::filesystem::rename(target, renamed); });
        if (c.cancel)
            copy->cancel();
        resume();
        ASSERT_TRUE(testing_support::waitUntilIdle(loop));
        ASSERT_TRUE(outcome);
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(renamed))
            left.insert(entry.path().filename().string());
        if (c.cancel) {
            ASSERT_FALSE(outcome->hasValue());
            EXPECT_EQ(outcome->error().code, base::ErrorCode::Cancelled) << outcome->error().toString();
            EXPECT_TRUE(left.empty()) << "left behind: " << *left.begin();
        } else {
            ASSERT_TRUE(outcome->hasValue()) << outcome->error().toString();
            EXPECT_EQ(
                std::filesystem::weakly_canonical(outcome->value()), std::filesystem::weakly_canonical(renamed / kName))
                << "the person is told where the copy is now";
            EXPECT_EQ(left, std::set<std::string> { kName });
            EXPECT_EQ(filesIn(renamed / kName), filesIn(source));
        }
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

// The app ends while a copy runs: the copy stops at its next piece and removes what it wrote, well within the time
// the end waits for background work, rather than be cut off with the process and leave its partial folder.
TEST_F(LMFolderCopyTest, TheAppsEndStopsACopyAndLeavesNothing)
{
    auto copy = startHeld();
    ui::Application::shared().terminate();
    EXPECT_TRUE(copy->isCancelled()) << "the end stops the copy";
    resume();
    ASSERT_TRUE(testing_support::waitUntilIdle(loop));
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->hasValue());
    EXPECT_EQ(outcome->error().code, base::ErrorCode::Cancelled) << outcome->error().toString();
    EXPECT_TRUE(namesInTarget().empty()) << *namesInTarget().begin();
}

// What cannot be started says so at once and writes nothing.
TEST_F(LMFolderCopyTest, ACopyThatCannotStartSaysWhy)
{
    struct Case {
        const char* name;
        std::filesystem::path source;
        std::filesystem::path folder;
        std::string message;
    };
    const Case cases[] = {
        { "no such folder to copy into", source, target / "gone", "No such file or directory" },
        { "a file to copy", source / "thumbnail.png", target, "Not a directory" },
        { "nothing to copy", home.path() / "nothing", target, "No such file or directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcome.reset();
        LMFolderCopy::start(c.source, c.folder, kName, std::make_unique<Recorder>(*this));
        ASSERT_TRUE(testing_support::waitUntilIdle(loop));
        ASSERT_TRUE(outcome && !outcome->hasValue());
        EXPECT_EQ(outcome->error().message, c.message);
        EXPECT_TRUE(namesInTarget().empty());
    }
}

} // namespace

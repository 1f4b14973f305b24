// A project folder appears whole or not at all: a new one is built under a hidden name and renamed in, a removed
// one is renamed out of the way first, and set-up sweeps what a process ended midway left of either.
#include "projects/store/LMProjectManager.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "platform/base/Json.h"
#include "tests/projects/support/ProjectStoreTest.h"

namespace {

using namespace projects_test;

class LMProjectManagerFoldersTest : public ProjectStoreTest {
protected:
    // A process id no process has: ids stay below the system's limit.
    static std::string deadProcess()
    {
        std::ifstream limit("/proc/sys/kernel/pid_max");
        long pidMax = 0;
        limit >> pidMax;
        return std::to_string(pidMax > 0 ? pidMax : 4194304);
    }

    // The names in the projects folder that start with a dot.
    std::vector<std::string> hiddenNames() const
    {
        auto names = namesIn(projectsFolder());
        std::erase_if(names, [](const std::string& name) { return !name.starts_with('.'); });
        return names;
    }
};

TEST_F(LMProjectManagerFoldersTest, ANewProjectIsHiddenUntilItIsPublishedWhole)
{
    auto begun = projects().beginNewProject();
    ASSERT_TRUE(begun.hasValue()) << begun.error().toString();
    const std::string projectId = begun.value();
    ASSERT_TRUE(projects().saveProject(projectId, { { "id", projectId } }, makeImage(40, 30)));
    EXPECT_EQ(projects().listProjects(), std::vector<std::string> {}) << "not listed while it is built";
    EXPECT_FALSE(std::filesystem::exists(folderOf(projectId)));
    EXPECT_EQ(hiddenNames().size(), 1u);
    EXPECT_TRUE(projects().loadProject(projectId)) << "its id answers every operation meanwhile";

    auto published = projects().publishProject(projectId);
    ASSERT_TRUE(published.hasValue()) << published.error().toString();
    EXPECT_EQ(published.value(), projectId);
    EXPECT_EQ(projects().listProjects(), std::vector<std::string> { projectId });
    EXPECT_EQ(namesIn(folderOf(projectId)),
        (std::vector<std::string> {
            "data", "project.lumetto", "sticker-cell.bitmap", "sticker.png", "thumbnail.png" }));
    EXPECT_EQ(hiddenNames(), std::vector<std::string> {});
    EXPECT_FALSE(projects().isBuiltAside(projectId));
}

TEST_F(LMProjectManagerFoldersTest, PublishingTakesTheNextFreeNameAndTheDocumentFollows)
{
    auto begun = projects().beginNewProject();
    ASSERT_TRUE(begun.hasValue());
    const std::string projectId = begun.value();
    ASSERT_TRUE(projects().saveProject(projectId, { { "id", projectId }, { "mode", "design" } }, nullptr));
    // Another project takes the name meanwhile.
    ASSERT_TRUE(std::filesystem::create_directories(folderOf(projectId) / "data"));
    auto published = projects().publishProject(projectId);
    ASSERT_TRUE(published.hasValue()) << published.error().toString();
    const std::string next = std::to_string(std::stoll(projectId) + 1);
    EXPECT_EQ(published.value(), next);
    auto document = projects().loadProject(next);
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["id"], next);
    EXPECT_EQ((*document)["mode"], "design");
    EXPECT_EQ(namesIn(folderOf(projectId)), std::vector<std::string> { "data" }) << "the other project is untouched";
}

TEST_F(LMProjectManagerFoldersTest, AProjectThatCannotBeBuiltIsAFailureThatSaysWhy)
{
    std::filesystem::remove_all(projectsFolder());
    writeText(projectsFolder(), "a file where the projects folder should be");
    auto begun = projects().beginNewProject();
    ASSERT_FALSE(begun.hasValue());
    EXPECT_NE(begun.error().toString().find(projectsFolder().string()), std::string::npos) << begun.error().toString();
    EXPECT_NE(begun.error().toString().find("Not a directory"), std::string::npos) << begun.error().toString();
}

// What a save or a removal cut off midway leaves is swept when the store is set up at the next start; what a live
// process is still writing, and what is not ours, stays.
TEST_F(LMProjectManagerFoldersTest, SetupSweepsWhatInterruptedSavesAndRemovalsLeft)
{
    const std::string dead = deadProcess();
    struct Case {
        const char* what;
        std::string path;
        bool removed;
    };
    const Case cases[] = {
        { "a new project a killed save was building", ".saving-" + dead + "-Ab12Cd/project.lumetto", true },
        { "its pictures", ".saving-" + dead + "-Ab12Cd/data/picture.png", true },
        { "a project a killed removal moved away", ".removing-" + dead + "-Zy98Xw/thumbnail.png", true },
        { "a new project of a process still running", ".saving-1-Live00/project.lumetto", false },
        { "a document's temporary file", "1700000000000/.project.lumetto.Q1w2E3", true },
        { "a sticker's temporary file", "1700000000000/.sticker.png.abcDEF", true },
        { "a video's temporary copy", "1700000000000/.base_video.mp4.a1b2c3", true },
        { "the project's document", "1700000000000/project.lumetto", false },
        { "the project's picture", "1700000000000/data/picture.png", false },
        { "a hidden file that is not ours", "1700000000000/.notes", false },
        { "a hidden name beside the projects that is not ours", ".stray/file", false },
    };
    for (const auto& c : cases)
        writeText(projectsFolder() / c.path, c.what);
    // The next start.
    resetStores();
    projects().appGroupID = "group.com.vantor.tests";
    projects().setup();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::filesystem::exists(projectsFolder() / c.path), !c.removed);
    }
    EXPECT_EQ(projects().listProjects(), std::vector<std::string> { "1700000000000" });
}

TEST_F(LMProjectManagerFoldersTest, TheSweepLeavesAProjectThisProcessIsBuilding)
{
    auto begun = projects().beginNewProject();
    ASSERT_TRUE(begun.hasValue());
    projects().sweepLeftovers(projectsFolder());
    ASSERT_TRUE(projects().saveProject(begun.value(), { { "id", begun.value() } }, nullptr));
    EXPECT_TRUE(projects().publishProject(begun.value()).hasValue());
    EXPECT_EQ(projects().listProjects(), std::vector<std::string> { begun.value() });
}

TEST_F(LMProjectManagerFoldersTest, RemovalLeavesNothingUnderTheNameNorHidden)
{
    auto projectId = saveEditorProject("", 2);
    ASSERT_FALSE(projectId.empty());
    EXPECT_TRUE(projects().deleteProject(projectId));
    EXPECT_EQ(namesIn(projectsFolder()), std::vector<std::string> {});

    auto begun = projects().beginNewProject();
    ASSERT_TRUE(begun.hasValue());
    EXPECT_TRUE(projects().deleteProject(begun.value())) << "a project being built is given up";
    EXPECT_EQ(namesIn(projectsFolder()), std::vector<std::string> {});
    EXPECT_FALSE(projects().isBuiltAside(begun.value()));
}

// A kept canvas is taken in as a project with only its folders and regular files: a link to a folder or a file
// outside the home, a pipe and a file larger than a project holds (sparse, so it costs nothing here) stay behind.
// The copy runs off the main thread and tells how far it is on the main queue, ending at whole.
TEST_F(LMProjectManagerFoldersTest, AKeptCanvasIsTakenInWithOnlyItsPlainFilesOffTheMainThread)
{
    auto outside = m_home.path() / "outside";
    std::filesystem::create_directories(outside / "folder");
    writeText(outside / "folder" / "secret.txt", "not the canvas's");
    writeText(outside / "notes.txt", "not the canvas's either");
    auto kept = m_home.path() / "kept" / "1700000000000";
    std::filesystem::create_directories(kept / "data" / "inner");
    writeText(kept / "project.lumetto", R"({"id": "1700000000000", "title": "kept"})");
    writeText(kept / "data" / "photo.png", std::string(3 << 20, 'p'));
    writeText(kept / "data" / "inner" / "mask.png", "mask");
    std::filesystem::create_directory_symlink(outside / "folder", kept / "data" / "outside");
    std::filesystem::create_symlink(outside / "notes.txt", kept / "notes.txt");
    ASSERT_EQ(::mkfifo((kept / "data" / "pipe").c_str(), 0600), 0);
    {
        std::ofstream huge(kept / "data" / "huge.mp4");
    }
    std::filesystem::resize_file(kept / "data" / "huge.mp4", LMProjectManager::kKeptFileByteLimit + 1);

    std::vector<double> progress;
    std::optional<base::Expected<std::string>> adopted;
    projects().adoptProjectFolder(
        kept, [&](double done) { progress.push_back(done); },
        [&](base::Expected<std::string> result) { adopted = std::move(result); });
    EXPECT_FALSE(adopted) << "answered inside the call";
    ASSERT_TRUE(m_loop.runUntil([&] { return adopted.has_value(); }));
    ASSERT_TRUE(adopted->hasValue()) << adopted->error().toString();
    auto folder = folderOf(adopted->value());
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
        files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
        (std::vector<std::string> {
            "data", "data/inner", "data/inner/mask.png", "data/photo.png", "project.lumetto" }));
    EXPECT_EQ(std::filesystem::file_size(folder / "data" / "photo.png"), size_t(3 << 20));
    EXPECT_EQ(projects().loadProject(adopted->value())->at("title"), "kept");
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1);
}

} // namespace

// The project store on damaged folders: failed duplicates, folders that cannot be made, links that lead out
// of the container and temporary files of interrupted saves.
#include "projects/store/LMProjectManager.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "tests/projects/support/ProjectStoreTest.h"

namespace {

using namespace projects_test;

// Each test damages the folders straight through std::filesystem, bypassing the store, and then
// checks two things: what the store's calls answer, and what is really on disk afterwards.
class LMProjectManagerDamageTest : public ProjectStoreTest {
protected:
    // A folder beside the container, where no operation of the store may read, write or remove.
    std::filesystem::path outside() const { return m_home.path() / "outside"; }
};

// A source that cannot be duplicated must still be there afterwards, and nothing may stand beside
// it. Each case starts from a fresh project with working files, so the single damage it applies is
// what makes the copy fail.
TEST_F(LMProjectManagerDamageTest, AFailedDuplicateLeavesNoFolderBehind)
{
    struct Case {
        const char* name;
        // Damages the source project's folder.
        std::function<void(const std::filesystem::path&)> damage;
        // When set, duplicateProject runs under a limit of 1 MiB per file, while the damage itself
        // is done without that limit.
        bool limitFileSize { false };
    };
    // The returned function outlives this call, so it captures the text by value; a reference to
    // the parameter would dangle by the time the case runs.
    auto documentIs = [](std::string text) {
        return [text](const std::filesystem::path& folder) { writeText(folder / "project.lumetto", text); };
    };
    // The case with a NUL passes an explicit length of 15. Built without a length, the string
    // would end at the NUL and leave the 10 bytes of a complete JSON object, so nothing would be
    // damaged.
    const Case cases[] = {
        { "no document",
            [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "project.lumetto"); } },
        { "empty document", documentIs("") },
        { "document cut short", documentIs("{\"id\": \"1\", \"stage\": {") },
        { "document is an array", documentIs("[1, 2]") },
        { "document is a string", documentIs("\"project\"") },
        { "document with a NUL and more", documentIs(std::string("{\"id\":\"1\"}\0{\"x\":", 15)) },
        { "document is a folder",
            [](const std::filesystem::path& folder) {
                // The file has to go first, since a folder cannot be made where a regular file
                // already has the name.
                std::filesystem::remove(folder / "project.lumetto");
                std::filesystem::create_directories(folder / "project.lumetto");
            } },
        // Larger than the file size limit the case sets, so copying it fails.
        { "a file that cannot be copied",
            [](const std::filesystem::path& folder) {
                // 4 << 20 is 4,194,304 bytes, four times the 1 << 20 that the limit allows.
                writeText(folder / "data" / "large.bin", std::string(4 << 20, 'x'));
            },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, because the checks at the end expect exactly one
        // project in the folder.
        for (const auto& name : namesIn(projectsFolder()))
            std::filesystem::remove_all(folderOf(name));
        auto source = saveEditorProject("", 2);
        ASSERT_FALSE(source.empty());
        c.damage(folderOf(source));
        advanceSeconds(1);
        std::optional<std::string> copy;
        if (c.limitFileSize) {
            // The limit object lives only in this block, so the checks below and the next case's
            // save run after it is destroyed.
            ScopedFileSizeLimit limit(1 << 20);
            copy = projects().duplicateProject(source);
        } else {
            copy = projects().duplicateProject(source);
        }
        EXPECT_FALSE(copy);
        // The source stays listed even when its document is missing or unreadable. The folder
        // names are compared as well, because a half-made copy could be on disk without being
        // listed.
        EXPECT_EQ(projects().listProjects(), std::vector<std::string> { source }) << log();
        EXPECT_EQ(namesIn(projectsFolder()), std::vector<std::string> { source });
    }
}

// An answer of nothing has to come with no side effects: the file keeps its text, the link's
// target stays empty and no further entry appears.
TEST_F(LMProjectManagerDamageTest, CreateProjectFolderAnswersNothingWhenNoFolderIsMade)
{
    // The target exists before the link is made, so the link leads to a real folder and writing
    // through it would be possible.
    std::filesystem::create_directories(outside());
    writeText(folderOf("1700000000001"), "a file has the name");
    std::filesystem::create_directory_symlink(outside(), folderOf("1700000000002"));

    struct Case {
        const char* name;
        std::string projectId;
    };
    // 300 characters exceed the 255 that common file systems allow for one name.
    const Case cases[] = {
        { "name too long for the file system", std::string(300, '7') },
        { "a file where the folder should be", "1700000000001" },
        { "a link where the folder should be", "1700000000002" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(projects().createProjectFolder(c.projectId), std::nullopt);
    }
    EXPECT_EQ(readText(folderOf("1700000000001")), "a file has the name");
    EXPECT_TRUE(namesIn(outside()).empty()) << "nothing is made through the link";
    EXPECT_EQ(namesIn(projectsFolder()), (std::vector<std::string> { "1700000000001", "1700000000002" }));
}

// The first project is reached through a linked folder, the second is a real folder with a linked
// document. Every operation has to refuse both, whether it reads, writes or deletes.
TEST_F(LMProjectManagerDamageTest, LinkedProjectFoldersAndDocumentsAreNotProjects)
{
    // A project whose folder is a link to a project-like folder outside the container.
    std::filesystem::path target = outside() / "elsewhere";
    writeText(target / "project.lumetto", "{\"id\": \"elsewhere\"}");
    writeText(target / "data" / "precious.png", "outside data");
    std::filesystem::create_directory_symlink(target, folderOf("1700000000001"));
    // A real folder whose document is a link to a file outside.
    writeText(outside() / "document.json", "{\"id\": \"document\"}");
    std::filesystem::create_directories(folderOf("1700000000002") / "data");
    std::filesystem::create_symlink(outside() / "document.json", folderOf("1700000000002") / "project.lumetto");
    // One real project shows that the listing leaves out just the linked ones and does not simply
    // come back empty.
    auto sound = saveEditorProject("", 1);

    EXPECT_EQ(projects().listProjects(), std::vector<std::string> { sound });
    // The document has an id and a stage object, so the refusals below are not owed to an empty
    // document.
    base::Json document = { { "id", "x" }, { "stage", base::Json::object() } };
    for (const std::string projectId : { "1700000000001", "1700000000002" }) {
        SCOPED_TRACE(projectId);
        EXPECT_FALSE(projects().loadProject(projectId));
        EXPECT_FALSE(projects().saveProject(projectId, document, nullptr));
        EXPECT_FALSE(projects().writeJSON(projectId, document));
        EXPECT_FALSE(projects().removeUnreferencedAssets(projectId, document));
        EXPECT_FALSE(projects().duplicateProject(projectId));
        EXPECT_FALSE(projects().deleteProject(projectId));
        // Behind the first link this file does exist, so following the link would find it; the
        // second project has no such file at all.
        EXPECT_FALSE(projects().assetURL(projectId, "data/precious.png"));
        EXPECT_EQ(projects().saveAssetData(projectId, bytesOf("new"), "png"), "");
        // No result is checked here; that precious.png is still in the target afterwards shows the
        // link was not followed.
        projects().clearSubfolder(projectId);
    }
    EXPECT_EQ(readText(target / "project.lumetto"), "{\"id\": \"elsewhere\"}");
    EXPECT_EQ(readText(target / "data" / "precious.png"), "outside data");
    EXPECT_EQ(namesIn(target / "data"), std::vector<std::string> { "precious.png" });
    EXPECT_EQ(readText(outside() / "document.json"), "{\"id\": \"document\"}");
    // is_symlink looks at the link itself, not its target, so this shows that deleteProject did
    // not remove the link either.
    EXPECT_TRUE(std::filesystem::is_symlink(folderOf("1700000000001")));
    EXPECT_EQ(projects().listProjects(), std::vector<std::string> { sound }) << "no duplicate was made";
}

// Here the project folder and its document are real and only the data folder is a link, so the
// project loads but its assets must not be touched.
TEST_F(LMProjectManagerDamageTest, ALinkedDataFolderIsNeverEmptiedOrWrittenThrough)
{
    auto projectId = saveEditorProject("", 1);
    writeText(outside() / "precious.png", "outside data");
    // The saved data folder has to be removed before a link can take its name.
    std::filesystem::remove_all(folderOf(projectId) / "data");
    std::filesystem::create_directory_symlink(outside(), folderOf(projectId) / "data");

    // The document does not refer to precious.png, so a cleanup that followed the link would
    // delete it as unreferenced.
    EXPECT_FALSE(projects().removeUnreferencedAssets(projectId, *projects().loadProject(projectId)));
    projects().clearSubfolder(projectId);
    EXPECT_EQ(projects().saveAssetData(projectId, bytesOf("new"), "png"), "");
    EXPECT_EQ(namesIn(outside()), std::vector<std::string> { "precious.png" });
    EXPECT_EQ(readText(outside() / "precious.png"), "outside data");
}

TEST_F(LMProjectManagerDamageTest, StaleTemporaryFilesAreRemovedOnOpenAndNeverCopied)
{
    auto source = saveEditorProject("", 1);
    // Each name is a dot, a file name, a dot and six letters or digits, in the style of mkstemp.
    // The names in the second list each miss one part: a suffix of three characters, another
    // file's name, a hyphen in the suffix, or no leading dot.
    const std::vector<std::string> stale
        = { ".project.lumetto.a1B2c3", ".web-project.lumetto.XXXXXX", ".thumbnail.png.000000", ".sticker.png.zZ9yY8" };
    // Names that only look alike are someone else's and stay.
    const std::vector<std::string> foreign
        = { ".project.lumetto.tmp", ".notes.txt.a1B2c3", ".project.lumetto.a1-2c3", "project.lumetto.a1B2c3" };
    for (const auto& name : stale)
        writeText(folderOf(source) / name, "half a write");
    for (const auto& name : foreign)
        writeText(folderOf(source) / name, "someone else's");

    advanceSeconds(1);
    auto copy = projects().duplicateProject(source);
    ASSERT_TRUE(copy);
    // Both folders are checked because duplicating also cleans the source. The look-alike names
    // must be in the copy too, so they are copied and not just spared.
    for (const auto& folder : { folderOf(source), folderOf(*copy) }) {
        SCOPED_TRACE(folder.string());
        auto names = namesIn(folder);
        for (const auto& name : stale)
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        for (const auto& name : foreign)
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }

    // Opening a project clears what an interrupted save left.
    writeText(folderOf(*copy) / ".project.lumetto.Qw3rty", "half a write");
    // Nothing else runs between writing the file and this call, so its removal can only be the
    // work of loadProject.
    ASSERT_TRUE(projects().loadProject(*copy));
    EXPECT_FALSE(std::filesystem::exists(folderOf(*copy) / ".project.lumetto.Qw3rty"));
}

} // namespace

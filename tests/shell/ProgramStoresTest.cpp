// The project stores' files as a person meets them at a start: a damaged list of projects is set aside, made again
// from the project folders and told of once.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "projects/store/LMLocalProject.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"

namespace {

// Makes count projects in the test group's stores and returns their ids in the order made. The
// stores object ends with the function, before the test damages the file and starts the program.
std::vector<std::string> savedProjects(int count)
{
    auto stores = testing_support::installFreshProjectStoresInTestGroup();
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
        auto id = LMProjectManager::shared().createNewProjectFolderForTesting().value_or("");
        auto picture = gfx::BitmapContext::create({ 40, 30 }, 1).value()->makeImage();
        // Both managers are given the project: this one the document, the next one the entry that
        // the test later lists. EXPECT is used because ASSERT can't stand in a function that
        // returns a value.
        EXPECT_TRUE(LMProjectManager::shared().saveProject(id, { { "id", id } }, picture));
        EXPECT_TRUE(LMProjectFolderManager::shared().saveProject(id, picture->size(), false, false));
        ids.push_back(id);
    }
    return ids;
}

TEST(ProgramStoresTest, ADamagedListOfProjectsIsToldOfOnceAndMadeAgainFromTheFolders)
{
    auto program = testing_support::programBesideTests("vantor");
    testing_support::TempHome home;
    auto ids = savedProjects(2);
    auto file = base::Paths::documents() / "projects.sqlite";
    std::string bytes = base::readFile(file).value();
    // The bytes from 100 to 199 are overwritten below, so the file must reach past them. The first
    // 100 bytes, SQLite's file header, stay whole: the file still begins like a database, but its
    // first page is broken.
    ASSERT_GT(bytes.size(), 200u);
    bytes.replace(100, 100, std::string(100, '\x5a'));
    std::ofstream(file, std::ios::binary) << bytes;

    auto script = home.path() / "start.vui";
    auto shots = (home.path() / "shots").string();
    std::ofstream(script) << "wait 1.5\nexpect \"Your projects list was rebuilt\"\nscreenshot notice\ntap \"OK\"\n"
                             "tap #viewTabProjects\nwait 1\nscreenshot projects\n";
    auto run
        = testing_support::runProgram(program, { "--script", script.string(), "--screenshots", shots }, home.path());
    EXPECT_EQ(run.exitCode, 0) << run.standardError;

    bool kept = false;
    auto names = base::listDirectory(base::Paths::documents()).value();
    for (const auto& name : names) {
        // Only the start of the name is fixed here; the content must equal the damaged bytes
        // written above.
        if (name.starts_with("projects.sqlite.damaged-"))
            kept = base::readFile(base::Paths::documents() / name).value() == bytes;
    }
    EXPECT_TRUE(kept) << "the damaged file is kept as it was";
    {
        // The block lets these stores go before the program starts again on the same home.
        auto stores = testing_support::installFreshProjectStoresInTestGroup();
        std::vector<std::string> listed;
        for (const auto& project : LMProjectFolderManager::shared().getAllProjects())
            listed.push_back(project->projectId);
        // Only the listed side is sorted, so the check counts on ids that sort in the order they
        // were made.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, ids);
    }

    // The next start finds a sound file and says nothing.
    std::ofstream(script) << "wait 1.5\nexpect-not \"Your projects list was rebuilt\"\n";
    auto again
        = testing_support::runProgram(program, { "--script", script.string(), "--screenshots", shots }, home.path());
    EXPECT_EQ(again.exitCode, 0) << again.standardError;
}

} // namespace

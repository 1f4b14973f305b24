/*
 * Checks where the app's folders lie, how the environment moves them, when a home is refused and
 * how relative paths are kept inside a root. The tests work in temporary homes and change
 * environment variables through scope guards, so Paths has to read its surroundings afresh on each
 * call. The expected order is the app's own variables first, then the XDG ones, then defaults
 * under HOME. The working folder is also process-wide state, and the test that changes it puts it
 * back itself.
 */
#include "platform/base/Paths.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace {

using testing_support::ScopedEnvironment;

TEST(PathsTest, FoldersLiveUnderTheHomeAndAreCreated)
{
    testing_support::TempHome home;
    struct Case {
        std::filesystem::path path;
        std::filesystem::path expected;
    };
    // The paths are read while the table is built, so by the time the loop runs the folders must
    // exist.
    const Case cases[] = {
        { base::Paths::home(), home.path() },
        { base::Paths::documents(), home.path() / "Documents" },
        { base::Paths::groupContainer(), home.path() / "group" },
        { base::Paths::caches(), home.path() / "Library" / "Caches" },
        { base::Paths::tmp(), home.path() / "tmp" },
        { base::Paths::photos(), home.photos() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.string());
        EXPECT_EQ(c.path, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.path));
    }
}

TEST(PathsTest, EnvironmentIsReadOnEveryCall)
{
    testing_support::TempHome first;
    EXPECT_EQ(base::Paths::documents(), first.path() / "Documents");
    {
        testing_support::TempHome second;
        // The inner home takes over while it lives, and the outer one applies again after the
        // brace; a path cached by the first call would fail here.
        EXPECT_EQ(base::Paths::documents(), second.path() / "Documents");
    }
    EXPECT_EQ(base::Paths::documents(), first.path() / "Documents");
}

TEST(PathsTest, FallsBackToXdgFolders)
{
    testing_support::TempHome home;
    // With the app's own variables removed the XDG ones decide. HOME points into the temporary
    // folder too, so the defaults do not reach the real home of whoever runs the test.
    ScopedEnvironment noHome("VANTOR_HOME", nullptr);
    ScopedEnvironment noPhotos("VANTOR_PHOTOS", nullptr);
    ScopedEnvironment userHome("HOME", home.path().c_str());
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home.path() / "data").c_str());
        ScopedEnvironment pictures("XDG_PICTURES_DIR", (home.path() / "pictures").c_str());
        EXPECT_EQ(base::Paths::home(), home.path() / "data" / "vantor");
        EXPECT_EQ(base::Paths::photos(), home.path() / "pictures" / "Vantor");
    }
    // Relative values are not trusted: data would land in whatever the working folder is.
    ScopedEnvironment data("XDG_DATA_HOME", "relative");
    ScopedEnvironment pictures("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(base::Paths::home(), home.path() / ".local" / "share" / "vantor");
    EXPECT_EQ(base::Paths::photos(), home.path() / "Pictures" / "Vantor");
}

// The app's own path settings, named relative to where the program was started, lead under that folder; they were
// once dropped for the default home, mixing the run's work into another one's.
TEST(PathsTest, RelativeSettingsLeadUnderTheWorkingFolder)
{
    testing_support::TempHome home;
    // HOME leads to a separate folder, so that falling back to the default home would leave a
    // trace that the last check can find.
    ScopedEnvironment userHome("HOME", (home.path() / "user").c_str());
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    ScopedEnvironment pictures("XDG_PICTURES_DIR", nullptr);
    auto working = std::filesystem::current_path();
    // Two levels deep, so that a value starting with ../ still lands inside the temporary home.
    std::filesystem::create_directories(home.path() / "work" / "sub");
    std::filesystem::current_path(home.path() / "work" / "sub");
    struct Case {
        const char* setting;
        const char* value;
        // A function pointer, because the path must be read inside the loop, once the variable of
        // that case is set.
        std::filesystem::path (*read)();
        std::filesystem::path expected;
    };
    // The results are absolute and have their dots resolved: ./a/../b becomes work/sub/b although
    // no folder a was made.
    const Case cases[] = {
        { "VANTOR_HOME", "vantor-home", base::Paths::home, home.path() / "work" / "sub" / "vantor-home" },
        { "VANTOR_HOME", "./a/../b", base::Paths::home, home.path() / "work" / "sub" / "b" },
        { "VANTOR_HOME", "../beside", base::Paths::home, home.path() / "work" / "beside" },
        { "VANTOR_HOME", "vantor-home", base::Paths::documents,
            home.path() / "work" / "sub" / "vantor-home" / "Documents" },
        { "VANTOR_PHOTOS", "photos", base::Paths::photos, home.path() / "work" / "sub" / "photos" },
        { "VANTOR_PHOTOS", "../pictures", base::Paths::photos, home.path() / "work" / "pictures" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + "=" + c.value);
        ScopedEnvironment setting(c.setting, c.value);
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    ScopedEnvironment relativeHome("VANTOR_HOME", "vantor-home");
    auto checked = base::Paths::checkHome(true);
    EXPECT_TRUE(checked.hasValue()) << checked.error().toString();
    // The checks above let the test go on after a failure, so this line is still reached. Leaving
    // early would make later tests run inside the temporary folder.
    std::filesystem::current_path(working);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "user" / ".local")) << "the default home was used";
}

// A home that cannot hold the app's data is refused by name, with why and where it was taken from; a home only
// read needs only to be a folder that can be read.
TEST(PathsTest, AHomeThatCannotHoldTheDataIsNamedWithWhy)
{
    testing_support::TempHome scratch;
    auto file = scratch.path() / "a-file";
    // The unnamed stream closes at the end of the statement, so the text is on disk before any
    // check looks at the file.
    std::ofstream(file) << "not a folder";
    auto withFileForDocuments = scratch.path() / "documents-is-a-file";
    std::filesystem::create_directories(withFileForDocuments);
    // A plain file takes the name Documents, so the home itself is a folder but the one needed
    // inside it cannot be made.
    std::ofstream(withFileForDocuments / "Documents") << "not a folder";
    struct Case {
        const char* what;
        std::filesystem::path home;
        bool writable;
        // Empty: the home serves.
        std::string refusal;
    };
    // /proc/self is a folder that can be read but in which nothing can be created, even by root,
    // so it serves when only read and is refused when it must be writable.
    const Case cases[] = {
        { "a folder", scratch.path() / "home", true, "" },
        { "a plain file", file, true, "the data folder " + file.string() + " is not a folder" },
        { "a plain file, only read", file, false, "the data folder " + file.string() + " is not a folder" },
        { "a folder of the process's own", "/proc/self", true, "the data folder /proc/self cannot be written" },
        { "the same, only read", "/proc/self", false, "" },
        { "a home whose Documents is a file", withFileForDocuments, true,
            "the data folder " + (withFileForDocuments / "Documents").string() + " is not a folder" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment home("VANTOR_HOME", c.home.c_str());
        auto checked = base::Paths::checkHome(c.writable);
        if (c.refusal.empty()) {
            // The message is built only if the expectation fails, so error() is not asked of a
            // result that holds a value.
            EXPECT_TRUE(checked.hasValue()) << checked.error().toString();
            continue;
        }
        ASSERT_FALSE(checked.hasValue());
        // rfind with position 0 tests for a prefix; the reason may be followed by more detail,
        // such as where the folder was taken from.
        EXPECT_EQ(checked.error().toString().rfind(c.refusal, 0), 0u) << checked.error().toString();
        EXPECT_NE(checked.error().toString().find("taken from VANTOR_HOME"), std::string::npos);
    }
    // Iterating throws if the folder is missing, so this also relies on the check having made the
    // home.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path() / "home"))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << ": the check leaves no file behind";
}

TEST(PathsTest, ResolveInsideRefusesEscapes)
{
    testing_support::TempHome home;
    auto root = home.path() / "bundle";
    std::filesystem::create_directories(root / "images");
    std::filesystem::create_directories(home.path() / "secret");
    // One link leads out of the root and the other back into it, which shows that links are judged
    // by their target and not by their name.
    std::filesystem::create_symlink(home.path() / "secret", root / "outside");
    std::filesystem::create_symlink(root / "images", root / "alias");
    struct Case {
        const char* relative;
        bool allowed;
    };
    // The target need not exist, and .. is fine while the path stays inside: images/../a.png is
    // still in the root, images/../../secret is not. An absolute path would replace the root when
    // joined to it, so it is refused, and so is an empty one.
    const Case cases[] = {
        { "images/a.png", true },
        { "missing/deeper/file", true },
        { "images/../a.png", true },
        { "alias/a.png", true },
        { "../secret/a.png", false },
        { "images/../../secret", false },
        { "/etc/passwd", false },
        { "outside/a.png", false },
        { "outside", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        auto resolved = base::Paths::resolveInside(root, c.relative);
        EXPECT_EQ(resolved.has_value(), c.allowed);
        if (resolved) {
            EXPECT_EQ(resolved->string().rfind(root.string(), 0), 0u);
        }
    }
    // Roots that do not exist yet, written with a trailing separator, still contain their children.
    EXPECT_TRUE(base::Paths::resolveInside(home.path() / "missing" / "", "a.png"));
    // Appending an empty path is what adds the trailing separator; a single .. then leads to a
    // sibling of the missing folder.
    EXPECT_FALSE(base::Paths::resolveInside(home.path() / "missing" / "", "../a.png"));
}

} // namespace
